// Starts programs in the user's context. An elevated copy sends each launch
// request to a window of the waiting, non-elevated first process, which opens
// the program with the user's rights; a process without such a window asks
// the shell ("explorer.exe") to open it in the user's session.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

class TInstallerSpawnService {
public:
    // With a window (from "SKIPUAC"): launch requests go to it. With null:
    // this process creates its own hidden message-only window that carries
    // out the requests sent to it. A second call raises "SpawnService is
    // already initialized".
    static void Initialize(HWND window);
    // Launches the command line in the user's context; the result is not
    // reported. A window from the command line that is no longer a spawn
    // window (its process ended, or it never was one) is passed over: the
    // shell launches instead. A spawn window that does not take the request
    // within RequestTimeoutMs raises EInstallerGeneralError naming the
    // command line.
    static void Spawn(const std::wstring& commandLine);
    // Destroys the service's own window (a window received from another
    // process is left alone) and forgets it; runs at process shutdown.
    static void Finalize();

    static HWND Window();
    static bool OwnsWindow();
    // The registered message "SpawnToken": the tag of launch requests.
    static UINT Token();

    // How long a launch request may wait for the spawn window's process; the
    // process carries the launch out before it answers. Tests shorten it.
    static unsigned RequestTimeoutMs;

    // Replaces Spawn; tests observe launches through it.
    static std::function<void(const std::wstring&)> LaunchOverride;
    // Replaces the shell's "open" (file, parameters); tests observe what
    // reaches the shell through it.
    static std::function<void(const std::wstring& file, const std::wstring& parameters)> ShellOpenOverride;

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
};
