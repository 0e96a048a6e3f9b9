#include "core/destination.h"

#include <windows.h>

#include "core/installer_errors.h"
#include "core/package/installer_paths.h"
#include "core/language_keys.h"
#include "lib/win/folder_path.h"
#include "lib/win/protected_folders.h"

std::wstring CheckedDestination(const std::wstring& path, bool uninstalling) {
    const kwz::TFolderPath folder = kwz::CanonicalFolderPath(path);
    if (!folder.Problem.empty())
        throw EInstallerDestinationError(kwz::LocalText(refusals::kDestUnusable, {path, folder.Problem}));
    const std::wstring reason = kwz::ProtectedFolderReason(folder.Path);
    if (!reason.empty() && uninstalling)
        throw EInstallerDestinationError(kwz::LocalText(refusals::kUninstallProtected, {folder.Path, reason}));
    if (!reason.empty())
        throw EInstallerDestinationError(kwz::LocalText(refusals::kDestProtected, {folder.Path, reason}));
    // The files' targets are cleaned after "$DEST" is expanded: a folder that
    // the cleaning would change puts them elsewhere than the uninstaller.
    if (CleanPath(folder.Path) != folder.Path)
        throw EInstallerDestinationError(kwz::LocalText(refusals::kDestCharacters, {path}));
    return folder.Path;
}

std::wstring FolderCreationProblem(const std::wstring& folder) {
    // The nearest part of the path that exists decides: a folder can hold the
    // rest, a file cannot, and nothing at all means no drive or share.
    std::wstring path = folder;
    while (!path.empty() && path.back() == L'\\') path.pop_back();
    while (!path.empty()) {
        const DWORD attributes = GetFileAttributesW(path.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES) {
            if (attributes & FILE_ATTRIBUTE_DIRECTORY) return std::wstring();
            return kwz::LocalText(refusals::kFolderIsFile, {folder, path});
        }
        const bool driveRoot = path.size() <= 3 && path.size() >= 2 && path[1] == L':';
        const size_t slash = path.rfind(L'\\');
        if (driveRoot || slash == std::wstring::npos || slash < 2) break;
        path.resize(slash);
        // "C:" alone names the current folder of the drive: ask for its root.
        if (path.size() == 2 && path[1] == L':') path += L'\\';
    }
    return kwz::LocalText(refusals::kFolderUnreachable, {folder});
}
