// Byte streams. Contract: Read and Write may move fewer bytes than asked and
// return how many they moved; call them in a loop, or use ReadBuffer and
// WriteBuffer, which move exactly the count or raise EReadError/EWriteError.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "lib/unique_handle.h"

namespace kwz {

enum class SeekOrigin { Begin, Current, End };

class TStream {
public:
    virtual ~TStream() = default;
    TStream() = default;
    TStream(const TStream&) = delete;
    TStream& operator=(const TStream&) = delete;

    virtual size_t Read(void* buffer, size_t count) = 0;
    virtual size_t Write(const void* buffer, size_t count) = 0;
    // Returns the new position.
    virtual int64_t Seek(int64_t offset, SeekOrigin origin) = 0;
    virtual int64_t Size();
    virtual void SetSize(int64_t size) = 0;

    int64_t Position() { return Seek(0, SeekOrigin::Current); }
    void SetPosition(int64_t pos) { Seek(pos, SeekOrigin::Begin); }

    void ReadBuffer(void* buffer, size_t count);
    void WriteBuffer(const void* buffer, size_t count);
    // Copies count bytes from source (all of it from position 0 when count is
    // 0) through a buffer of bufferSize bytes; returns the bytes copied.
    int64_t CopyFrom(TStream& source, int64_t count, size_t bufferSize = 1 << 20);

    // The system's reason for the last Read or Write that moved nothing (the
    // system's error code on Windows, errno elsewhere); 0 when that was the
    // end of the data or the stream has no system under it. ReadBuffer and
    // WriteBuffer raise their errors with it.
    uint32_t ErrorCode() const { return errorCode_; }

protected:
    void SetErrorCode(uint32_t code) { errorCode_ = code; }

private:
    uint32_t errorCode_ = 0;
};

// A growable in-memory stream.
class TMemoryStream : public TStream {
public:
    TMemoryStream() = default;
    explicit TMemoryStream(std::vector<uint8_t> bytes) : data_(std::move(bytes)) {}

    size_t Read(void* buffer, size_t count) override;
    size_t Write(const void* buffer, size_t count) override;
    int64_t Seek(int64_t offset, SeekOrigin origin) override;
    int64_t Size() override { return static_cast<int64_t>(data_.size()); }
    void SetSize(int64_t size) override;

    void Clear();
    uint8_t* Memory() { return data_.data(); }
    const uint8_t* Memory() const { return data_.data(); }
    std::vector<uint8_t>& Bytes() { return data_; }
    const std::vector<uint8_t>& Bytes() const { return data_; }
    // Reserves capacity without changing the size.
    void Reserve(size_t capacity) { data_.reserve(capacity); }

private:
    std::vector<uint8_t> data_;
    size_t pos_ = 0;
};

// A read-only stream over memory owned by someone else (a resource, say).
class TReadOnlyMemoryStream : public TStream {
public:
    TReadOnlyMemoryStream(const void* data, size_t size)
        : data_(static_cast<const uint8_t*>(data)), size_(size) {}
    size_t Read(void* buffer, size_t count) override;
    size_t Write(const void*, size_t) override { return 0; }
    int64_t Seek(int64_t offset, SeekOrigin origin) override;
    int64_t Size() override { return static_cast<int64_t>(size_); }
    void SetSize(int64_t) override;

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

enum class FileMode {
    OpenRead,        // read only; others may read and write meanwhile
    OpenReadWrite,   // read and write an existing file; others may read
    Create,          // create or truncate, read and write; others may read
};

// The system's handle of an open file, closed with its owner: a HANDLE on
// Windows (never INVALID_HANDLE_VALUE: a file that does not open makes no
// stream), a file descriptor elsewhere.
#ifdef _WIN32
void CloseFileHandle(void* handle) noexcept;
using TFileStreamHandle = TUniqueHandle<TNullHandlePolicy<void*, &CloseFileHandle>>;
#else
void CloseFileHandle(int descriptor) noexcept;
using TFileStreamHandle = TUniqueHandle<TValueHandlePolicy<int, -1, &CloseFileHandle>>;
#endif

// A file on disk. The constructor raises EFOpenError (message names the file,
// the code says why) when the file cannot be opened or created; the errors of
// the other operations carry the system's code too.
class TFileStream : public TStream {
public:
    TFileStream(const std::wstring& fileName, FileMode mode);

    size_t Read(void* buffer, size_t count) override;
    size_t Write(const void* buffer, size_t count) override;
    int64_t Seek(int64_t offset, SeekOrigin origin) override;
    void SetSize(int64_t size) override;
    // Makes the system write what was written so far to the disk before it
    // returns, so that a power loss after it cannot lose it. Raises
    // EWriteError when the system reports a failure.
    void Flush();

    const std::wstring& FileName() const { return fileName_; }

private:
    std::wstring fileName_;
    TFileStreamHandle handle_;
};

// Converts a wide path to the narrow form the host file system takes
// (UTF-8 outside Windows).
std::string NativePath(const std::wstring& path);

}  // namespace kwz
