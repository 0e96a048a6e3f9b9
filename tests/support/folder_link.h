// Creating a linked folder for tests of code that must not write through links.
#pragma once

#include <windows.h>

#include <string>

#include "lib/strings.h"

namespace testing_support {

inline bool IsLinkedFolder(const std::wstring& path) {
    const DWORD a = GetFileAttributesW(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) && (a & FILE_ATTRIBUTE_REPARSE_POINT);
}

// Makes link a symbolic link to the folder target. Windows creates it (as an
// administrator, which the tests are). Wine 8 reports success without making
// anything, but shows a Unix symbolic link to a folder as a reparse point:
// there the link is made by the host's ln, which Wine starts like any program.
inline bool MakeFolderLink(const std::wstring& link, const std::wstring& target) {
    if (CreateSymbolicLinkW(link.c_str(), target.c_str(),
                            SYMBOLIC_LINK_FLAG_DIRECTORY | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) &&
        IsLinkedFolder(link))
        return true;
    RemoveDirectoryW(link.c_str());
    using UnixName = char*(CDECL*)(const wchar_t*);
    auto unixName = reinterpret_cast<UnixName>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (unixName == nullptr) return false;
    char* from = unixName(target.c_str());
    char* to = unixName(link.c_str());
    if (from == nullptr || to == nullptr) return false;
    std::wstring command = L"Z:\\bin\\ln -s \"" + kwz::Utf8ToWide(from) + L"\" \"" + kwz::Utf8ToWide(to) + L"\"";
    HeapFree(GetProcessHeap(), 0, from);
    HeapFree(GetProcessHeap(), 0, to);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return false;
    WaitForSingleObject(process.hProcess, 10000);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    // Wine's handle of a host program may signal before the program is done.
    for (int i = 0; i < 100 && !IsLinkedFolder(link); ++i) Sleep(50);
    return IsLinkedFolder(link);
}

}  // namespace testing_support
