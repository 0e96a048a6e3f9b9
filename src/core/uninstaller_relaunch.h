// The uninstaller runs from a copy in a private temporary folder, so that the
// installation folder, "Uninstall.exe" and "Uninstall.dat" can be removed.
//
// The hand-over: the first process (started from the installation folder)
// copies the uninstaller and its data package into a new folder of its own in
// the temporary folder, starts the copy with "/PATH=<installation folder>
// /HANDOVER=<its process id> <its arguments>" and waits for it, dispatching
// sent messages, so that whoever started "Uninstall.exe" waits for the whole
// uninstallation. The copy takes the first process at start (only when that
// process is the uninstaller of the installation folder); a copy started any
// other way refuses to run. When its run is over it deletes what it can of
// what was left for it ("Uninstall.exe", "Uninstall.dat", the emptied
// folder), moves aside or schedules what it cannot, ends the first process
// with the run's exit code (3010 when something waits for the restart),
// waits (bounded) until that process has let go of its executable, and then
// deletes what was moved aside.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "lib/win/process.h"

// Copies source into folder (which ends with a backslash), overwriting, and
// schedules the copy for deletion at the next restart; returns the copy's
// path. A failed copy raises the system's error naming both paths.
std::wstring CopyToTemp(const std::wstring& source, const std::wstring& folder);

// The arguments of the uninstaller's copy: the installation folder first (the
// first occurrence of a switch wins), then the first process, then the
// original arguments.
std::wstring TempCopyArguments(const std::wstring& installFolder, DWORD firstProcessId, const std::wstring& args);

// Copies the uninstaller (exePath) and its ".dat" into a new private folder of
// the temporary folder, starts the copy there and waits for it. The copy ends
// this process with the run's exit code when it hands over; when the copy
// ends first instead, the result is ExitCode::Failure (logged). The copies
// and the folder are deleted at the next restart.
int RelaunchFromTemp(const std::wstring& exePath, const std::wstring& installFolder, const std::wstring& args);

// Whether folder (trailing backslash) is where the uninstaller's temporary
// copies run: the temporary folder itself or a private folder of the
// relaunch in it.
bool IsUninstallerCopyFolder(const std::wstring& folder);

// The copy's side of the hand-over.
class TUninstallerHandOver {
public:
    // The first process named by the "HANDOVER" switch, when it is running
    // "Uninstall.exe" of installFolder; null otherwise.
    static std::unique_ptr<TUninstallerHandOver> Take(const std::wstring& processId,
                                                      const std::wstring& installFolder);
    // The hand-over of this process: the one Take returned last, while it
    // lives; null when there is none (the copy was started by hand).
    static TUninstallerHandOver* Current();
    ~TUninstallerHandOver();
    TUninstallerHandOver(const TUninstallerHandOver&) = delete;
    TUninstallerHandOver& operator=(const TUninstallerHandOver&) = delete;

    // A file or (empty) folder to delete once the first process has ended;
    // folders after the files in them.
    void DeleteAfterRelease(const std::wstring& path);
    const std::vector<std::wstring>& PendingDeletions() const { return pending_; }

    // Hands the run's result over and cleans up: deletes what was left for it
    // that nobody holds; moves a file that the first process runs aside in its
    // folder (a running program can be renamed, not deleted) and schedules
    // one that cannot be moved for deletion where it stands. Then ends the
    // first process with the result, waits until it (and a held parent,
    // which ends by itself once its child has) has ended, at most timeoutMs,
    // and deletes what was moved aside, or schedules it. Returns the code
    // handed over: exitCode, or 3010 for a success when a file of the
    // clean-up waits for the restart.
    int Release(int exitCode, DWORD timeoutMs = 10000);

    // Whether the first process's parent is held too: started without rights,
    // the user's process that started the elevated one runs the same
    // uninstaller and holds its file until it ends.
    bool HoldsParent() const { return static_cast<bool>(parent_); }

private:
    TUninstallerHandOver(kwz::TKernelHandle process, kwz::TKernelHandle parent);
    kwz::TKernelHandle process_;
    kwz::TKernelHandle parent_;
    std::vector<std::wstring> pending_;
};
