/*
 * Tests whether a path is reached from a known place without passing through a reparse point, and
 * whether a file has more than one name. FindReparsePointBelow walks the path one
 * backslash-separated level at a time. IsReachedWithoutLinks adds a prefix test, and its list form
 * picks the innermost place that holds the path. TLinkFreeFolders caches that answer per folder.
 * Paths go through FileSystemPath before every file system call.
 */
#include "lib/win/reparse_points.h"

#include <windows.h>

#include "lib/long_paths.h"
#include "lib/strings.h"
#include "lib/win/file_utils.h"
#include "lib/win/handles.h"

namespace kwz {

bool IsReparsePoint(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(FileSystemPath(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

std::wstring FindReparsePointBelow(const std::wstring& folder, const std::wstring& path) {
    std::wstring level = ExcludeTrailingBackslash(folder);
    // A drive's root ("C:") is no link, and "C:" alone would name a folder.
    if (!(level.size() == 2 && level[1] == L':') && IsReparsePoint(level)) return level;
    // Starts just after folder's trailing backslash. For folder "C:\A\" and path "C:\A\B\c.txt",
    // it tests "C:\A\B" and then the whole path. end > pos skips empty levels such as a doubled or
    // trailing backslash.
    for (size_t pos = folder.size(); pos <= path.size();) {
        size_t end = path.find(L'\\', pos);
        if (end == std::wstring::npos) end = path.size();
        level = path.substr(0, end);
        if (end > pos && IsReparsePoint(level)) return level;
        pos = end + 1;
    }
    return std::wstring();
}

bool IsReachedWithoutLinks(const std::wstring& place, const std::wstring& path) {
    const std::wstring root = IncludeTrailingBackslash(place);
    // Both sides get a trailing backslash, so "C:\AB" does not match place "C:\A\", while a path
    // equal to place does.
    if (!StartsText(root, IncludeTrailingBackslash(path))) return false;
    return FindReparsePointBelow(root, path).empty();
}

bool IsReachedWithoutLinks(const std::vector<std::wstring>& places, const std::wstring& path) {
    const std::wstring* innermost = nullptr;
    // The longest matching place is the innermost one.
    for (const std::wstring& place : places)
        if (StartsText(IncludeTrailingBackslash(place), IncludeTrailingBackslash(path)) &&
            (!innermost || place.size() > innermost->size()))
            innermost = &place;
    return innermost != nullptr && IsReachedWithoutLinks(*innermost, path);
}

bool TLinkFreeFolders::Contains(const std::wstring& folder) {
    // Keys are upper-cased so that spellings differing in case share one answer. The placeholder
    // false is filled in only on first sight.
    const auto [entry, added] = known_.try_emplace(UpperCase(folder), false);
    if (added) entry->second = IsReachedWithoutLinks(places_, folder);
    return entry->second;
}

bool HasOtherNames(const std::wstring& path) {
    // Opened without following a final link: the question is about this name.
    const TFileHandle file(CreateFileW(FileSystemPath(path).c_str(), FILE_READ_ATTRIBUTES,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                       FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    // A file that cannot be opened counts as having one name.
    if (!file) return false;
    BY_HANDLE_FILE_INFORMATION info{};
    return GetFileInformationByHandle(file.Get(), &info) && info.nNumberOfLinks > 1;
}

bool IsPlainSingleFile(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(FileSystemPath(path).c_str());
    // Missing files, folders, reparse points and files with hard links all give false.
    return attributes != INVALID_FILE_ATTRIBUTES &&
           !(attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) && !HasOtherNames(path);
}

}  // namespace kwz
