// Starts programs after the installation.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

class TInstallerSpawnService {
public:
    // The window of the waiting first process that launches programs in the
    // user's context; null when this process was not started elevated by it.
    static void Initialize(HWND window);
    // Starts (opens) the command line; the result is not reported.
    static void Launch(const std::wstring& commandLine);

    // Replaces Launch; tests observe launches through it.
    static std::function<void(const std::wstring&)> LaunchOverride;

private:
    static HWND window_;
};
