// Ends the test process when a test does not finish in time: a deadlock
// would otherwise hold the whole test binary until its time limit.
#pragma once

#include <windows.h>

#include <cstdio>
#include <thread>

namespace testing_support {

class Watchdog {
public:
    explicit Watchdog(DWORD ms) : done_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
        thread_ = std::thread([this, ms] {
            if (WaitForSingleObject(done_, ms) == WAIT_TIMEOUT) {
                fprintf(stderr, "deadlock: the test did not finish within %lu ms\n", static_cast<unsigned long>(ms));
                fflush(stderr);
                TerminateProcess(GetCurrentProcess(), 3);
            }
        });
    }
    ~Watchdog() {
        SetEvent(done_);
        thread_.join();
        CloseHandle(done_);
    }

private:
    HANDLE done_;
    std::thread thread_;
};

}  // namespace testing_support
