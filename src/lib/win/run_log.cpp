#include "lib/win/run_log.h"

#include <windows.h>

#include <cstdio>
#include <mutex>

#include "lib/device_names.h"
#include "lib/strings.h"
#include "lib/win/file_utils.h"
#include "lib/win/kernel_handle.h"
#include "lib/win/os_error.h"

namespace kwz {

namespace {

struct TRunLogState {
    std::mutex Lock;
    TKernelHandle File;
    std::wstring Path;
};

TRunLogState& State() {
    static TRunLogState state;
    return state;
}

[[noreturn]] void Refuse(const std::wstring& path, const std::wstring& reason) {
    throw ELogFileError(L"Cannot create the log file \"" + path + L"\".\r\n" + reason);
}

[[noreturn]] void RefuseWithSystemReason(const std::wstring& path, DWORD code) {
    Refuse(path, SystemErrorMessage(code));
}

// Opens the file itself, never what a link at its place points to, and
// accepts only a plain file on a disk with this one name: a device, a folder,
// a link or a second name of another file would make the log land elsewhere.
TKernelHandle OpenPlainFile(const std::wstring& path, DWORD access) {
    HANDLE raw = CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (raw == INVALID_HANDLE_VALUE) RefuseWithSystemReason(path, GetLastError());
    TKernelHandle file(raw);
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileType(file.Get()) != FILE_TYPE_DISK || !GetFileInformationByHandle(file.Get(), &info) ||
        (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0 ||
        info.nNumberOfLinks > 1)
        Refuse(path, L"The name does not lead to a plain file.");
    return file;
}

std::wstring TimeStamp() {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    wchar_t text[32];
    std::swprintf(text, 32, L"%04u-%02u-%02u %02u:%02u:%02u.%03u", unsigned{now.wYear}, unsigned{now.wMonth},
                  unsigned{now.wDay}, unsigned{now.wHour}, unsigned{now.wMinute}, unsigned{now.wSecond},
                  unsigned{now.wMilliseconds});
    return text;
}

// Lines of a text that has several (an error with the system's reason) are
// indented, so that every entry of the log starts with its time.
std::wstring Entry(const std::wstring& text) {
    std::wstring entry = TimeStamp() + L" [" + std::to_wstring(GetCurrentProcessId()) + L"] ";
    for (size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        if (c == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') continue;
        if (c == L'\n' || c == L'\r')
            entry += L"\r\n    ";
        else
            entry += c;
    }
    return entry + L"\r\n";
}

}  // namespace

void OpenRunLog(const std::wstring& path, TRunLogStart start) {
    const std::wstring full = ExpandFileName(path);
    if (path.empty()) Refuse(path, L"No file was named.");
    if (StartsText(L"\\\\.\\", full) || !FindDevicePart(full).empty()) Refuse(path, L"The name is that of a device.");

    if (start == TRunLogStart::Fresh) {
        TKernelHandle file = OpenPlainFile(full, GENERIC_WRITE);
        if (!SetEndOfFile(file.Get())) RefuseWithSystemReason(full, GetLastError());
    }
    // Every write goes to the end of the file, also when another process of
    // the run writes to it at the same time.
    TKernelHandle file = OpenPlainFile(full, FILE_APPEND_DATA | SYNCHRONIZE);

    TRunLogState& state = State();
    std::lock_guard<std::mutex> lock(state.Lock);
    state.File = std::move(file);
    state.Path = full;
}

void CloseRunLog() {
    TRunLogState& state = State();
    std::lock_guard<std::mutex> lock(state.Lock);
    state.File.Reset();
    state.Path.clear();
}

bool RunLogIsOpen() {
    TRunLogState& state = State();
    std::lock_guard<std::mutex> lock(state.Lock);
    return static_cast<bool>(state.File);
}

std::wstring RunLogPath() {
    TRunLogState& state = State();
    std::lock_guard<std::mutex> lock(state.Lock);
    return state.Path;
}

void LogLine(const std::wstring& text) {
    TRunLogState& state = State();
    std::lock_guard<std::mutex> lock(state.Lock);
    if (!state.File) return;
    const std::string bytes = WideToUtf8(Entry(text));
    DWORD written = 0;
    WriteFile(state.File.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

}  // namespace kwz
