/*
 * Each function splits at the last of three separators, so a drive colon counts like a backslash:
 * "C:name" gives the path "C:" and the name "name".
 */
#include "lib/path_parts.h"

namespace kwz {

namespace {

constexpr wchar_t kSeparators[] = L"\\/:";

}  // namespace

std::wstring ExtractFilePath(const std::wstring& path) {
    size_t pos = path.find_last_of(kSeparators);
    return pos == std::wstring::npos ? std::wstring() : path.substr(0, pos + 1);
}

std::wstring ExtractFileName(const std::wstring& path) {
    size_t pos = path.find_last_of(kSeparators);
    return pos == std::wstring::npos ? path : path.substr(pos + 1);
}

std::wstring ChangeFileExt(const std::wstring& path, const std::wstring& ext) {
    const size_t dot = path.rfind(L'.');
    const size_t sep = path.find_last_of(kSeparators);
    // A dot before the last separator belongs to a folder, so "a.b\c" becomes "a.b\c" followed by
    // ext.
    if (dot == std::wstring::npos || (sep != std::wstring::npos && dot < sep)) return path + ext;
    return path.substr(0, dot) + ext;
}

}  // namespace kwz
