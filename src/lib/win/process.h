// Processes: starting programs through the shell, waiting for them, and
// facts about running processes.
#pragma once

#include <windows.h>
#include <shellapi.h>

#include <string>

#include "lib/win/handles.h"

namespace kwz {

// What the shell is asked to start.
struct TShellStart {
    std::wstring Verb;
    std::wstring File;
    std::wstring Parameters;
    std::wstring Directory;
    int Show = SW_SHOWNORMAL;
    ULONG Mask = 0;  // SEE_MASK_NOCLOSEPROCESS is always added
};

// Starts the program through the shell and returns its process handle (null
// when the shell started no new process). On failure returns null and the
// system's error code in error.
TKernelHandle ShellStartProcess(const TShellStart& start, DWORD& error);

// Waits for the process to end while dispatching messages sent to this
// thread's windows; returns its exit code.
DWORD WaitForExitCode(HANDLE process);

// The full path of the process's executable (the handle opened with at least
// PROCESS_QUERY_LIMITED_INFORMATION); empty when it cannot be read.
std::wstring ProcessImagePath(HANDLE process);

// The id of the process that started the process with this id; 0 when the
// process is not found.
DWORD ParentProcessId(DWORD processId);

// Whether process a began before process b (both opened with at least
// PROCESS_QUERY_LIMITED_INFORMATION); false when either cannot be asked.
bool StartedBefore(HANDLE a, HANDLE b);

// Sign-extends the low 32 bits of a window handle, the form in which window
// handles travel between processes, as a decimal number.
std::wstring WindowHandleText(HWND window);

}  // namespace kwz
