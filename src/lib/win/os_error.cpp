/*
 * Turns system error codes into EOSError exceptions whose message carries the code, the system's
 * own text for it, and optional caller information.
 */
#include "lib/win/os_error.h"

#include "lib/win/handles.h"

namespace kwz {

std::wstring SystemErrorMessage(DWORD code) {
    TLocalMemory<wchar_t*> buffer;
    DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                             nullptr, code, 0, reinterpret_cast<wchar_t*>(buffer.Out()), 0, nullptr);
    std::wstring text;
    // The system's text ends in CR LF, which is trimmed so the caller's info can follow on the
    // next line.
    if (n && buffer) {
        text.assign(buffer.Get(), n);
        while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' ')) text.pop_back();
    }
    return text;
}

void RaiseOSError(DWORD code, const std::wstring& info) {
    // Code 5 with info L"x" gives "System Error.  Code: 5.", CR LF, the system's text, CR LF, and
    // "x".
    std::wstring message = L"System Error.  Code: " + std::to_wstring(code) + L".\r\n" + SystemErrorMessage(code);
    if (!info.empty()) message += L"\r\n" + info;
    throw EOSError(code, message);
}

void RaiseLastOSError(const std::wstring& info) { RaiseOSError(GetLastError(), info); }

}  // namespace kwz
