// Removal of what the product and its older versions left in the system:
// context-menu libraries, shortcuts, the shell registrations and the
// uninstall registration.
#include <windows.h>

#include <optional>
#include <vector>

#include "core/active_x.h"
#include "core/application_repository.h"
#include "core/file_deletion.h"
#include "core/installer.h"
#include "core/installation_files.h"
#include "core/product_info.h"
#include "lib/strings.h"
#include "lib/win/file_utils.h"
#include "lib/win/reparse_points.h"
#include "lib/win/run_log.h"
#include "lib/win/shell_folders.h"
#include "product/product_info_yavo.h"
#include "product/shell_integration.h"
#include "product/update_tasks.h"

namespace {

bool Contains(const std::vector<std::wstring>& list, const std::wstring& path) {
    for (const std::wstring& item : list)
        if (kwz::SameText(item, path)) return true;
    return false;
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
        // only deleted.
        if (problem.empty())
            TInstallerActiveX::Unregister(path);
        else
            kwz::LogLine(L"Not loaded to unregister it: " + path + L" (" + problem + L")");
        DeleteFileWithRestartFallback(path);
    }
}

namespace {

// Removes the desktop links and start-menu folders of one shortcut name. A
// folder the shell cannot name is skipped: nothing is deleted elsewhere.
void RemoveShortcutsNamed(const std::wstring& name) {
    if (name.empty()) return;
    for (int csidl : {kwz::CSIDL_Desktop, kwz::CSIDL_CommonDesktop}) {
        const std::wstring folder = kwz::GetSpecialFolder(csidl);
        if (!folder.empty()) DeleteFileWithRestartFallback(folder + name + L".lnk");
    }
    for (int csidl : {kwz::CSIDL_StartMenu, kwz::CSIDL_CommonPrograms, kwz::CSIDL_CommonStartMenu}) {
        const std::wstring folder = kwz::GetSpecialFolder(csidl);
        if (!folder.empty() && kwz::DirectoryExists(folder + name)) DeleteFolderTree(folder + name + L"\\");
    }
}

}  // namespace

void TInstallerUpdateTaskRemoveShortcuts::Execute(kwz::TKWZStringList*) {
    RemoveShortcutsNamed(L"YAVO");
    if (ProductInfo().GetInstalledVersion() < TProductInfoYAVO::kFirstWithCurrentShortcuts)
        RemoveShortcutsNamed(L"YAVO3");
}

void TInstallerUpdateTaskRemoveFromRegistry::Execute(kwz::TKWZStringList*) {
    const std::wstring& dest = CurrentInstaller->DestPath();
    RunRegistrationProgram(dest, L" /REG=U");
}

void RemoveUninstallRegistration() {
    const std::wstring& dest = CurrentInstaller->DestPath();
    // Only the registration of this installation: one that names another
    // folder belongs to another copy of the product.
    const std::wstring name = CurrentInstaller->ProductInfo().GetName();
    std::wstring registered;
    TInstallerApplicationRepository::GetInstallPath(name, registered);
    if (registered.empty() ||
        kwz::SameText(kwz::IncludeTrailingBackslash(registered), kwz::IncludeTrailingBackslash(dest)))
        TInstallerApplicationRepository::Unregister(name);
}
