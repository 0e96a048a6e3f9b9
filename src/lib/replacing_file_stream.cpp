#include "lib/replacing_file_stream.h"

#include <cwctype>

#include "lib/exceptions.h"
#include "lib/long_paths.h"
#include "lib/path_parts.h"
#include "lib/strings.h"

#ifdef _WIN32
#include <windows.h>

#include <cwchar>
#else
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace kwz {

namespace {

[[noreturn]] void RaiseCannotCreate(const std::wstring& target, uint32_t code) {
    throw EFOpenError(L"Cannot create file \"" + target + L"\"", code);
}

#ifdef _WIN32

// Whether a create that failed with code found the name taken (by a file, a
// folder, or a file waiting to be deleted) rather than the folder refusing.
bool NameTaken(const std::wstring& path, DWORD code) {
    if (code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS) return true;
    return code == ERROR_ACCESS_DENIED && GetFileAttributesW(FileSystemPath(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// A new empty file of a unique short name ("~ypXXXX.tmp", one to four
// hexadecimal digits) in the folder, created here only if no file has that
// name, so no other writer can take it. The system's own temporary-name call
// is not used: it takes no folder of MAX_PATH - 14 characters or more. Empty
// (with the reason as the last error) when none can be made.
std::wstring NewTempFile(const std::wstring& folder) {
    constexpr unsigned kNames = 0xFFFF;
    const unsigned start = (GetTickCount() ^ GetCurrentThreadId()) % kNames;
    for (unsigned i = 0; i < kNames; ++i) {
        wchar_t digits[8] = {};
        swprintf(digits, 8, L"%X", (start + i) % kNames + 1);
        const std::wstring name = folder + L"~yp" + digits + L".tmp";
        HANDLE file = CreateFileW(FileSystemPath(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            CloseHandle(file);  // only reserves the name; the stream opens it again
            return name;
        }
        const DWORD code = GetLastError();
        if (!NameTaken(name, code)) {
            SetLastError(code);
            return std::wstring();
        }
    }
    SetLastError(ERROR_FILE_EXISTS);
    return std::wstring();
}

void RemoveFile(const std::wstring& path) { DeleteFileW(FileSystemPath(path).c_str()); }

bool MoveOver(const std::wstring& from, const std::wstring& to) {
    return MoveFileExW(FileSystemPath(from).c_str(), FileSystemPath(to).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

uint32_t LastErrorCode() { return GetLastError(); }

constexpr uint32_t kDiskFull = ERROR_DISK_FULL;

#else

std::wstring NewTempFile(const std::wstring& folder) {
    std::string pattern = NativePath(folder.empty() ? std::wstring(L"./") : folder) + ".~ypXXXXXX";
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) return std::wstring();
    // The name is private (0600); the file gets the mode of a created file.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0644 & ~mask);
    ::close(fd);
    return Utf8ToWide(pattern);
}

void RemoveFile(const std::wstring& path) { ::unlink(NativePath(path).c_str()); }

bool MoveOver(const std::wstring& from, const std::wstring& to) {
    return ::rename(NativePath(from).c_str(), NativePath(to).c_str()) == 0;
}

uint32_t LastErrorCode() { return static_cast<uint32_t>(errno); }

constexpr uint32_t kDiskFull = ENOSPC;

#endif

}  // namespace

std::atomic<int> TReplacingFileStream::writesBeforeFailure_{-1};

void TReplacingFileStream::FailWriteAfter(int writes) { writesBeforeFailure_ = writes; }

TReplacingFileStream::TReplacingFileStream(const std::wstring& target) : target_(target) {
    temp_ = NewTempFile(ExtractFilePath(target));
    if (temp_.empty()) RaiseCannotCreate(target, LastErrorCode());
    try {
        file_ = std::make_unique<TFileStream>(temp_, FileMode::Create);
    } catch (const EFOpenError& e) {
        RemoveFile(temp_);
        RaiseCannotCreate(target, e.SystemCode());
    }
}

TReplacingFileStream::~TReplacingFileStream() {
    if (done_) return;
    file_.reset();
    RemoveFile(temp_);
}

size_t TReplacingFileStream::Read(void* buffer, size_t count) {
    if (!file_) return 0;
    const size_t got = file_->Read(buffer, count);
    SetErrorCode(file_->ErrorCode());
    return got;
}

size_t TReplacingFileStream::Write(const void* buffer, size_t count) {
    if (!file_) return 0;
    int left = writesBeforeFailure_.load();
    while (left >= 0 && !writesBeforeFailure_.compare_exchange_weak(left, left - 1)) {
    }
    if (left == 0) {
        SetErrorCode(kDiskFull);
        return 0;
    }
    const size_t written = file_->Write(buffer, count);
    SetErrorCode(file_->ErrorCode());
    return written;
}

int64_t TReplacingFileStream::Seek(int64_t offset, SeekOrigin origin) {
    if (!file_) throw EReadError();
    return file_->Seek(offset, origin);
}

void TReplacingFileStream::SetSize(int64_t size) {
    if (!file_) throw EWriteError();
    file_->SetSize(size);
}

bool TReplacingFileStream::IsTempName(const std::wstring& fileName) {
#ifdef _WIN32
    // The system's unique names: the prefix, one to four hexadecimal digits.
    const std::wstring prefix = L"~yp", suffix = L".tmp";
    constexpr size_t kMinDigits = 1, kMaxDigits = 4;
#else
    const std::wstring prefix = L".~yp", suffix;
    constexpr size_t kMinDigits = 6, kMaxDigits = 6;
#endif
    if (fileName.size() < prefix.size() + suffix.size() + kMinDigits ||
        fileName.size() > prefix.size() + suffix.size() + kMaxDigits)
        return false;
    if (!SameText(fileName.substr(0, prefix.size()), prefix) ||
        !SameText(fileName.substr(fileName.size() - suffix.size()), suffix))
        return false;
    for (size_t i = prefix.size(); i < fileName.size() - suffix.size(); ++i) {
        const wchar_t c = fileName[i];
#ifdef _WIN32
        if (!iswxdigit(c)) return false;
#else
        if (!iswalnum(c)) return false;
#endif
    }
    return true;
}

void TReplacingFileStream::Flush() {
    if (!file_) throw EWriteError();
    file_->Flush();
}

void TReplacingFileStream::Close() { file_.reset(); }

bool TReplacingFileStream::TryReplace() {
    if (done_) return true;
    Close();
    if (!MoveOver(temp_, target_)) return false;
    done_ = true;
    return true;
}

void TReplacingFileStream::Commit() {
    if (!TryReplace()) RaiseCannotCreate(target_, LastErrorCode());
}

void TReplacingFileStream::Keep() {
    Close();
    done_ = true;
}

}  // namespace kwz
