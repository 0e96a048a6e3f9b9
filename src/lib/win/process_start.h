// Starting a program directly (no shell, no new elevation) and waiting for
// it within bounds.
#pragma once

#include <windows.h>

#include <string>

namespace kwz {

struct TProcessWait {
    DWORD IdleMs = 5000;   // for the new process to become idle for input
    DWORD EndMs = 60000;   // then for it to end
};

// Creates the process of the command line with its window shown (SW_SHOW)
// and inheriting handles. When it does not become idle for input within
// wait.IdleMs it runs on unwatched; otherwise (idle, or it has no input
// queue) the call waits up to wait.EndMs for its end. False when the process
// could not be created.
bool RunAndWait(const std::wstring& commandLine, const TProcessWait& wait = {});

}  // namespace kwz
