// The program's entry sequence, with the system facts it depends on passed in
// so that every path can be exercised.
#pragma once

#include <functional>
#include <string>

struct TEntryEnvironment {
    std::function<bool()> IsVistaOrLater;
    std::function<bool()> IsUserAdmin;
    // Starts the elevated copy and waits for it; returns its exit code.
    std::function<int(const std::wstring& args)> RelaunchElevated;
    // Copies the uninstaller to the temporary folder and starts the copy there.
    std::function<void(const std::wstring& args, const std::wstring& destPath)> RelaunchUninstaller;
    // The folder of the running executable, with a trailing backslash.
    std::function<std::wstring()> ExecutableFolder;
    // Shows an error in the "Setup" box.
    std::function<void(const std::wstring& text)> ShowError;
    // Runs the wizard until its window closes; returns true when the user
    // cancelled the run.
    std::function<bool()> RunMainForm;

    // The environment of a real start.
    static TEntryEnvironment System();
};

// Runs the program for the given arguments; returns the process exit code.
int RunSetup(const std::wstring& args, const TEntryEnvironment& env);
