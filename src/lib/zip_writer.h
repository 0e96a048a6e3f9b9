// Writes ZIP archives: Deflate entries with UTF-8 names, DOS times and a
// central directory, readable by every common ZIP reader.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "lib/exceptions.h"
#include "lib/streams.h"

namespace kwz {

// An archive could not be written within the format's limits (an entry or
// the archive reaching 4 GiB, more than 65535 entries, a name too long).
class EZipError : public Exception {
public:
    using Exception::Exception;
};

class TZipWriter {
public:
    // Writes the archive on the stream (not owned; it must outlive the
    // writer) from its current position, the start of a new file. The stream
    // must be seekable: each entry's local header gets its sizes afterwards.
    explicit TZipWriter(TStream& output);
    ~TZipWriter();
    TZipWriter(const TZipWriter&) = delete;
    TZipWriter& operator=(const TZipWriter&) = delete;

    // Adds one entry: the whole remaining content of source, compressed with
    // Deflate. name uses "/" between folders; dosTime is the entry's
    // modification time in MS-DOS form (date in the high word).
    // Raises EZipError when the entry would not fit the format's limits; on
    // any failure the output is cut back to where the entry began, so the
    // archive stays valid with the entries added before.
    void AddStream(const std::wstring& name, TStream& source, uint32_t dosTime);
    // Writes the central directory and its end record. Called by the
    // destructor when not called before; no entry can be added afterwards.
    void Close();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Whether the stream holds a ZIP archive written to its end: it ends with an
// end record (after its comment) that directly follows a central directory
// whose first header is where the record says. An archive cut short (a write
// stopped part-way) has no such end. The stream's position is not kept.
bool IsCompleteZipArchive(TStream& archive);

// The MS-DOS form of a local time (date in the high word, seconds halved).
// Times before 1980 become 1980-01-01 00:00:00 and times after 2107 become
// 2107-12-31 23:59:58, the range the form can hold.
uint32_t DosDateTime(int year, int month, int day, int hour, int minute, int second);

}  // namespace kwz
