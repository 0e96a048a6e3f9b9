// Update tasks of the product configuration: migration of a user profile to
// the folder the new version uses, and removal of old uninstall registrations
// of the installation folder.
#include <windows.h>

#include "core/application_repository.h"
#include "core/installer.h"
#include "core/product_info.h"
#include "lib/strings.h"
#include "lib/win/file_utils.h"
#include "lib/win/os_error.h"
#include "product/setup_helper.h"
#include "product/update_tasks.h"

namespace {

// Renames folder + oldName to newName when it exists as a file; a failed
// move (a file of the new name exists) raises the system's error.
void RenameIfExists(const std::wstring& folder, const std::wstring& oldName, const std::wstring& newName) {
    const std::wstring from = folder + oldName;
    if (!kwz::FileExists(from)) return;
    const std::wstring to = folder + newName;
    if (!MoveFileW(from.c_str(), to.c_str())) kwz::RaiseLastOSError(from + L" -> " + to);
}

// Marks a file that the new version no longer uses for deletion.
void MarkIfExists(kwz::TKWZStringList* filesToDelete, const std::wstring& path) {
    if (filesToDelete && kwz::FileExists(path)) filesToDelete->Add(path);
}

}  // namespace

void TInstallerUpdateTaskUpdateConfigs::Execute(kwz::TKWZStringList* filesToDelete) {
    TSetupHelper::CopyFolder(Profile.OldPath, Profile.NewPath);
    // Nothing inside the profile the new version uses is deleted.
    if (filesToDelete) TSetupHelper::RemoveFromList(*filesToDelete, Profile.NewPath);

    const std::wstring& dest = CurrentInstaller->DestPath();
    const std::wstring& profile = Profile.NewPath;
    const int32_t installed = ProductInfo().GetInstalledVersion();
    if (installed < 4000) {
        RenameIfExists(dest, L"YAVO3.ini", L"YAVO.ini");
        RenameIfExists(profile, L"YAVO3-cat.db", L"YAVO-cat.db");
        RenameIfExists(profile, L"yavo3_menu.ini", L"YAVO-ContextMenu.ini");
        RenameIfExists(profile, L"YAVO3.ini", L"YAVO.ini");
        RenameIfExists(profile, L"YAVO3ac.ini", L"YAVOac.ini");
        RenameIfExists(profile, L"YAVO3ate.ini", L"YAVOate.ini");
        for (const wchar_t* name : {L"YAVO3-SkinLayout.ini", L"YAVO3.bak", L"YAVO3ac.bak", L"YAVO3ate.bak"})
            MarkIfExists(filesToDelete, profile + name);
    }
    if (installed < 4500) {
        MarkIfExists(filesToDelete, dest + L"Skins\\Frost Night.yvs4");
        MarkIfExists(filesToDelete, dest + L"Skins\\Night Frost.yvs4");
    }
    if (installed < 4600) MarkIfExists(filesToDelete, profile + L"AlbumArts.db");
    if (installed < 5020) {
        // The caches can be rebuilt: a failure here must not stop the update.
        try {
            MarkIfExists(filesToDelete, profile + L"AlbumArtCache.db");
            RenameIfExists(profile, L"AlbumArtsForURLs.db", L"AlbumArts.Custom.db");
        } catch (...) {
        }
    }
}

void TInstallerUpdateTaskRemoveUninstallInfo::Execute(kwz::TKWZStringList*) {
    const std::wstring& dest = CurrentInstaller->DestPath();
    for (const wchar_t* name : {L"YAVO3", L"YAVO"}) {
        std::wstring path;
        // Registrations of other folders belong to other installations.
        if (TInstallerApplicationRepository::GetInstallPath(name, path) &&
            kwz::StartsText(dest, kwz::IncludeTrailingBackslash(path)))
            TInstallerApplicationRepository::Unregister(name);
    }
}
