// The elevated relaunch: a process without administrator rights starts a copy
// of itself elevated, passes it its spawn window and waits for it.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "lib/win/process.h"

// The arguments of the elevated copy: "/SKIPUAC=<window> <args>", the window
// as a sign-extended 32-bit decimal number.
std::wstring ElevatedArguments(HWND spawnWindow, const std::wstring& args);

// Creates this process's spawn window, starts the running executable with the
// "runas" verb and waits for it, dispatching sent messages (the copy's launch
// requests). Returns the copy's exit code, or 1602 (cancelled) when the user
// refused the elevation prompt. Other failures raise the system's error.
// The shell start is passed in so that every path can be exercised.
using TShellStarter = std::function<kwz::TKernelHandle(const kwz::TShellStart& start, DWORD& error)>;
int RelaunchElevated(const std::wstring& args, const TShellStarter& starter = kwz::ShellStartProcess);
