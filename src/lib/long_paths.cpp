#include "lib/long_paths.h"

#ifdef _WIN32
#include <windows.h>

#include <vector>
#endif

namespace kwz {

namespace {

bool IsDeviceForm(const std::wstring& path) {
    return path.size() >= 4 && path[0] == L'\\' && path[1] == L'\\' && (path[2] == L'?' || path[2] == L'.') &&
           path[3] == L'\\';
}

// "C:\..." or "\\server\share...": a path the system needs no current folder
// or drive for.
bool IsFullyQualified(const std::wstring& path) {
    const auto separator = [](wchar_t c) { return c == L'\\' || c == L'/'; };
    const bool drive = path.size() >= 3 && path[1] == L':' && separator(path[2]);
    const bool share = path.size() >= 2 && separator(path[0]) && separator(path[1]);
    return drive || share;
}

#ifdef _WIN32

// The "\\?\" form of a full path (a drive path or a server share) that the
// system has already resolved.
std::wstring ExtendedLengthForm(const std::wstring& fullPath) {
    if (fullPath.size() >= 2 && fullPath[0] == L'\\' && fullPath[1] == L'\\')
        return L"\\\\?\\UNC\\" + fullPath.substr(2);
    return L"\\\\?\\" + fullPath;
}

// GetFullPathNameW (which takes paths of any length in its wide form); empty
// when it fails.
std::wstring FullPath(const std::wstring& path) {
    DWORD n = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (n == 0) return std::wstring();
    std::vector<wchar_t> buffer(n + 1);
    n = GetFullPathNameW(path.c_str(), static_cast<DWORD>(buffer.size()), buffer.data(), nullptr);
    if (n == 0 || n >= buffer.size()) return std::wstring();
    return std::wstring(buffer.data(), n);
}

#endif

}  // namespace

std::wstring FileSystemPath(const std::wstring& path) {
    if (IsDeviceForm(path)) return path;
    if (path.size() < kClassicPathLimit && IsFullyQualified(path)) return path;
#ifdef _WIN32
    const std::wstring full = FullPath(path);
    // A path the system cannot resolve is left to the call to refuse.
    if (full.empty()) return path;
    // A long relative path may still name a short one: given in full, it
    // needs no other form.
    if (full.size() < kClassicPathLimit) return path.size() < kClassicPathLimit ? path : full;
    return ExtendedLengthForm(full);
#else
    return path;
#endif
}

}  // namespace kwz
