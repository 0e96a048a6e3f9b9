#include "process_runner.h"

#include <stdexcept>
#include <string>

#include "message_box_driver.h"
#include "wizard_driver.h"

namespace testing_support {

TestProcess::TestProcess(const std::wstring& exe, const std::wstring& args) {
    std::wstring line = L"\"" + exe + L"\"";
    if (!args.empty()) line += L" " + args;
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    // Under Wine a start was once refused right after another process had
    // replaced the program's file (not reproduced since): a few tries a
    // moment apart tell that from a program that cannot start at all, and
    // the message carries the system's error code.
    DWORD error = ERROR_SUCCESS;
    for (int attempt = 0; attempt < 4; ++attempt) {
        if (attempt > 0) Sleep(500);
        if (CreateProcessW(exe.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &info_)) {
            error = ERROR_SUCCESS;
            break;
        }
        error = GetLastError();
    }
    if (error != ERROR_SUCCESS)
        throw std::runtime_error("cannot start the program under test (system error " + std::to_string(error) + ")");
    // Wine starts a host program without giving a process handle, and what
    // it leaves in the thread's place is no handle of this process's own:
    // it must not be closed.
    if (!info_.hProcess) info_.hThread = nullptr;
}

TestProcess::~TestProcess() {
    if (info_.hProcess) {
        if (WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(info_.hProcess, 999);
        CloseHandle(info_.hProcess);
    }
    if (info_.hThread) CloseHandle(info_.hThread);
}

long TestProcess::WaitExitCode(DWORD timeoutMs) {
    if (WaitForSingleObject(info_.hProcess, timeoutMs) != WAIT_OBJECT_0) {
        TerminateProcess(info_.hProcess, 999);
        WaitForSingleObject(info_.hProcess, 5000);
        return -1;
    }
    DWORD code = 0;
    GetExitCodeProcess(info_.hProcess, &code);
    return static_cast<long>(code);
}

bool TestProcess::HasEnded(long& code) {
    if (WaitForSingleObject(info_.hProcess, 0) != WAIT_OBJECT_0) return false;
    DWORD exitCode = 0;
    GetExitCodeProcess(info_.hProcess, &exitCode);
    code = static_cast<long>(exitCode);
    return true;
}

long RunAnsweringBoxes(const std::wstring& exe, const std::wstring& args,
                       const std::function<int(const MessageBoxInfo&)>& onBox, std::vector<MessageBoxInfo>* boxes,
                       DWORD timeoutMs) {
    TestProcess program(exe, args);
    DWORD start = GetTickCount();
    for (;;) {
        long code = 0;
        if (program.HasEnded(code)) return code;
        if (GetTickCount() - start > timeoutMs) return program.WaitExitCode(0);
        if (auto box = WaitForMessageBox(program.Pid(), 100)) {
            if (boxes) boxes->push_back(*box);
            PressButton(*box, onBox(*box));
            // Wait for the box to go before looking for the next one.
            for (int i = 0; i < 50 && IsWindow(box->Window); ++i) Sleep(100);
        } else if (HWND wizard = WaitForWizard(program.Pid(), 0)) {
            // The wizard goes on as a user takes it; the errors its finish page
            // lists count as a box shown.
            auto errors = StepWizard(wizard);
            if (errors && boxes) boxes->push_back(*errors);
            Sleep(300);
        }
    }
}

std::wstring ThisExeFolder() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder = path;
    return folder.substr(0, folder.find_last_of(L'\\') + 1);
}

}  // namespace testing_support
