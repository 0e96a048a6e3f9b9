#include "core/file_deletion.h"

#include <windows.h>

#include <atomic>
#include <mutex>
#include <set>
#include <vector>

#include "lib/long_paths.h"
#include "lib/strings.h"
#include "lib/win/file_utils.h"
#include "lib/win/folder_visitor.h"
#include "lib/win/os_error.h"
#include "lib/win/protected_folders.h"
#include "lib/win/run_log.h"
#include "lib/win/shell_folders.h"

namespace {

std::atomic<bool> restartRequired{false};

// The files and folders this process scheduled for deletion where they stand,
// full paths in upper case: a folder holding only such entries can be
// scheduled after them.
std::mutex scheduledLock;
std::set<std::wstring> scheduledInPlace;

void RememberScheduled(const std::wstring& path) {
    std::lock_guard<std::mutex> lock(scheduledLock);
    scheduledInPlace.insert(kwz::UpperCase(kwz::ExcludeTrailingBackslash(path)));
}

bool IsScheduled(const std::wstring& path) {
    std::lock_guard<std::mutex> lock(scheduledLock);
    return scheduledInPlace.count(kwz::UpperCase(kwz::ExcludeTrailingBackslash(path))) != 0;
}

// A new unique name of prefix "delete" in the temporary folder (the system
// keeps the prefix's first three characters: "delXXXX.tmp"), with no file of
// that name left behind; empty when none can be made.
std::wstring NewTempName() {
    std::wstring folder;
    try {
        folder = kwz::GetTempFolder();
    } catch (const kwz::EOSError&) {
        return std::wstring();  // failures of a deletion are not reported
    }
    wchar_t name[MAX_PATH + 1] = {};
    if (GetTempFileNameW(folder.c_str(), L"delete", 0, name) == 0) return std::wstring();
    // GetTempFileNameW creates the file to reserve the name.
    SetFileAttributesW(name, FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(name);
    return name;
}

// Moves an undeletable file to the temporary folder and schedules the moved
// file for deletion at the next restart.
bool MoveAsideUntilRestart(const std::wstring& path) {
    const std::wstring moved = NewTempName();
    if (moved.empty() || !MoveFileExW(kwz::FileSystemPath(path).c_str(), moved.c_str(), 0)) return false;
    if (MoveFileExW(moved.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT)) restartRequired = true;
    return true;
}

struct FolderEntries {
    std::vector<std::wstring> files;
    std::vector<std::wstring> folders;
    std::vector<std::wstring> links;
};

// The entries of folder (with a trailing backslash) by kind; a link to a file
// counts as a file (deleting it removes the name), a link to a folder is
// listed apart, to be removed without being entered.
FolderEntries ListByKind(const std::wstring& folder) {
    FolderEntries entries;
    for (const kwz::TFolderEntry& entry : kwz::ListFolder(folder, kwz::TLinkRule::Report)) {
        if (!entry.IsFolder())
            entries.files.push_back(entry.Path);
        else if (entry.IsLink())
            entries.links.push_back(entry.Path);
        else
            entries.folders.push_back(entry.Path);
    }
    return entries;
}

bool DeleteTree(const std::wstring& folder, bool scheduleInPlace);

// Deletes the content of folder (with a trailing backslash); false at the
// first entry that stays (and, with scheduleInPlace, is not scheduled).
bool DeleteFolderContent(const std::wstring& folder, bool scheduleInPlace) {
    const FolderEntries entries = ListByKind(folder);
    for (const std::wstring& file : entries.files)
        if (!(scheduleInPlace ? DeleteFileNowOrAtRestart(file) : DeleteFileWithRestartFallback(file))) return false;
    for (const std::wstring& sub : entries.folders)
        if (!DeleteTree(sub, scheduleInPlace) && !(scheduleInPlace && IsScheduled(sub))) return false;
    // A link's target lies outside this tree: remove the link only.
    for (const std::wstring& link : entries.links) {
        if (!RemoveDirectoryW(kwz::FileSystemPath(link).c_str())) return false;
        kwz::LogLine(L"Deleted link: " + link);
    }
    return true;
}

// The deletion itself; path has no trailing backslash unless it is a root.
bool DeleteTree(const std::wstring& path, bool scheduleInPlace) {
    const DWORD attributes = GetFileAttributesW(kwz::FileSystemPath(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return true;
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
    const bool isLink = attributes & FILE_ATTRIBUTE_REPARSE_POINT;
    if (!isLink && !DeleteFolderContent(kwz::IncludeTrailingBackslash(path), scheduleInPlace)) return false;
    if (RemoveDirectoryW(kwz::FileSystemPath(path).c_str()))
        kwz::LogLine(L"Deleted folder: " + path);
    else if (scheduleInPlace && !isLink)
        RemoveFolderAfterScheduledContent(path);
    return !kwz::DirectoryExists(path);
}

// Deletes the file at once (read-only or not) and logs it; false when the
// system refuses.
bool DeleteNow(const std::wstring& path) {
    SetFileAttributesW(kwz::FileSystemPath(path).c_str(), FILE_ATTRIBUTE_NORMAL);
    if (!DeleteFileW(kwz::FileSystemPath(path).c_str())) return false;
    kwz::LogLine(L"Deleted: " + path);
    return true;
}

}  // namespace

bool DeleteFileWithRestartFallback(const std::wstring& path) {
    if (!kwz::FileExists(path) || DeleteNow(path)) return true;
    const bool moved = MoveAsideUntilRestart(path);
    kwz::LogLine((moved ? L"Deleted at the next restart (in use): " : L"Not deleted: ") + path);
    return moved;
}

bool DeleteFileNowOrAtRestart(const std::wstring& path) {
    if (!kwz::FileExists(path) || DeleteNow(path)) return true;
    // Moved aside where that works (the file's place is free at once), else
    // left where it stands until the restart.
    if (MoveAsideUntilRestart(path)) {
        kwz::LogLine(L"Deleted at the next restart (in use): " + path);
        return true;
    }
    if (DeleteFileAtRestart(path)) return true;
    const DWORD error = GetLastError();
    kwz::LogLine(L"Not deleted: " + path + L" (system error " + std::to_wstring(error) + L")");
    return false;
}

bool RemoveFolderAfterScheduledContent(const std::wstring& folder) {
    const std::wstring path = kwz::ExcludeTrailingBackslash(folder);
    if (IsScheduled(path)) return true;
    const FolderEntries entries = ListByKind(path + L"\\");
    for (const auto* list : {&entries.files, &entries.folders, &entries.links})
        for (const std::wstring& entry : *list)
            if (!IsScheduled(entry)) return false;
    if (!MoveFileExW(kwz::FileSystemPath(path).c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT)) return false;
    RememberScheduled(path);
    kwz::LogLine(L"Folder deleted at the next restart: " + path);
    return true;
}

bool DeleteFolderTree(const std::wstring& folder, bool scheduleInPlace) {
    // "C:" would name the current folder of drive C: keep a root's backslash.
    std::wstring path = kwz::ExcludeTrailingBackslash(folder);
    if (path.empty()) return false;
    if (path.back() == L':') path += L'\\';
    // A drive, a share or a folder of the shell is never the product's own,
    // whatever named it (a copied uninstaller, an old registration). Checked
    // once here: a folder that holds none of them has none below it except
    // behind links, which are not entered.
    if (kwz::IsProtectedFolder(path)) return false;
    return DeleteTree(path, scheduleInPlace);
}

bool ReplaceFileAtRestart(const std::wstring& newFile, const std::wstring& target) {
    if (!MoveFileExW(kwz::FileSystemPath(newFile).c_str(), kwz::FileSystemPath(target).c_str(),
                     MOVEFILE_DELAY_UNTIL_REBOOT | MOVEFILE_REPLACE_EXISTING))
        return false;
    restartRequired = true;
    return true;
}

bool DeleteFileAtRestart(const std::wstring& path) {
    if (!kwz::FileExists(path) || !MoveFileExW(kwz::FileSystemPath(path).c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT))
        return false;
    restartRequired = true;
    RememberScheduled(path);
    kwz::LogLine(L"Deleted at the next restart (in use): " + path);
    return true;
}

bool RestartRequired() { return restartRequired; }

void ResetRestartRequired() { restartRequired = false; }
