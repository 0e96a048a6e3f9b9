// Removal of what the product and its older versions left in the system:
// context-menu libraries, shortcuts, the shell registrations and the
// uninstall registration.
#include <windows.h>

#include <optional>
#include <vector>

#include "core/active_x.h"
#include "core/application_repository.h"
#include "core/file_deletion.h"
#include "core/installation_identity.h"
#include "core/installer.h"
#include "core/installation_files.h"
#include "core/product_info.h"
#include "lib/long_paths.h"
#include "lib/strings.h"
#include "lib/win/file_utils.h"
#include "lib/win/folder_visitor.h"
#include "lib/win/reparse_points.h"
#include "lib/win/run_log.h"
#include "lib/win/shell_folders.h"
#include "lib/win/shell_links.h"
#include "product/product_info_yavo.h"
#include "product/shell_integration.h"
#include "product/update_tasks.h"

namespace {

bool Contains(const std::vector<std::wstring>& list, const std::wstring& path) {
    for (const std::wstring& item : list)
        if (kwz::SameText(item, path)) return true;
    return false;
}

bool Uninstalling() { return CurrentInstaller->Mode() == TInstallerMode::Uninstall; }

// An uninstallation of an installation that registered nothing with the
// system (a portable one) undoes no registration: those there are another
// installation's.
bool UninstallingPortable() { return Uninstalling() && UninstallingPortableInstallation(*CurrentInstaller); }

// A file that nothing will put back is scheduled where it stands when it can
// be neither deleted nor moved; a shortcut that the installation writes
// again right after is not (the schedule would delete the new one).
bool DeleteOwnFile(const std::wstring& path) {
    return Uninstalling() ? DeleteFileNowOrAtRestart(path) : DeleteFileWithRestartFallback(path);
}

}  // namespace

// A library is loaded (and its code run with administrator rights) only when
// nobody without those rights can have put it there and the installation
// recorded it as its own; any other is only deleted.
void TInstallerUpdateTaskRemoveShellMenu::Execute(kwz::TKWZStringList*) {
    const std::wstring& dest = CurrentInstaller->DestPath();
    std::optional<std::vector<std::wstring>> recorded;
    for (const wchar_t* name : {L"System\\yavo_menu32.dll", L"System\\yavo_menu64.dll"}) {
        const std::wstring path = dest + name;
        if (!kwz::FileExists(path)) continue;
        // Behind a linked folder lies someone else's file of that name.
        if (!kwz::IsReachedWithoutLinks(dest, kwz::ExtractFilePath(path))) {
            kwz::LogLine(L"Not deleted (behind a link): " + path);
            continue;
        }
        std::wstring problem = TInstallerActiveX::LoadProblem(path, dest);
        if (problem.empty()) {
            if (!recorded) recorded = RecordedInstallationFiles();
            if (!Contains(*recorded, path)) problem = L"the installation did not record it";
        }
        // A library built for the other processor width does not load and is
        // only deleted. A portable installation registered none: the
        // registration there is another installation's.
        if (problem.empty() && UninstallingPortable()) problem = L"a portable installation registered nothing";
        if (problem.empty()) {
            // The library's own code removes its registrations.
            kwz::LogLine(L"Unregistering the library: " + path);
            TInstallerActiveX::Unregister(path);
        } else
            kwz::LogLine(L"Not loaded to unregister it: " + path + L" (" + problem + L")");
        DeleteOwnFile(path);
    }
}

namespace {

// Whether the shell link leads into the installation folder: only such a
// shortcut is the installation's own. One that cannot be read, or leads
// elsewhere (another copy of the product, the user's own), stays.
bool LeadsInto(const std::wstring& link, const std::wstring& dest) {
    std::wstring target;
    if (!kwz::ReadShellLinkTarget(link, target) || target.empty()) return false;
    const std::wstring full = kwz::ExpandFileName(target);
    return full.size() > dest.size() && kwz::StartsText(dest, full);
}

void RemoveLinkIfOwn(const std::wstring& link, const std::wstring& dest) {
    if (!kwz::FileExists(link)) return;
    if (LeadsInto(link, dest))
        DeleteOwnFile(link);
    else
        kwz::LogLine(L"Kept (it does not lead into the installation folder): " + link);
}

// Removes the installation's shortcuts in a start-menu folder (trailing
// backslash) and its subfolders, then each folder that is left empty. A
// folder that is a link leads elsewhere and is not entered.
void RemoveOwnLinksIn(const std::wstring& folder, const std::wstring& dest) {
    const DWORD attributes = GetFileAttributesW(kwz::FileSystemPath(kwz::ExcludeTrailingBackslash(folder)).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return;
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        kwz::LogLine(L"Kept (a link to another folder): " + folder);
        return;
    }
    // Links are listed, never entered: a linked folder is kept as it is below.
    std::vector<std::wstring> files, folders;
    for (const kwz::TFolderEntry& entry : kwz::ListFolder(folder, kwz::TLinkRule::Report))
        (entry.IsFolder() ? folders : files).push_back(entry.Path);
    for (const std::wstring& file : files) {
        const size_t dot = file.rfind(L'.');
        if (dot != std::wstring::npos && kwz::SameText(file.substr(dot), L".lnk"))
            RemoveLinkIfOwn(file, dest);
        else
            kwz::LogLine(L"Kept (not a shortcut of the installation): " + file);
    }
    for (const std::wstring& sub : folders) RemoveOwnLinksIn(sub + L"\\", dest);
    if (RemoveDirectoryW(kwz::FileSystemPath(kwz::ExcludeTrailingBackslash(folder)).c_str()))
        kwz::LogLine(L"Deleted folder: " + folder);
}

// Removes the desktop links and start-menu folders of one shortcut name, as
// far as they lead into the installation folder. A folder the shell cannot
// name is skipped: nothing is deleted elsewhere.
void RemoveShortcutsNamed(const std::wstring& name) {
    if (name.empty()) return;
    const std::wstring& dest = CurrentInstaller->DestPath();
    for (int csidl : {kwz::CSIDL_Desktop, kwz::CSIDL_CommonDesktop}) {
        const std::wstring folder = kwz::GetSpecialFolder(csidl);
        if (!folder.empty()) RemoveLinkIfOwn(folder + name + L".lnk", dest);
    }
    for (int csidl : {kwz::CSIDL_StartMenu, kwz::CSIDL_CommonPrograms, kwz::CSIDL_CommonStartMenu}) {
        const std::wstring folder = kwz::GetSpecialFolder(csidl);
        if (!folder.empty()) RemoveOwnLinksIn(folder + name + L"\\", dest);
    }
}

}  // namespace

void TInstallerUpdateTaskRemoveShortcuts::Execute(kwz::TKWZStringList*) {
    RemoveShortcutsNamed(L"YAVO");
    if (ProductInfo().GetInstalledVersion() < TProductInfoYAVO::kFirstWithCurrentShortcuts)
        RemoveShortcutsNamed(L"YAVO3");
}

namespace {

// The folder of another installation that the product's uninstall
// registration names; empty when it names this one or none. The shell
// integration and the registration belong to the copy installed last, which
// is the one registered.
std::wstring RegisteredElsewhere() {
    std::wstring registered;
    TInstallerApplicationRepository::GetInstallPath(CurrentInstaller->ProductInfo().GetName(), registered);
    if (registered.empty() || kwz::SameText(kwz::IncludeTrailingBackslash(registered),
                                            kwz::IncludeTrailingBackslash(CurrentInstaller->DestPath())))
        return std::wstring();
    return registered;
}

}  // namespace

void TInstallerUpdateTaskRemoveFromRegistry::Execute(kwz::TKWZStringList*) {
    const std::wstring& dest = CurrentInstaller->DestPath();
    if (UninstallingPortable()) {
        kwz::LogLine(L"Registration program not started: a portable installation registered nothing.");
        return;
    }
    const std::wstring other = RegisteredElsewhere();
    if (!other.empty()) {
        kwz::LogLine(L"Registration program not started: the registrations belong to another installation, " +
                     other);
        return;
    }
    RunRegistrationProgram(dest, L" /REG=U");
}

void RemoveUninstallRegistration() {
    const std::wstring name = CurrentInstaller->ProductInfo().GetName();
    const std::wstring key = L"HKLM\\" + TInstallerApplicationRepository::KeyPath(name);
    if (UninstallingPortable()) {
        kwz::LogLine(L"Registry key kept (a portable installation made none): " + key);
        return;
    }
    // Only the registration of this installation: one that names another
    // folder belongs to another copy of the product.
    const std::wstring other = RegisteredElsewhere();
    if (other.empty()) {
        if (TInstallerApplicationRepository::Unregister(name)) kwz::LogLine(L"Registry key deleted: " + key);
    } else {
        kwz::LogLine(L"Registry key kept (it names another installation, " + other + L"): " + key);
    }
}
