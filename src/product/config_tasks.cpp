// Update tasks of the product configuration: migration of a user profile to
// the folder the new version uses, and removal of old uninstall registrations
// of the installation folder.
#include <windows.h>

#include <algorithm>
#include <iterator>

#include "core/application_repository.h"
#include "core/installer.h"
#include "core/product_info.h"
#include "core/file_list.h"
#include "lib/long_paths.h"
#include "lib/strings.h"
#include "lib/win/file_utils.h"
#include "lib/win/os_error.h"
#include "lib/win/run_log.h"
#include "product/setup_helper.h"
#include "product/update_tasks.h"

namespace {

// Renames folder + oldName to newName when it exists as a file. A rename
// that an earlier, interrupted run made counts as done: when a file of the
// new name holds the same bytes (the old folder was copied once more), the
// old name is only marked for deletion. Any other failed move (a different
// file of the new name exists) raises the system's error.
void RenameIfExists(const std::wstring& folder, const std::wstring& oldName, const std::wstring& newName,
                    kwz::TKWZStringList* filesToDelete) {
    const std::wstring from = folder + oldName;
    if (!kwz::FileExists(from)) return;
    const std::wstring to = folder + newName;
    if (MoveFileW(kwz::FileSystemPath(from).c_str(), kwz::FileSystemPath(to).c_str())) return;
    const DWORD error = GetLastError();
    if (filesToDelete && kwz::FileExists(to) && TSetupHelper::SameContent(from, to)) {
        kwz::LogLine(L"Renamed by an earlier run: " + to);
        filesToDelete->Add(from);
        return;
    }
    kwz::RaiseOSError(error, from + L" -> " + to);
}

// The profile files that the migration of a version-3 profile renames.
struct ProfileRename {
    const wchar_t* from;
    const wchar_t* to;
};
constexpr ProfileRename kVersion3Renames[] = {{L"YAVO3-cat.db", L"YAVO-cat.db"},
                                              {L"yavo3_menu.ini", L"YAVO-ContextMenu.ini"},
                                              {L"YAVO3.ini", L"YAVO.ini"},
                                              {L"YAVO3ac.ini", L"YAVOac.ini"},
                                              {L"YAVO3ate.ini", L"YAVOate.ini"},
                                              {L"AlbumArtsForURLs.db", L"AlbumArts.Custom.db"}};
// The profile files that the migration of a version-3 profile deletes.
constexpr const wchar_t* kVersion3Dropped[] = {L"YAVO3-SkinLayout.ini", L"YAVO3.bak",    L"YAVO3ac.bak",
                                               L"YAVO3ate.bak",         L"AlbumArts.db", L"AlbumArtCache.db"};

// Whether name (relative to the old profile folder) is the copy of old
// file `from` that the migration leaves in the new folder under that name.
bool IsMigratedName(const std::wstring& from, const std::wstring& name) {
    if (kwz::SameText(from, name)) return true;
    for (const ProfileRename& rename : kVersion3Renames)
        if (kwz::SameText(from, rename.from) && kwz::SameText(name, rename.to)) return true;
    return false;
}

// Whether the new profile folder is (so far) the work of this migration: it
// does not exist, or it holds every file of the old folder with the same
// bytes (renamed or deleted as the migration does), or every file in it is
// such a copy of an old file (a run stopped while copying). Anything else
// is another copy's profile, which the migration must not touch.
bool IsMigrationOf(const std::wstring& oldPath, const std::wstring& newPath) {
    if (!kwz::DirectoryExists(newPath)) return true;
    TInstallerFileList olds, news;
    olds.AddFolder(oldPath, std::wstring(), std::wstring());
    news.AddFolder(newPath, std::wstring(), std::wstring());
    // Whether the new folder's file `name` holds the bytes of an old file.
    auto copied = [&](const TInstallerFileListItem& old, const std::wstring& name) {
        return IsMigratedName(old.TargetName, name) && TSetupHelper::SameContent(old.SourcePath, newPath + name);
    };
    const bool complete = std::all_of(olds.begin(), olds.end(), [&](const TInstallerFileListItem& old) {
        for (const TInstallerFileListItem& item : news)
            if (copied(old, item.TargetName)) return true;
        return std::any_of(std::begin(kVersion3Dropped), std::end(kVersion3Dropped),
                           [&](const wchar_t* dropped) { return kwz::SameText(old.TargetName, dropped); }) &&
               !kwz::FileExists(newPath + old.TargetName);
    });
    if (complete) return true;
    return std::all_of(news.begin(), news.end(), [&](const TInstallerFileListItem& item) {
        return std::any_of(olds.begin(), olds.end(),
                           [&](const TInstallerFileListItem& old) { return copied(old, item.TargetName); });
    });
}

// Marks a file that the new version no longer uses for deletion.
void MarkIfExists(kwz::TKWZStringList* filesToDelete, const std::wstring& path) {
    if (filesToDelete && kwz::FileExists(path)) filesToDelete->Add(path);
}

}  // namespace

bool TInstallerUpdateTaskUpdateConfigs::KeepsNewProfile(const TInstallerProfileInfo& profile) {
    return !kwz::SameText(profile.OldPath, profile.NewPath) && !IsMigrationOf(profile.OldPath, profile.NewPath);
}

void TInstallerUpdateTaskUpdateConfigs::Execute(kwz::TKWZStringList* filesToDelete) {
    const std::wstring& dest = CurrentInstaller->DestPath();
    const std::wstring& profile = Profile.NewPath;
    const int32_t installed = ProductInfo().GetInstalledVersion();
    // A profile folder of the new version's name that holds settings of its
    // own (another copy's) is used as it is: nothing is copied into it, and
    // the old folder stays where it is, neither merged nor deleted.
    const bool kept = KeepsNewProfile(Profile);
    if (kept) {
        kwz::LogLine(L"Profile kept: \"" + profile + L"\" holds settings of its own, so \"" + Profile.OldPath +
                     L"\" was not copied into it and stays as it is.");
        if (filesToDelete) TSetupHelper::RemoveFromList(*filesToDelete, Profile.OldPath);
    } else {
        TSetupHelper::CopyFolder(Profile.OldPath, profile);
    }
    // Nothing inside the profile the new version uses is deleted.
    if (filesToDelete) TSetupHelper::RemoveFromList(*filesToDelete, profile);

    if (installed < 4000) {
        RenameIfExists(dest, L"YAVO3.ini", L"YAVO.ini", filesToDelete);
        if (!kept) {
            for (const ProfileRename& rename : kVersion3Renames)
                if (!kwz::SameText(rename.from, L"AlbumArtsForURLs.db"))
                    RenameIfExists(profile, rename.from, rename.to, filesToDelete);
            for (const wchar_t* name : {L"YAVO3-SkinLayout.ini", L"YAVO3.bak", L"YAVO3ac.bak", L"YAVO3ate.bak"})
                MarkIfExists(filesToDelete, profile + name);
        }
    }
    if (installed < 4500) {
        MarkIfExists(filesToDelete, dest + L"Skins\\Frost Night.yvs4");
        MarkIfExists(filesToDelete, dest + L"Skins\\Night Frost.yvs4");
    }
    if (kept) return;
    if (installed < 4600) MarkIfExists(filesToDelete, profile + L"AlbumArts.db");
    if (installed < 5020) {
        // The caches can be rebuilt: a failure here must not stop the update.
        try {
            MarkIfExists(filesToDelete, profile + L"AlbumArtCache.db");
            RenameIfExists(profile, L"AlbumArtsForURLs.db", L"AlbumArts.Custom.db", filesToDelete);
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
