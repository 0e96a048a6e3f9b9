/*
 * TStream's base methods are built on the virtual Read, Write, Seek and SetSize. ReadBuffer and
 * WriteBuffer loop over partial transfers and raise on a zero-byte one, and CopyFrom chains the
 * two. TMemoryStream grows a vector, and TReadOnlyMemoryStream reads a fixed buffer. TFileStream
 * maps the calls onto a Windows handle or a POSIX descriptor, storing the system error of each
 * read and write through SetErrorCode.
 */
#include "streams.h"

#include <algorithm>
#include <cstring>

#include "exceptions.h"
#include "long_paths.h"
#include "strings.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace kwz {

int64_t TStream::Size() {
    // Works through Seek alone, so any stream that can seek gets a size, and the position is
    // restored afterwards.
    int64_t pos = Seek(0, SeekOrigin::Current);
    int64_t end = Seek(0, SeekOrigin::End);
    Seek(pos, SeekOrigin::Begin);
    return end;
}

void TStream::ReadBuffer(void* buffer, size_t count) {
    auto* p = static_cast<uint8_t*>(buffer);
    while (count > 0) {
        size_t n = Read(p, count);
        // A zero-byte read counts as a failure even at the end of data. Asking for more than
        // remains therefore always throws, carrying the code the last Read stored.
        if (n == 0) throw EReadError(ErrorCode());
        p += n;
        count -= n;
    }
}

void TStream::WriteBuffer(const void* buffer, size_t count) {
    const auto* p = static_cast<const uint8_t*>(buffer);
    while (count > 0) {
        size_t n = Write(p, count);
        if (n == 0) throw EWriteError(ErrorCode());
        p += n;
        count -= n;
    }
}

int64_t TStream::CopyFrom(TStream& source, int64_t count, size_t bufferSize) {
    // A count of zero means the whole source from its start, so the source is rewound and its Size
    // taken.
    if (count == 0) {
        source.SetPosition(0);
        count = source.Size();
    }
    // The buffer holds one chunk at most; the extra byte keeps it non-empty for an empty source.
    std::vector<uint8_t> buffer(static_cast<size_t>(std::min<int64_t>(count, bufferSize)) + 1);
    int64_t left = count;
    while (left > 0) {
        size_t n = static_cast<size_t>(std::min<int64_t>(left, static_cast<int64_t>(bufferSize)));
        // Each chunk is read in full before it is written. A short source raises EReadError
        // partway, and the chunks already copied stay written.
        source.ReadBuffer(buffer.data(), n);
        WriteBuffer(buffer.data(), n);
        left -= static_cast<int64_t>(n);
    }
    return count;
}

// --- TMemoryStream ---

size_t TMemoryStream::Read(void* buffer, size_t count) {
    if (pos_ >= data_.size()) return 0;
    size_t n = std::min(count, data_.size() - pos_);
    std::memcpy(buffer, data_.data() + pos_, n);
    pos_ += n;
    return n;
}

size_t TMemoryStream::Write(const void* buffer, size_t count) {
    if (count == 0) return 0;
    // Writing past the end grows the vector. A gap left by an earlier seek beyond the end is
    // filled with zeros by resize.
    if (pos_ + count > data_.size()) data_.resize(pos_ + count);
    std::memcpy(data_.data() + pos_, buffer, count);
    pos_ += count;
    return count;
}

static int64_t ResolveSeek(int64_t offset, SeekOrigin origin, int64_t pos, int64_t size) {
    int64_t base = origin == SeekOrigin::Begin ? 0 : origin == SeekOrigin::Current ? pos : size;
    int64_t target = base + offset;
    // Only a negative target is refused. Seeking past the end is allowed, and reads there return
    // 0.
    if (target < 0) throw EReadError();
    return target;
}

int64_t TMemoryStream::Seek(int64_t offset, SeekOrigin origin) {
    pos_ = static_cast<size_t>(ResolveSeek(offset, origin, static_cast<int64_t>(pos_), Size()));
    return static_cast<int64_t>(pos_);
}

void TMemoryStream::SetSize(int64_t size) {
    // Growing fills with zero bytes; shrinking pulls the position back to the new end.
    data_.resize(static_cast<size_t>(size));
    if (pos_ > data_.size()) pos_ = data_.size();
}

void TMemoryStream::Clear() {
    data_.clear();
    pos_ = 0;
}

// --- TReadOnlyMemoryStream ---

size_t TReadOnlyMemoryStream::Read(void* buffer, size_t count) {
    if (pos_ >= size_) return 0;
    size_t n = std::min(count, size_ - pos_);
    std::memcpy(buffer, data_ + pos_, n);
    pos_ += n;
    return n;
}

int64_t TReadOnlyMemoryStream::Seek(int64_t offset, SeekOrigin origin) {
    pos_ = static_cast<size_t>(ResolveSeek(offset, origin, static_cast<int64_t>(pos_), Size()));
    return static_cast<int64_t>(pos_);
}

void TReadOnlyMemoryStream::SetSize(int64_t) { throw EWriteError(); }

// --- TFileStream ---

std::string NativePath(const std::wstring& path) { return WideToUtf8(path); }

#ifdef _WIN32

void CloseFileHandle(void* handle) noexcept { CloseHandle(handle); }

TFileStream::TFileStream(const std::wstring& fileName, FileMode mode) : fileName_(fileName) {
    DWORD access = GENERIC_READ;
    DWORD share = FILE_SHARE_READ;
    DWORD disposition = OPEN_EXISTING;
    switch (mode) {
        case FileMode::OpenRead:
            // A read-only open lets others read, write and delete the file meanwhile, while a
            // writable open shares reading only.
            share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
            break;
        case FileMode::OpenReadWrite:
            access |= GENERIC_WRITE;
            break;
        case FileMode::Create:
            access |= GENERIC_WRITE;
            disposition = CREATE_ALWAYS;
            break;
    }
    // FileSystemPath supplies the long-path form for the call, while the error message keeps the
    // name as given.
    HANDLE h = CreateFileW(FileSystemPath(fileName).c_str(), access, share, nullptr, disposition,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        throw EFOpenError((mode == FileMode::Create ? L"Cannot create file \"" : L"Cannot open file \"") +
                              fileName + L"\"",
                          GetLastError());
    handle_.Reset(h);
}

size_t TFileStream::Read(void* buffer, size_t count) {
    DWORD got = 0;
    // Counts are capped at 0x40000000 bytes so they fit a DWORD; ReadBuffer and WriteBuffer loop
    // for the rest.
    DWORD want = static_cast<DWORD>(std::min<size_t>(count, 0x40000000));
    const bool ok = ReadFile(handle_.Get(), buffer, want, &got, nullptr);
    SetErrorCode(ok ? 0 : GetLastError());
    return ok ? got : 0;
}

size_t TFileStream::Write(const void* buffer, size_t count) {
    DWORD put = 0;
    DWORD want = static_cast<DWORD>(std::min<size_t>(count, 0x40000000));
    const bool ok = WriteFile(handle_.Get(), buffer, want, &put, nullptr);
    SetErrorCode(ok ? 0 : GetLastError());
    return ok ? put : 0;
}

int64_t TFileStream::Seek(int64_t offset, SeekOrigin origin) {
    LARGE_INTEGER dist;
    dist.QuadPart = offset;
    LARGE_INTEGER result{};
    DWORD method = origin == SeekOrigin::Begin ? FILE_BEGIN : origin == SeekOrigin::Current ? FILE_CURRENT : FILE_END;
    if (!SetFilePointerEx(handle_.Get(), dist, &result, method)) throw EReadError(GetLastError());
    return result.QuadPart;
}

void TFileStream::SetSize(int64_t size) {
    // SetEndOfFile cuts the file at the file pointer, so the pointer is moved to size first and
    // then put back, clamped to the new end.
    int64_t pos = Position();
    Seek(size, SeekOrigin::Begin);
    if (!SetEndOfFile(handle_.Get())) throw EWriteError(GetLastError());
    Seek(std::min(pos, size), SeekOrigin::Begin);
}

void TFileStream::Flush() {
    if (!FlushFileBuffers(handle_.Get())) throw EWriteError(GetLastError());
}

#else

void CloseFileHandle(int descriptor) noexcept { ::close(descriptor); }

TFileStream::TFileStream(const std::wstring& fileName, FileMode mode) : fileName_(fileName) {
    int flags = O_RDONLY;
    if (mode == FileMode::OpenReadWrite) flags = O_RDWR;
    if (mode == FileMode::Create) flags = O_RDWR | O_CREAT | O_TRUNC;
    // O_CLOEXEC keeps the descriptor out of started programs. The mode 0644, less the umask,
    // applies only when O_CREAT creates the file.
    handle_.Reset(::open(NativePath(fileName).c_str(), flags | O_CLOEXEC, 0644));
    if (!handle_)
        throw EFOpenError((mode == FileMode::Create ? L"Cannot create file \"" : L"Cannot open file \"") +
                              fileName + L"\"",
                          static_cast<uint32_t>(errno));
}


size_t TFileStream::Read(void* buffer, size_t count) {
    ssize_t n = ::read(handle_.Get(), buffer, std::min<size_t>(count, 0x40000000));
    SetErrorCode(n < 0 ? static_cast<uint32_t>(errno) : 0);
    // End of file (0) and errors (-1) both return 0. Only an error stores a nonzero code, so
    // ReadBuffer raises with code 0 at the end of data.
    return n > 0 ? static_cast<size_t>(n) : 0;
}

size_t TFileStream::Write(const void* buffer, size_t count) {
    ssize_t n = ::write(handle_.Get(), buffer, std::min<size_t>(count, 0x40000000));
    SetErrorCode(n < 0 ? static_cast<uint32_t>(errno) : 0);
    return n > 0 ? static_cast<size_t>(n) : 0;
}

int64_t TFileStream::Seek(int64_t offset, SeekOrigin origin) {
    int whence = origin == SeekOrigin::Begin ? SEEK_SET : origin == SeekOrigin::Current ? SEEK_CUR : SEEK_END;
    off_t r = ::lseek(handle_.Get(), offset, whence);
    if (r < 0) throw EReadError(static_cast<uint32_t>(errno));
    return r;
}

void TFileStream::SetSize(int64_t size) {
    // Unlike the Windows form, ftruncate leaves the position where it was, even past the new end.
    if (::ftruncate(handle_.Get(), size) != 0) throw EWriteError(static_cast<uint32_t>(errno));
}

void TFileStream::Flush() {
    if (::fsync(handle_.Get()) != 0) throw EWriteError(static_cast<uint32_t>(errno));
}

#endif

}  // namespace kwz
