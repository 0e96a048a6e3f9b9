// The log of a run: a UTF-8 text file that an administrator asked for with a
// switch. Every thread of the process writes to the one log; several
// processes of one run (a relaunched copy) append to the same file.
#pragma once

#include <string>
#include <vector>

#include "lib/exceptions.h"

namespace kwz {

// The log file could not be opened; the message says which file and why.
class ELogFileError : public Exception {
public:
    using Exception::Exception;
};

enum class TRunLogStart {
    Fresh,   // an existing file is emptied first
    Append,  // lines go after what is there (a relaunched process of the run)
};

// Opens path as the process's log, replacing a log opened before. The file
// must be (or become) a plain file: a folder, a device, a link or anything
// else that is not a file on a disk is refused with ELogFileError, as is a
// file that cannot be created or opened.
void OpenRunLog(const std::wstring& path, TRunLogStart start);
// Names the log without writing to it yet: lines go into memory until
// StartRunLog. A name that cannot be a log is refused with ELogFileError as
// far as that shows without writing (none named, a device, a link in its
// folders, an existing folder, link or second name of a file, a folder that
// does not exist); the file is neither created nor changed.
void PrepareRunLog(const std::wstring& path);
// Whether a log is named but not started.
bool RunLogIsPending();
// Starts the named log: empties the file (creating it) and writes the lines
// kept so far, then later lines go straight to it. Refuses with ELogFileError,
// dropping the kept lines, what OpenRunLog refuses and a file that is one of
// ownFiles (the same file, however named; for files that do not exist yet,
// the same full name ignoring case).
void StartRunLog(const std::vector<std::wstring>& ownFiles);
// Closes the log, or forgets a named one with its kept lines; later lines go
// nowhere.
void CloseRunLog();
bool RunLogIsOpen();
// The full path of the open or named log; empty when there is none.
std::wstring RunLogPath();

// Appends one line, with the time and the process id in front, when a log is
// open (or keeps it while the log is named but not started); does nothing
// otherwise. Safe to call from any thread; a line is
// written whole (several processes appending do not tear it). A failed write
// is dropped: a log never stops the run it describes.
void LogLine(const std::wstring& text);

}  // namespace kwz
