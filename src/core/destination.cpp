#include "core/destination.h"

#include <windows.h>

#include "core/installer_errors.h"
#include "core/package/installer_paths.h"
#include "lib/win/folder_path.h"
#include "lib/win/protected_folders.h"

namespace {

std::wstring Quoted(const std::wstring& text) { return L"\"" + text + L"\""; }

}  // namespace

std::wstring CheckedDestination(const std::wstring& path, bool uninstalling) {
    const kwz::TFolderPath folder = kwz::CanonicalFolderPath(path);
    if (!folder.Problem.empty())
        throw EInstallerDestinationError(Quoted(path) + L" cannot be the program's folder: " + folder.Problem +
                                         L". Choose another folder.");
    const std::wstring reason = kwz::ProtectedFolderReason(folder.Path);
    if (!reason.empty() && uninstalling)
        throw EInstallerDestinationError(L"Cannot uninstall from " + Quoted(folder.Path) + L": " + reason +
                                         L", not a folder of the program's own. Nothing was removed.");
    if (!reason.empty())
        throw EInstallerDestinationError(Quoted(folder.Path) + L" cannot be the program's folder: " + reason +
                                         L". Choose a folder of its own for the program, such as a new folder "
                                         L"inside it.");
    // The files' targets are cleaned after "$DEST" is expanded: a folder that
    // the cleaning would change puts them elsewhere than the uninstaller.
    if (CleanPath(folder.Path) != folder.Path)
        throw EInstallerDestinationError(Quoted(path) + L" cannot be the program's folder: its names hold "
                                         L"characters that file names of the installation cannot. Choose another "
                                         L"folder.");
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
            return Quoted(folder) + L" cannot be created: " + Quoted(path) +
                   L" is a file, not a folder. Choose another folder.";
        }
        const bool driveRoot = path.size() <= 3 && path.size() >= 2 && path[1] == L':';
        const size_t slash = path.rfind(L'\\');
        if (driveRoot || slash == std::wstring::npos || slash < 2) break;
        path.resize(slash);
        // "C:" alone names the current folder of the drive: ask for its root.
        if (path.size() == 2 && path[1] == L':') path += L'\\';
    }
    return Quoted(folder) + L" cannot be created: its drive or network share cannot be reached. Choose another "
                            L"folder.";
}
