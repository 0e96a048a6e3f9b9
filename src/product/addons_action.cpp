#include "product/addons_action.h"

#include <windows.h>
#include <shellapi.h>

#include <memory>
#include <utility>

#include "core/file_deletion.h"
#include "core/installer_errors.h"
#include "core/installer_resources.h"
#include "core/language_keys.h"
#include "core/summary_builder.h"
#include "lib/folder_names.h"
#include "lib/ini_file.h"
#include "lib/streams.h"
#include "lib/string_list.h"
#include "lib/strings.h"
#include "lib/win/file_utils.h"
#include "lib/win/run_log.h"
#include "lib/win/shell_folders.h"

namespace {

void ShellOpen(const std::wstring& file, const std::wstring& parameters) {
    ShellExecuteW(nullptr, L"open", file.c_str(), parameters.c_str(), nullptr, SW_SHOWNORMAL);
}

bool Choice(const wchar_t* key) { return TInstallerPersistent::Options().ReadBool(L"Common", key, false); }

// The installer's name from "addons.ini" becomes a file name inside the
// private folder: a folder part, "..", a drive or stream colon or a device
// would put the file (and what is started) elsewhere. Names that Windows
// would shorten (trailing dots and spaces, "." and "..") are refused too.
void CheckInstallerName(const std::wstring& name) {
    std::wstring problem;
    if (name.empty())
        problem = kwz::LocalText(errors::kAddonsNameEmpty);
    else if (kwz::TrimFolderName(name) != name)
        problem = kwz::LocalText(errors::kAddonsNameTrimmed);
    else
        problem = kwz::FolderNameProblem(name);
    if (!problem.empty())
        throw EInstallerInstallError(kwz::LocalText(errors::kAddonsName, {name, problem}));
}

// The private folder of the add-ons installer and the file in it. Once the
// installer was started it runs on its own, beyond this run: both are
// deleted at the next restart (no restart is needed for them: they are not
// part of the installation). Not started, they are deleted at once.
class TAddonsTempFolder {
public:
    explicit TAddonsTempFolder(std::wstring folder) : folder_(std::move(folder)) {}
    ~TAddonsTempFolder() {
        const std::wstring path = kwz::ExcludeTrailingBackslash(folder_);
        if (!started_ && DeleteFolderTree(folder_)) return;
        if (!file_.empty() && MoveFileExW(file_.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT))
            kwz::LogLine(L"Deleted at the next restart (the add-ons installer may still run): " + file_);
        if (MoveFileExW(path.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT))
            kwz::LogLine(L"Folder deleted at the next restart: " + path);
    }
    TAddonsTempFolder(const TAddonsTempFolder&) = delete;
    TAddonsTempFolder& operator=(const TAddonsTempFolder&) = delete;

    void SetFile(const std::wstring& file) { file_ = file; }
    void SetStarted() { started_ = true; }

private:
    std::wstring folder_;
    std::wstring file_;
    bool started_ = false;
};

}  // namespace

std::function<void(const std::wstring&, const std::wstring&)> TInstallerActionAddonsInstall::Launch = ShellOpen;

void TInstallerActionAddonsInstall::Execute() {
    const bool viewer = Choice(L"AddonsViewer");
    const bool extensions = Choice(L"AddonsExtensions");
    const bool shortcuts = Choice(L"AddonsShortcuts");
    if (!viewer && !extensions && !shortcuts) return;

    TInstallerResources& resources = Resources();
    const std::unique_ptr<kwz::TKWZStringList> ini = resources.LoadStringList(L"addons.ini");
    const std::wstring name = ini->Values(L"P4");
    CheckInstallerName(name);
    const std::unique_ptr<kwz::TMemoryStream> content = resources.GetFile(name);
    // A folder of its own with a name nobody can foresee: a fixed name in the
    // shared temporary folder could be prepared by another program, which
    // would then be started with administrator rights.
    const std::wstring folder = kwz::CreateUniqueTempFolder(kFolderPrefix, true);
    TAddonsTempFolder temporary(folder);
    const std::wstring target = folder + name;
    temporary.SetFile(target);
    {
        kwz::TFileStream file(target, kwz::FileMode::Create);
        file.WriteBuffer(content->Memory(), static_cast<size_t>(content->Size()));
    }
    kwz::LogLine(L"Written: " + target);

    std::wstring switches;
    if (!extensions) switches += ini->Values(L"P1") + L" ";
    if (viewer) switches += ini->Values(L"P2") + L" ";
    if (shortcuts) switches += ini->Values(L"P3") + L" ";
    const std::wstring parameters = kwz::FormatStrings(ini->Values(L"CL"), {switches});
    if (Launch) {
        temporary.SetStarted();
        kwz::LogLine(L"Started: \"" + target + L"\" " + parameters);
        Launch(target, parameters);
    }
}

void TInstallerActionAddonsInstall::PopulateSummary(TInstallerSummaryBuilder& builder) {
    builder.SetHeadingText(keys::kAddonsTitle);
    if (Choice(L"AddonsViewer")) builder.AddItemText(keys::kAddonsViewer);
    if (Choice(L"AddonsExtensions")) builder.AddItemText(keys::kAddonsExtensions);
    if (Choice(L"AddonsShortcuts")) builder.AddItemText(keys::kAddonsShortcuts);
}
