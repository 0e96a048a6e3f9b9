// Update tasks of the product configuration: migration of a user profile to
// the folder the new version uses, and removal of old uninstall registrations
// of the installation folder.
#include <windows.h>

#include <algorithm>
#include <vector>

#include "core/application_repository.h"
#include "core/installer.h"
#include "core/product_info.h"
#include "lib/streams.h"
#include "lib/strings.h"
#include "lib/win/file_utils.h"
#include "lib/win/os_error.h"
#include "lib/win/run_log.h"
#include "product/setup_helper.h"
#include "product/update_tasks.h"

namespace {

// Reads up to count bytes, fewer only at the end of the stream.
size_t ReadFully(kwz::TStream& stream, char* buffer, size_t count) {
    size_t done = 0;
    while (done < count) {
        const size_t read = stream.Read(buffer + done, count - done);
        if (read == 0) break;
        done += read;
    }
    return done;
}

// Whether two files hold the same bytes; false when either cannot be read.
bool SameContent(const std::wstring& a, const std::wstring& b) {
    try {
        kwz::TFileStream first(a, kwz::FileMode::OpenRead), second(b, kwz::FileMode::OpenRead);
        if (first.Size() != second.Size()) return false;
        std::vector<char> one(1 << 16), two(1 << 16);
        for (;;) {
            const size_t count = ReadFully(first, one.data(), one.size());
            if (ReadFully(second, two.data(), two.size()) != count) return false;
            if (count == 0) return true;
            if (!std::equal(one.begin(), one.begin() + static_cast<ptrdiff_t>(count), two.begin())) return false;
        }
    } catch (const kwz::Exception&) {
        return false;
    }
}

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
    if (MoveFileW(from.c_str(), to.c_str())) return;
    const DWORD error = GetLastError();
    if (filesToDelete && kwz::FileExists(to) && SameContent(from, to)) {
        kwz::LogLine(L"Renamed by an earlier run: " + to);
        filesToDelete->Add(from);
        return;
    }
    kwz::RaiseOSError(error, from + L" -> " + to);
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
        RenameIfExists(dest, L"YAVO3.ini", L"YAVO.ini", filesToDelete);
        RenameIfExists(profile, L"YAVO3-cat.db", L"YAVO-cat.db", filesToDelete);
        RenameIfExists(profile, L"yavo3_menu.ini", L"YAVO-ContextMenu.ini", filesToDelete);
        RenameIfExists(profile, L"YAVO3.ini", L"YAVO.ini", filesToDelete);
        RenameIfExists(profile, L"YAVO3ac.ini", L"YAVOac.ini", filesToDelete);
        RenameIfExists(profile, L"YAVO3ate.ini", L"YAVOate.ini", filesToDelete);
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
