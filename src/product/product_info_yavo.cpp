#include "product/product_info_yavo.h"

#include <windows.h>

#include <vector>

#include "core/application_repository.h"
#include "core/extract_action.h"
#include "core/installer.h"
#include "core/installer_resources.h"
#include "core/page_classes.h"
#include "core/language_keys.h"
#include "lib/strings.h"
#include "lib/win/file_utils.h"
#include "lib/win/folder_security.h"
#include "lib/win/process.h"
#include "lib/win/protected_folders.h"
#include "lib/win/system_info.h"
#include "product/close_applications_action.h"
#include "product/uninstall_files_action.h"
#include "product/addons_action.h"
#include "product/shell_integration.h"
#include "product/shortcuts_action.h"
#include "product/windows_version.h"
#include "product/config_action.h"
#include "product/prepare_action.h"

void RegisterProductYAVO() { ProductInfoClass = ClassOf<TInstallerProductInfo, TProductInfoYAVO>(L"TProductInfoYAVO"); }

namespace {

// The product registers itself when the program starts.
const bool registered = (RegisterProductYAVO(), true);

// The folder of the executable of a running player, when its process can be
// opened for query and read access.
bool FindRunningPlayerFolder(std::wstring& path) {
    HWND window = FindWindowW(L"TYAVOMainForm", nullptr);
    if (!window) return false;
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    const kwz::TKernelHandle process(OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid));
    if (!process) return false;
    path = kwz::ExtractFilePath(kwz::ProcessImagePath(process.Get()));
    return !path.empty();
}

}  // namespace

std::function<bool(std::wstring&)> TProductInfoYAVO::RunningPlayerFolder = FindRunningPlayerFolder;
std::function<bool(const std::wstring&)> TProductInfoYAVO::FolderWritableByUsers = kwz::IsFolderWritableByUsers;

bool TProductInfoYAVO::FindInstalledPath(std::wstring& path, bool* fromRunningPlayer) {
    if (fromRunningPlayer) *fromRunningPlayer = false;
    for (const wchar_t* key : {L"YAVO", L"YAVO3"}) {
        // A registration that points at a drive or a special folder (left by
        // older versions) is no installation to offer.
        if (TInstallerApplicationRepository::GetInstallPath(key, path) && !kwz::IsProtectedFolder(path)) {
            path = kwz::IncludeTrailingBackslash(path);
            return true;
        }
    }
    if (RunningPlayerFolder && RunningPlayerFolder(path)) {
        if (fromRunningPlayer) *fromRunningPlayer = true;
        return true;
    }
    path.clear();
    return false;
}

// Any program can open a window of the player's class. A folder known only
// from such a window, that users without administrator rights can change,
// would be installed into and registered machine-wide by an elevated run, and
// the uninstall entry would then start a program anyone can replace: such a
// folder is refused as a default. A folder named on the command line (or
// chosen by the person) does not come through here.
std::wstring TProductInfoYAVO::GetDefaultPath() {
    std::wstring path;
    bool fromRunningPlayer = false;
    if (!FindInstalledPath(path, &fromRunningPlayer)) return TInstallerProductInfo::GetDefaultPath();
    if (fromRunningPlayer && FolderWritableByUsers && FolderWritableByUsers(path))
        throw EInstallerGeneralError(kwz::LocalText(refusals::kRunningPlayerFolder, {GetName(), path}));
    return path;
}

bool TProductInfoYAVO::CanUpdate() {
    int32_t version = GetInstalledVersion();
    return version >= kOldestUpdatable && version <= kNewestUpdatable;
}

std::vector<std::wstring> TProductInfoYAVO::GetUnrecordedFiles() {
    const std::wstring& dest = CurrentInstaller->DestPath();
    return {dest + L"YAVO.ini", dest + L"YAVO3.ini"};
}

bool TProductInfoYAVO::IsPortable() { return !config_->ReadBool(L"System", L"UserMode", true); }

int32_t TProductInfoYAVO::GetInstalledVersion() {
    return config_->ReadInteger(L"System", L"Version", registeredVersion_);
}

namespace {

// The version id of the installation in dest known only from its
// registration; versionNo and versionId are this program's own.
int32_t RegisteredVersionOf(const std::wstring& dest, const std::wstring& versionNo, int32_t versionId) {
    std::wstring path;
    if (!TInstallerApplicationRepository::GetInstallPath(L"YAVO", path) ||
        !kwz::SameText(kwz::IncludeTrailingBackslash(path), dest))
        return 0;
    const std::wstring text = TInstallerApplicationRepository::GetDisplayVersion(L"YAVO");
    if (text.empty()) return 0;
    if (text == versionNo) return versionId;
    // The long form "major.minor.build.id" ends with the id itself; the
    // short form "major.minor" (the minor version of two digits) gives the
    // lowest id of that text.
    std::vector<int32_t> parts;
    for (size_t start = 0;;) {
        const size_t end = text.find(L'.', start);
        const std::wstring part = text.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
        if (part.empty() || part.size() > 6 || part.find_first_not_of(L"0123456789") != std::wstring::npos) return 0;
        parts.push_back(std::stoi(part));
        if (parts.size() == 2 && part.size() != 2) return 0;
        if (end == std::wstring::npos) break;
        start = end + 1;
    }
    if (parts.size() == 4) return parts[3];
    return parts.size() == 2 ? parts[0] * 1000 + parts[1] * 10 : 0;
}

}  // namespace

// What Reload reads from a folder: its configuration file and, without one,
// the version its registration gives.
class TProductInfoYAVO::TFolderProbe : public TInstallerDestinationProbe {
public:
    std::shared_ptr<const kwz::TKWZIniFile> Config;
    int32_t RegisteredVersion = 0;

    static std::shared_ptr<const TFolderProbe> Read(const std::wstring& dest, const std::wstring& versionNo,
                                                    int32_t versionId) {
        auto probe = std::make_shared<TFolderProbe>();
        auto config = std::make_shared<kwz::TKWZIniFile>();
        std::wstring file;
        if (kwz::FileExists(dest + L"YAVO.ini"))
            file = dest + L"YAVO.ini";
        else if (kwz::FileExists(dest + L"YAVO3.ini"))
            file = dest + L"YAVO3.ini";
        // A registered installation whose configuration file was never
        // written (the run was stopped between the two) is still updatable.
        if (file.empty())
            probe->RegisteredVersion = RegisteredVersionOf(dest, versionNo, versionId);
        else
            config->LoadFromFile(file);
        probe->Config = std::move(config);
        return probe;
    }
};

int32_t TProductInfoYAVO::RegisteredVersion(const std::wstring& dest) {
    return RegisteredVersionOf(dest, GetVersionNo(), GetVersionId());
}

void TProductInfoYAVO::Reload() {
    Take(*TFolderProbe::Read(CurrentInstaller->DestPath(), GetVersionNo(), GetVersionId()));
}

TInstallerDestinationReader TProductInfoYAVO::DestinationReader() {
    return [versionNo = GetVersionNo(), versionId = GetVersionId()](const std::wstring& dest) {
        return std::shared_ptr<const TInstallerDestinationProbe>(TFolderProbe::Read(dest, versionNo, versionId));
    };
}

void TProductInfoYAVO::ReloadFrom(const TInstallerDestinationProbe& probe) {
    if (const auto* folder = dynamic_cast<const TFolderProbe*>(&probe))
        Take(*folder);
    else
        Reload();
}

void TProductInfoYAVO::Take(const TFolderProbe& probe) {
    config_ = probe.Config;
    registeredVersion_ = probe.RegisteredVersion;
    // The choices of an installed copy become the defaults of an update.
    // They replace the person's own choices only when another installation
    // is offered: typing through folders (or back to the same one) keeps
    // what the person chose.
    const std::wstring integration = config_->ReadSectionText(L"Integration");
    if (offeredIntegration_ == integration) return;
    offeredIntegration_ = integration;
    CurrentInstaller->Options.WriteSectionText(L"Integration", integration);
}

void TProductInfoYAVO::PopulateActions(const TClassCallback<TInstallerAction>& callback) {
    TInstaller& installer = *CurrentInstaller;
    callback(ClassOf<TInstallerAction, TInstallerActionCloseApplications>(L"TInstallerActionCloseApplications"));
    if (installer.Mode() == TInstallerMode::Install) {
        const bool update = installer.HasFlag(ifUpdate);
        callback(ClassOf<TInstallerAction, TInstallerActionPrepare>(L"TInstallerActionPrepare"));
        if (AddonsAvailable())
            callback(ClassOf<TInstallerAction, TInstallerActionAddonsInstall>(L"TInstallerActionAddonsInstall"));
        callback(ClassOf<TInstallerAction, TInstallerActionExtract>(L"TInstallerActionExtract"));
        callback(ClassOf<TInstallerAction, TInstallerActionConfig>(L"TInstallerActionConfig"));
        if (!update && !installer.HasFlag(ifPortable))
            callback(ClassOf<TInstallerAction, TInstallerActionIntegrate>(L"TInstallerActionIntegrate"));
        // An update of a version-3 installation has its old shortcuts removed
        // by the prepare action: it gets the new ones like a fresh install.
        // A portable copy's shortcuts are neither removed nor made anew: it
        // gets no links for all users of the machine.
        const bool oldShortcutsRemoved =
            GetInstalledVersion() < kFirstWithCurrentShortcuts && !installer.HasFlag(ifPortable);
        if (!update || oldShortcutsRemoved)
            callback(ClassOf<TInstallerAction, TInstallerActionShortcuts>(L"TInstallerActionShortcuts"));
        if (IsWindows10OrLater())
            callback(ClassOf<TInstallerAction, TInstallerActionUpdateShellCache>(L"TInstallerActionUpdateShellCache"));
    } else {
        callback(ClassOf<TInstallerAction, TInstallerActionUninstallIntegration>(
            L"TInstallerActionUninstallIntegration"));
        callback(ClassOf<TInstallerAction, TInstallerActionUninstallFiles>(L"TInstallerActionUninstallFiles"));
    }
}

void TProductInfoYAVO::PopulatePages(const TClassCallback<TInstallerCustomPage>& callback) {
    // The wizard registers the page classes by name; a name it has not
    // registered is left out.
    auto add = [&](const wchar_t* name) {
        if (const TInstallerPageClass pageClass = FindPageClass(name)) callback(pageClass);
    };
    if (CurrentInstaller->Mode() != TInstallerMode::Install) {
        add(page_names::kUninstallParams);
        return;
    }
    add(page_names::kWelcome);
    add(page_names::kLicense);
    add(page_names::kSetup);
    if (AddonsAvailable()) add(page_names::kAddons);
    add(page_names::kIntegration);
    add(page_names::kReadyToInstall);
}

bool AddonsAvailable() {
    TInstaller& installer = *CurrentInstaller;
    if (installer.HasFlag(ifAuto) || installer.HasFlag(ifSilent)) return false;
    return kwz::SameText(installer.Resources().LanguageName(), L"Russian");
}
