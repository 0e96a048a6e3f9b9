/*
 * Starts a command line with CreateProcessW and waits for the new process in two bounded stages,
 * first until it is idle and then until it ends. Each outcome is written to the run log.
 */
#include "lib/win/process_start.h"

#include <string>

#include "lib/win/handles.h"
#include "lib/win/run_log.h"

namespace kwz {

bool RunAndWait(const std::wstring& commandLine, const TProcessWait& wait) {
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOW;
    PROCESS_INFORMATION info{};
    // The copy gives CreateProcessW the writable buffer it requires, and keeps the caller's text
    // intact for the log lines.
    std::wstring line = commandLine;  // CreateProcessW may write into it
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &info)) {
        const DWORD error = GetLastError();
        LogLine(L"Not started (system error " + std::to_wstring(error) + L"): " + commandLine);
        return false;
    }
    // Both handles are owned at once, so they close on every return below; the thread handle is
    // kept only to be closed.
    const TKernelHandle process(info.hProcess);
    const TKernelHandle thread(info.hThread);
    LogLine(L"Started: " + commandLine);
    // Only WAIT_TIMEOUT stops the wait; a failure here, as for a process with no input queue, goes
    // on to the wait for its end.
    if (WaitForInputIdle(process.Get(), wait.IdleMs) == WAIT_TIMEOUT) {
        LogLine(L"Still running, not idle within " + std::to_wstring(wait.IdleMs) + L" ms; no longer waited for: " +
                commandLine);
        return true;
    }
    DWORD code = 0;
    // The exit code is logged only when the process has ended and its code can be read; otherwise
    // it is reported as still running.
    if (WaitForSingleObject(process.Get(), wait.EndMs) == WAIT_OBJECT_0 && GetExitCodeProcess(process.Get(), &code))
        LogLine(L"Ended with exit code " + std::to_wstring(code) + L": " + commandLine);
    else
        LogLine(L"Still running after " + std::to_wstring(wait.EndMs) + L" ms; no longer waited for: " + commandLine);
    // True once the process has started, whatever it did afterwards.
    return true;
}

}  // namespace kwz
