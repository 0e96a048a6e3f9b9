// The stand-ins' record of how they were started: when the environment
// variable YAVO_STANDIN_LOG names a file, each start appends one line to it,
// "<program file name>: <command line as received>" in UTF-8. Without the
// variable nothing is written (an installation folder stays as installed).
#pragma once

#include <windows.h>

#include <string>

namespace standin {

inline std::string Utf8(const std::wstring& text) {
    if (text.empty()) return std::string();
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                      nullptr);
    std::string result(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(), n, nullptr, nullptr);
    return result;
}

inline std::wstring ProgramFileName() {
    wchar_t path[MAX_PATH * 4] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH * 4);
    const std::wstring full = path;
    const size_t slash = full.find_last_of(L"\\/");
    return slash == std::wstring::npos ? full : full.substr(slash + 1);
}

inline void RecordCommandLine() {
    wchar_t logPath[MAX_PATH * 4] = {};
    const DWORD n = GetEnvironmentVariableW(L"YAVO_STANDIN_LOG", logPath, MAX_PATH * 4);
    if (n == 0 || n >= MAX_PATH * 4) return;
    // Several programs may append at once: each line goes in one write at
    // the end of the file.
    HANDLE file = CreateFileW(logPath, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    const std::string line = Utf8(ProgramFileName() + L": " + GetCommandLineW()) + "\r\n";
    DWORD written = 0;
    WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    CloseHandle(file);
}

}  // namespace standin
