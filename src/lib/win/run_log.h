// The log of a run: a UTF-8 text file that an administrator asked for with a
// switch. Every thread of the process writes to the one log; several
// processes of one run (a relaunched copy) append to the same file.
#pragma once

#include <string>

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
// Closes the log; later lines go nowhere.
void CloseRunLog();
bool RunLogIsOpen();
// The full path of the open log; empty when none is open.
std::wstring RunLogPath();

// Appends one line, with the time and the process id in front, when a log is
// open; does nothing otherwise. Safe to call from any thread; a line is
// written whole (several processes appending do not tear it). A failed write
// is dropped: a log never stops the run it describes.
void LogLine(const std::wstring& text);

}  // namespace kwz
