/*
 * Sends one error line to the debugger output and to standard error. A console gets the wide text
 * through WriteConsoleW, and a redirected file or pipe gets UTF-8 bytes.
 */
#include "lib/win/error_output.h"

#include <windows.h>

#include "lib/strings.h"

namespace kwz {

namespace {

void WriteToStandardError(const std::wstring& line) {
    HANDLE handle = GetStdHandle(STD_ERROR_HANDLE);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return;
    DWORD mode = 0;
    DWORD written = 0;
    // GetConsoleMode fails for files and pipes, so its success alone picks the encoding.
    if (GetConsoleMode(handle, &mode)) {
        WriteConsoleW(handle, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
        return;
    }
    const std::string bytes = WideToUtf8(line);
    // A handle that takes no bytes (closed pipe) leaves nothing to do.
    WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

}  // namespace

void WriteErrorOutput(const std::wstring& text) {
    const std::wstring line = text + L"\r\n";
    OutputDebugStringW(line.c_str());
    WriteToStandardError(line);
}

}  // namespace kwz
