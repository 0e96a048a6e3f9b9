#include "lib/win/shell_folders.h"

#include <windows.h>
#include <shlobj.h>

#include "lib/win/file_utils.h"
#include "lib/win/os_error.h"

namespace kwz {

std::wstring GetSpecialFolder(int csidl) {
    wchar_t path[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path))) return std::wstring();
    if (path[0] == 0) return std::wstring();
    return IncludeTrailingBackslash(path);
}

std::wstring GetProgramFilesX86Folder() {
    std::wstring x86 = GetSpecialFolder(CSIDL_ProgramFilesX86);
    if (!x86.empty()) return x86;
    std::wstring pf = GetSpecialFolder(CSIDL_ProgramFiles);
    if (pf.empty()) return pf;
    return pf.substr(0, pf.size() - 1) + L" (x86)\\";
}

std::wstring GetTempFolder() {
    std::wstring path(MAX_PATH + 1, L'\0');
    for (;;) {
        const DWORD n = GetTempPathW(static_cast<DWORD>(path.size()), path.data());
        if (n == 0) RaiseLastOSError();
        // A longer path returns the size it needs, terminator included.
        if (n < path.size()) {
            path.resize(n);
            return IncludeTrailingBackslash(path);
        }
        path.assign(n, L'\0');
    }
}

}  // namespace kwz
