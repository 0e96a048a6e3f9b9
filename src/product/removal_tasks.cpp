// Removal of what the product and its older versions left in the system:
// context-menu libraries, shortcuts, the shell registrations and the
// uninstall registration.
#include <windows.h>

#include "core/active_x.h"
#include "core/application_repository.h"
#include "core/file_deletion.h"
#include "core/installer.h"
#include "core/product_info.h"
#include "lib/strings.h"
#include "lib/win/file_utils.h"
#include "lib/win/shell_folders.h"
#include "product/product_info_yavo.h"
#include "product/shell_integration.h"
#include "product/update_tasks.h"

void TInstallerUpdateTaskRemoveShellMenu::Execute(kwz::TKWZStringList*) {
    for (const wchar_t* name : {L"System\\yavo_menu32.dll", L"System\\yavo_menu64.dll"}) {
        const std::wstring path = CurrentInstaller->DestPath() + name;
        if (!kwz::FileExists(path)) continue;
        // A library built for the other processor width does not load and is
        // only deleted.
        TInstallerActiveX::Unregister(path);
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
