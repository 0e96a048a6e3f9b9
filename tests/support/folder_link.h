// Creating a linked folder for tests of code that must not write through links.
#pragma once

#include <windows.h>

#include <initializer_list>
#include <string>

#include "lib/strings.h"
#include "lib/win/handles.h"

namespace testing_support {

inline bool IsLinkedFolder(const std::wstring& path) {
    const DWORD a = GetFileAttributesW(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) && (a & FILE_ATTRIBUTE_REPARSE_POINT);
}

// Runs a program of the host under Wine (Wine starts host programs like its
// own) with the host paths of the given Windows paths appended in quotes;
// false when this is not Wine or the program could not be started.
inline bool RunHostCommand(const std::wstring& program, std::initializer_list<std::wstring> paths) {
    using UnixName = char*(CDECL*)(const wchar_t*);
    auto unixName = reinterpret_cast<UnixName>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (unixName == nullptr) return false;
    std::wstring command = program;
    for (const std::wstring& path : paths) {
        char* name = unixName(path.c_str());
        if (name == nullptr) return false;
        command += L" \"" + kwz::Utf8ToWide(name) + L"\"";
        HeapFree(GetProcessHeap(), 0, name);
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return false;
    // Wine starts a host program without giving a process handle, and what
    // it leaves in the thread's place is no handle of this process's own:
    // closing it would close whatever this process holds under that value
    // (its key of the registry's machine root, for one). Callers wait for
    // the program's effect instead.
    if (!process.hProcess) return true;
    const kwz::TKernelHandle started(process.hProcess);
    const kwz::TKernelHandle thread(process.hThread);
    WaitForSingleObject(started.Get(), 10000);
    return true;
}

// Makes link a symbolic link to the folder target. Windows creates it (as an
// administrator, which the tests are). Wine 8 reports success without making
// anything, but shows a host symbolic link to a folder as a reparse point:
// there the link is made by the host's ln.
inline bool MakeFolderLink(const std::wstring& link, const std::wstring& target) {
    if (CreateSymbolicLinkW(link.c_str(), target.c_str(),
                            SYMBOLIC_LINK_FLAG_DIRECTORY | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) &&
        IsLinkedFolder(link))
        return true;
    if (!RunHostCommand(L"Z:\\bin\\ln -s", {target, link})) return false;
    // Wine's handle of a host program may signal before the program is done.
    for (int i = 0; i < 100 && !IsLinkedFolder(link); ++i) Sleep(50);
    return IsLinkedFolder(link);
}

// Removes a link made by MakeFolderLink. Under Wine by the host's rm: Wine
// would remove the (empty) folder the link leads to and keep the link.
inline void RemoveFolderLink(const std::wstring& link) {
    if (RunHostCommand(L"Z:\\bin\\rm -f", {link})) {
        for (int i = 0; i < 100 && GetFileAttributesW(link.c_str()) != INVALID_FILE_ATTRIBUTES; ++i) Sleep(50);
        return;
    }
    RemoveDirectoryW(link.c_str());
}

// A folder link for the length of a test.
class TFolderLink {
public:
    TFolderLink(const std::wstring& link, const std::wstring& target) : link_(link), made_(MakeFolderLink(link, target)) {}
    ~TFolderLink() { RemoveFolderLink(link_); }
    TFolderLink(const TFolderLink&) = delete;
    TFolderLink& operator=(const TFolderLink&) = delete;
    bool Made() const { return made_; }

private:
    std::wstring link_;
    bool made_;
};

}  // namespace testing_support
