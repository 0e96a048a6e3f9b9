// Starts the program under test and collects its exit code.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace testing_support {

class TestProcess {
public:
    // Starts "exe" args; raises std::runtime_error when it cannot start.
    TestProcess(const std::wstring& exe, const std::wstring& args);
    ~TestProcess();
    TestProcess(const TestProcess&) = delete;
    TestProcess& operator=(const TestProcess&) = delete;

    DWORD Pid() const { return info_.dwProcessId; }
    // Waits for the end; returns the exit code, or -1 after a timeout (the
    // process is then terminated).
    long WaitExitCode(DWORD timeoutMs);
    // Whether the process has ended, without waiting; code receives its exit code.
    bool HasEnded(long& code);

private:
    PROCESS_INFORMATION info_{};
};

struct MessageBoxInfo;

// Runs a program to its end, answering each message box it shows with the
// button that onBox returns and taking its wizard through to Finish (see
// StepWizard); boxes receives every box seen and the errors that the finish
// page lists. Returns the exit
// code, or -1 when the program did not end within timeoutMs.
long RunAnsweringBoxes(const std::wstring& exe, const std::wstring& args,
                       const std::function<int(const MessageBoxInfo&)>& onBox, std::vector<MessageBoxInfo>* boxes,
                       DWORD timeoutMs = 120000);

// The folder of this test binary, with a trailing backslash.
std::wstring ThisExeFolder();

}  // namespace testing_support
