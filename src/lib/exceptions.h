// Root exception class of the program and the library's own error kinds.
#pragma once

#include <cstdint>
#include <exception>
#include <string>

namespace kwz {

// Root of every exception the program raises: a UTF-16 message shown to the
// user as is.
class Exception : public std::exception {
public:
    explicit Exception(std::wstring message);
    const std::wstring& Message() const noexcept { return message_; }
    // Narrow (UTF-8) form for diagnostics and test output.
    const char* what() const noexcept override { return narrow_.c_str(); }

private:
    std::wstring message_;
    std::string narrow_;
};

// A failure of the system under a stream: the message says what failed, the
// code why (the system's error code on Windows, errno elsewhere; 0 when the
// system gave none).
class EStreamError : public Exception {
public:
    EStreamError(std::wstring message, uint32_t systemCode) : Exception(std::move(message)), code_(systemCode) {}
    uint32_t SystemCode() const noexcept { return code_; }

private:
    uint32_t code_;
};

// A stream could not deliver the bytes that were asked for.
class EReadError : public EStreamError {
public:
    explicit EReadError(uint32_t systemCode = 0) : EStreamError(L"Stream read error", systemCode) {}
};

// A stream could not take the bytes that were written (a full disk, say).
class EWriteError : public EStreamError {
public:
    explicit EWriteError(uint32_t systemCode = 0) : EStreamError(L"Stream write error", systemCode) {}
};

// A file could not be opened or created; the message names the file.
class EFOpenError : public EStreamError {
public:
    explicit EFOpenError(std::wstring message, uint32_t systemCode = 0)
        : EStreamError(std::move(message), systemCode) {}
};

// An operation was asked for in a state or with arguments that do not allow it.
class EInvalidOperation : public Exception {
public:
    using Exception::Exception;
};

// The message of a caught exception: the program's own message, the
// standard library's text (UTF-8), or unknown for anything else.
std::wstring DescribeException(std::exception_ptr error, const std::wstring& unknown = L"Unknown error");
// The same for the exception being handled: called inside a catch block.
std::wstring DescribeCurrentException(const std::wstring& unknown = L"Unknown error");

}  // namespace kwz
