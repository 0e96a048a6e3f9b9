// A file written under a temporary name in its target's folder and moved over
// the target only once it is complete, so that a failed write (a full disk)
// never leaves a truncated target behind and the previous file stays intact.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "lib/streams.h"

namespace kwz {

class TReplacingFileStream : public TStream {
public:
    // Creates a new, uniquely named temporary file in the target's folder.
    // Raises EFOpenError naming the target when that is not possible.
    explicit TReplacingFileStream(const std::wstring& target);
    // Removes the temporary file unless it was moved or kept.
    ~TReplacingFileStream() override;

    size_t Read(void* buffer, size_t count) override;
    // Fails (moves nothing) when the test seam below says so.
    size_t Write(const void* buffer, size_t count) override;
    int64_t Seek(int64_t offset, SeekOrigin origin) override;
    void SetSize(int64_t size) override;

    const std::wstring& TargetName() const { return target_; }
    const std::wstring& TempName() const { return temp_; }

    // Writes the temporary file's content through to the disk (see
    // TFileStream::Flush), for files whose loss would strand an installation;
    // call it before TryReplace or Commit. Raises EWriteError.
    void Flush();
    // Closes the temporary file and moves it over the target, replacing an
    // existing file; false when the target cannot be replaced (a file in use),
    // the temporary file then stays for another attempt.
    bool TryReplace();
    // TryReplace, raising EFOpenError ("Cannot create file") when it fails.
    void Commit();
    // Closes the temporary file and leaves it on disk for a later move by
    // someone else (a replacement at the next restart).
    void Keep();

    // Whether a file name (without folder) has the form of the temporary
    // files these streams make ("~ypXXXX.tmp", X a hexadecimal digit): such a
    // file outside a running write is the remainder of an interrupted one.
    static bool IsTempName(const std::wstring& fileName);

    // Test seam: the write that follows this many successful writes to any
    // replacing stream fails as on a full disk; a negative count (the
    // default) disables it.
    static void FailWriteAfter(int writes);

private:
    void Close();

    std::wstring target_;
    std::wstring temp_;
    std::unique_ptr<TFileStream> file_;
    bool done_ = false;
    static std::atomic<int> writesBeforeFailure_;
};

}  // namespace kwz
