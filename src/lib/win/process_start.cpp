#include "lib/win/process_start.h"

#include "lib/win/kernel_handle.h"

namespace kwz {

bool RunAndWait(const std::wstring& commandLine, const TProcessWait& wait) {
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOW;
    PROCESS_INFORMATION info{};
    std::wstring line = commandLine;  // CreateProcessW may write into it
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &info))
        return false;
    const TKernelHandle process(info.hProcess);
    const TKernelHandle thread(info.hThread);
    if (WaitForInputIdle(process.Get(), wait.IdleMs) == WAIT_TIMEOUT) return true;
    WaitForSingleObject(process.Get(), wait.EndMs);
    return true;
}

}  // namespace kwz
