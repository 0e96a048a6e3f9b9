// Writes ZIP archives: Deflate or stored entries with UTF-8 names, DOS times
// and a central directory, with the Zip64 records where an archive outgrows
// the classic fields; readable by every common ZIP reader.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "lib/exceptions.h"
#include "lib/streams.h"

namespace kwz {

// An archive could not be written: a name the format cannot hold, a source
// that changed while it was read, or a failure of the compressor.
class EZipError : public Exception {
public:
    using Exception::Exception;
};

// The archive's own stream failed (a write on a full disk, a seek, a resize).
// The message is the stream's, SystemCode() the system's reason; after it the
// writer takes no more entries.
class EZipOutputError : public EStreamError {
public:
    using EStreamError::EStreamError;
};

class TZipWriter {
public:
    // Writes the archive on the stream (not owned; it must outlive the
    // writer) from its current position, the start of a new file. The stream
    // must be seekable: each entry's local header gets its sizes afterwards.
    // Entries are compressed on up to threads other threads (0: one per
    // processor) and written in the order they were added.
    explicit TZipWriter(TStream& output, unsigned threads = 0);
    ~TZipWriter();
    TZipWriter(const TZipWriter&) = delete;
    TZipWriter& operator=(const TZipWriter&) = delete;

    // Adds one entry: the whole remaining content of source. name uses "/"
    // between folders; dosTime is the entry's modification time in MS-DOS
    // form (date in the high word). The source is read to its end on the
    // calling thread before the call returns (it may be closed then); the
    // entry itself may be written later, at the latest by Close. An entry
    // whose first block Deflate hardly shrinks (media, archives) is stored.
    // A source that delivers fewer bytes than its size raises EReadError with
    // the source's code, and an invalid name EInvalidOperation or EZipError;
    // the archive then stays valid with the entries added before. A failure
    // of the output raises EZipOutputError, here or in a later call.
    void AddStream(const std::wstring& name, TStream& source, uint32_t dosTime);
    // Writes what is still pending, then the central directory and its end
    // records. Called by the destructor when not called before (which then
    // swallows errors); no entry can be added afterwards.
    void Close();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Whether the stream holds a ZIP archive written to its end: it ends with an
// end record (after its comment), with the Zip64 end record and locator before
// it where it has them, that directly follows a central directory whose first
// header is where the records say. An archive cut short (a write stopped
// part-way) has no such end. The stream's position is not kept.
bool IsCompleteZipArchive(TStream& archive);

// The MS-DOS form of a local time (date in the high word, seconds halved).
// Times before 1980 become 1980-01-01 00:00:00 and times after 2107 become
// 2107-12-31 23:59:58, the range the form can hold.
uint32_t DosDateTime(int year, int month, int day, int hour, int minute, int second);

}  // namespace kwz
