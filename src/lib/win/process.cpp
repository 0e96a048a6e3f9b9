/*
 * Thin wrappers over shell, process and toolhelp calls. They start programs, wait for them, and
 * read facts about processes, reporting a failure by a neutral value (null, 0, -1, empty or false)
 * rather than by an exception.
 */
#include "lib/win/process.h"

#include <shellapi.h>
#include <tlhelp32.h>

#include <cstdint>

#include "lib/win/thread.h"

namespace kwz {

TKernelHandle ShellStartProcess(const TShellStart& start, DWORD& error) {
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof(info);
    // The flag is forced so that hProcess is filled in and the caller gets a handle to own.
    info.fMask = start.Mask | SEE_MASK_NOCLOSEPROCESS;
    info.lpVerb = start.Verb.empty() ? nullptr : start.Verb.c_str();
    info.lpFile = start.File.c_str();
    info.lpParameters = start.Parameters.empty() ? nullptr : start.Parameters.c_str();
    info.lpDirectory = start.Directory.empty() ? nullptr : start.Directory.c_str();
    info.nShow = start.Show;
    error = ERROR_SUCCESS;
    if (!ShellExecuteExW(&info)) {
        error = GetLastError();
        // A failure with no last error still reports a nonzero code, so callers can test error
        // alone.
        if (error == ERROR_SUCCESS) error = ERROR_GEN_FAILURE;
        return TKernelHandle();
    }
    // hProcess can be null when the shell started no new process, and error then stays
    // ERROR_SUCCESS.
    return TKernelHandle(info.hProcess);
}

DWORD WaitForExitCode(HANDLE process) {
    WaitPumpingSentMessages(process);
    DWORD code = 0;
    // When the exit code cannot be read, 0xFFFFFFFF is returned.
    if (!GetExitCodeProcess(process, &code)) return static_cast<DWORD>(-1);
    return code;
}

std::wstring ProcessImagePath(HANDLE process) {
    // 32768 characters covers the longest extended-length path; size goes in as the capacity and
    // comes back as the length without the terminator.
    std::wstring path(32768, L'\0');
    DWORD size = static_cast<DWORD>(path.size());
    if (!QueryFullProcessImageNameW(process, 0, path.data(), &size)) return std::wstring();
    path.resize(size);
    return path;
}

DWORD ParentProcessId(DWORD processId) {
    const TFileHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot) return 0;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32FirstW(snapshot.Get(), &entry); more; more = Process32NextW(snapshot.Get(), &entry))
        if (entry.th32ProcessID == processId) return entry.th32ParentProcessID;
    return 0;
}

bool StartedBefore(HANDLE a, HANDLE b) {
    FILETIME createdA{}, createdB{}, unused1{}, unused2{}, unused3{};
    if (!GetProcessTimes(a, &createdA, &unused1, &unused2, &unused3)) return false;
    if (!GetProcessTimes(b, &createdB, &unused1, &unused2, &unused3)) return false;
    // Equal creation times give false.
    return CompareFileTime(&createdA, &createdB) < 0;
}

std::wstring WindowHandleText(HWND window) {
    // On 64-bit, the handle 0xFFFF1234 becomes the int32 -60876, so the text is "-60876".
    return std::to_wstring(static_cast<int32_t>(reinterpret_cast<intptr_t>(window)));
}

}  // namespace kwz
