// Writes ZIP archives: Deflate entries with UTF-8 names, DOS times and a
// central directory, readable by every common ZIP reader.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "lib/streams.h"

namespace kwz {

class TZipWriter {
public:
    // Creates the archive anew on the stream (not owned; it must outlive the writer).
    explicit TZipWriter(TStream& output);
    ~TZipWriter();
    TZipWriter(const TZipWriter&) = delete;
    TZipWriter& operator=(const TZipWriter&) = delete;

    // Adds one entry: the whole remaining content of source, compressed with
    // Deflate. name uses "/" between folders; dosTime is the entry's
    // modification time in MS-DOS form (date in the high word).
    void AddStream(const std::wstring& name, TStream& source, uint32_t dosTime);
    // Writes the central directory and its end record. Called by the
    // destructor when not called before; no entry can be added afterwards.
    void Close();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace kwz
