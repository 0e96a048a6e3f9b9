#include "lib/win/reparse_points.h"

#include <windows.h>

#include "lib/win/file_utils.h"

namespace kwz {

bool IsReparsePoint(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

std::wstring FindReparsePointBelow(const std::wstring& folder, const std::wstring& path) {
    std::wstring level = ExcludeTrailingBackslash(folder);
    // A drive's root ("C:") is no link, and "C:" alone would name a folder.
    if (!(level.size() == 2 && level[1] == L':') && IsReparsePoint(level)) return level;
    for (size_t pos = folder.size(); pos <= path.size();) {
        size_t end = path.find(L'\\', pos);
        if (end == std::wstring::npos) end = path.size();
        level = path.substr(0, end);
        if (end > pos && IsReparsePoint(level)) return level;
        pos = end + 1;
    }
    return std::wstring();
}

}  // namespace kwz
