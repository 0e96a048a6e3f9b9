// Deleting files and folder trees of an installation. A file in use is moved
// out of the way into the temporary folder and deleted at the next restart of
// the system; the process remembers that a restart is needed. A file that
// cannot be replaced now is replaced at the next restart the same way.
#pragma once

#include <string>

// Deletes a file. A path that is not an existing file is ignored. The file's
// attributes are cleared and it is deleted; when that fails (a running
// program or a loaded library), it is moved to a new unique temporary name of
// prefix "delete" in the temporary folder and, once moved, scheduled for
// deletion at the next restart. Nothing is reported; the result is false
// only when the file stays where it was.
bool DeleteFileWithRestartFallback(const std::wstring& path);

// Deletes a file that nothing will put back at its place (an
// uninstallation): as DeleteFileWithRestartFallback, and when the file can
// be neither deleted nor moved (a program holds it without sharing its
// deletion, or the temporary folder lies on another volume), it is scheduled
// for deletion where it stands at the next restart; the process then needs a
// restart. The result is false only when the file stays and is not
// scheduled (logged as not deleted).
bool DeleteFileNowOrAtRestart(const std::wstring& path);

// Deletes a folder with everything in it: every file (as above), every
// subfolder the same way, stopping at the first failure; then the folder
// itself when empty. A linked folder (junction or symbolic link) is removed as
// a link, never entered. Nothing is reported; the result is whether the folder
// is gone. A protected folder (the root of a drive or share, a special folder
// of the shell or one that holds such a folder) is left whole: nothing in it
// is deleted and the result is false. With scheduleInPlace (an
// uninstallation, where nothing puts files back) a file that stays is
// scheduled where it stands, as DeleteFileNowOrAtRestart does, and the walk
// goes on; a folder left holding only what is scheduled is scheduled for
// removal after it (the result is then false: the folder is still there).
bool DeleteFolderTree(const std::wstring& folder, bool scheduleInPlace = false);

// Schedules a folder for removal at the next restart, after what is
// scheduled in it already, when everything it still holds is scheduled for
// deletion (true also when it is scheduled already); false otherwise. Asks
// for no restart of its own: what it holds did.
bool RemoveFolderAfterScheduledContent(const std::wstring& folder);

// Schedules an existing file that can be neither deleted nor moved now (a
// program holds it without sharing its deletion) for deletion in place at
// the next restart; the process then needs a restart. False when the system
// refuses the schedule or the file does not exist.
bool DeleteFileAtRestart(const std::wstring& path);

// Whether a file of this process was scheduled for deletion at the next
// restart. Safe to read from any thread.
bool RestartRequired();
// Forgets earlier schedules (for tests).
void ResetRestartRequired();

// Schedules newFile to be moved over target at the next restart, replacing
// it (for a file in use that can neither be replaced nor renamed now); the
// process then needs a restart. False when the system refuses the schedule.
bool ReplaceFileAtRestart(const std::wstring& newFile, const std::wstring& target);
