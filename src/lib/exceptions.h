// Root exception class of the program and the library's own error kinds.
#pragma once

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

// A stream could not deliver the bytes that were asked for.
class EReadError : public Exception {
public:
    EReadError() : Exception(L"Stream read error") {}
};

// A stream could not take the bytes that were written.
class EWriteError : public Exception {
public:
    EWriteError() : Exception(L"Stream write error") {}
};

// A file could not be opened or created; the message names the file.
class EFOpenError : public Exception {
public:
    using Exception::Exception;
};

// An operation was asked for in a state or with arguments that do not allow it.
class EInvalidOperation : public Exception {
public:
    using Exception::Exception;
};

}  // namespace kwz
