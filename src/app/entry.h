// The program's entry sequence, with the system facts it depends on passed in
// so that every path can be exercised.
#pragma once

#include <functional>
#include <string>

#include "lib/local_text.h"

class TInstaller;

struct TEntryEnvironment {
    std::function<bool()> IsVistaOrLater;
    std::function<bool()> IsUserAdmin;
    // Starts the elevated copy and waits for it; returns its exit code.
    std::function<int(const std::wstring& args)> RelaunchElevated;
    // Copies the uninstaller to a private temporary folder, starts the copy
    // there and waits for it; returns its exit code.
    std::function<int(const std::wstring& args, const std::wstring& installFolder)> RelaunchUninstaller;
    // The uninstaller's copy takes the first process of its relaunch, named
    // by process id, for the rest of the run (it ends that process with the
    // run's result); false when the id names no uninstaller of installFolder.
    std::function<bool(const std::wstring& processId, const std::wstring& installFolder)> TakeHandOver;
    // Refuses (raises) to uninstall DestPath when it is not the installation
    // the uninstaller's data package was written for; none: not checked.
    std::function<void(TInstaller& installer)> CheckUninstallFolder;
    // The folder of the running executable, with a trailing backslash.
    std::function<std::wstring()> ExecutableFolder;
    // The file name of the running executable (decides, before the packages
    // are open, whether this is the uninstaller).
    std::function<std::wstring()> ExecutableName;
    // Shows an error in the "Setup" box.
    std::function<void(const std::wstring& text)> ShowError;
    // Shows a text that is no error (the list of switches) in the "Setup" box.
    std::function<void(const std::wstring& text)> ShowInformation;
    // Reports an error of a silent run, which shows no window.
    std::function<void(const std::wstring& text)> ReportSilentError;
    // Runs the wizard until its window closes; returns true when the user
    // cancelled the run.
    std::function<bool()> RunMainForm;
    // The texts of the messages of a run that has no installer yet (its log
    // refused, no administrator rights, stray text): the language the setup
    // package preselects. None: those messages are English.
    kwz::TTextLookup EarlyTexts;

    // The environment of a real start.
    static TEntryEnvironment System();
};

// Runs the program for the given arguments; returns the process exit code.
// Only one process per product does the work at a time: a second one ends
// with an error instead of racing the first.
int RunSetup(const std::wstring& args, const TEntryEnvironment& env);

// Ends what a run leaves for the rest of the process (the installer, the run
// lock, the special-folder listing's thread) while everything they use still
// exists: called once by the program before it returns, rather than leaving
// them to the destruction of static objects, whose order is not theirs.
void EndRun();

// Whether a run with these arguments is silent, decided from the arguments
// alone (before the packages are open): SILENT counts only together with
// AUTO, and an automatic update (UPDATE) is always shown, except in the
// uninstaller, which does not read UPDATE.
bool SilentBySwitches(const std::wstring& args, bool uninstaller);

// The list of switches that /? and /HELP show.
std::wstring HelpText(bool uninstaller);

// The name of the mutex held by the process that does the work for the
// product of that name; the same in every session.
std::wstring RunLockName(const std::wstring& productName);

// The message of a second process that finds the lock held.
std::wstring AlreadyRunningMessage(const std::wstring& productName);
