/*
 * Reads the Windows version from RtlGetVersion, looked up at run time in ntdll, and answers the
 * Vista and administrator questions from it and the shell.
 */
#include "lib/win/system_info.h"

#include <windows.h>
#include <shlobj.h>

namespace kwz {

TWindowsVersion GetWindowsVersion() {
    using RtlGetVersionFn = LONG(WINAPI*)(OSVERSIONINFOW*);
    TWindowsVersion result;
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    auto fn = ntdll ? reinterpret_cast<RtlGetVersionFn>(reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlGetVersion")))
                    : nullptr;
    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof(info);
    // With ntdll or the function missing, or a nonzero status, the version stays 0.0.0, so
    // IsWindowsVistaOrLater gives false.
    if (fn && fn(&info) == 0) {
        result.Major = info.dwMajorVersion;
        result.Minor = info.dwMinorVersion;
        result.Build = info.dwBuildNumber;
    }
    return result;
}

bool IsWindowsVistaOrLater() { return GetWindowsVersion().Major >= 6; }

bool IsUserAdmin() { return IsUserAnAdmin() != FALSE; }

}  // namespace kwz
