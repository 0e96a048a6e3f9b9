// Errors of the operating system as exceptions.
#pragma once

#include <windows.h>

#include <string>

#include "lib/exceptions.h"

namespace kwz {

// "System Error.  Code: %d." CR LF and the system's text for the code.
class EOSError : public Exception {
public:
    EOSError(DWORD code, const std::wstring& message) : Exception(message), code_(code) {}
    DWORD ErrorCode() const { return code_; }

private:
    DWORD code_;
};

std::wstring SystemErrorMessage(DWORD code);
// Raises EOSError for the last error; info, when given, is appended to the
// message after CR LF.
[[noreturn]] void RaiseLastOSError(const std::wstring& info = std::wstring());
[[noreturn]] void RaiseOSError(DWORD code, const std::wstring& info = std::wstring());

}  // namespace kwz
