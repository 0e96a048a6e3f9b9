// rand_s: random numbers from the system, declared only with this macro.
#define _CRT_RAND_S

#include "lib/win/shell_folders.h"

#include <windows.h>
#include <sddl.h>
#include <shlobj.h>
#include <stdlib.h>

#include <cstdio>

#include "lib/win/file_utils.h"
#include "lib/win/handles.h"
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

namespace {

// A security descriptor made from its text form, freed with its owner.
TLocalMemory<PSECURITY_DESCRIPTOR> SecurityDescriptor(const wchar_t* text) {
    TLocalMemory<PSECURITY_DESCRIPTOR> descriptor;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(text, SDDL_REVISION_1, descriptor.Out(), nullptr))
        RaiseLastOSError();
    return descriptor;
}

}  // namespace

// Owner Administrators; full control for the system and Administrators,
// passed to files and folders inside; nothing inherited from the temporary
// folder, which its user may change.
const wchar_t kAdministratorsOnlyFolder[] = L"O:BAD:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)";

std::wstring CreateUniqueTempFolder(const std::wstring& prefix, bool administratorsOnly) {
    const std::wstring temp = GetTempFolder();
    TLocalMemory<PSECURITY_DESCRIPTOR> descriptor;
    if (administratorsOnly) descriptor = SecurityDescriptor(kAdministratorsOnlyFolder);
    SECURITY_ATTRIBUTES attributes{sizeof(attributes), descriptor.Get(), FALSE};
    for (int attempt = 0;; ++attempt) {
        std::wstring name = prefix;
        for (int half = 0; half < 2; ++half) {
            unsigned int random = 0;
            if (rand_s(&random) != 0) RaiseOSError(ERROR_GEN_FAILURE);
            wchar_t digits[9];
            swprintf(digits, 9, L"%08X", random);
            name += digits;
        }
        const std::wstring folder = temp + name;
        if (CreateDirectoryW(folder.c_str(), &attributes)) return folder + L"\\";
        const DWORD error = GetLastError();
        // Someone else's folder of that name is never used.
        if (error != ERROR_ALREADY_EXISTS || attempt == 15) RaiseOSError(error, folder);
    }
}

}  // namespace kwz
