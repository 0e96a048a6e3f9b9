#include "lib/win/run_log.h"

#include <windows.h>

#include <cstdio>
#include <mutex>

#include "lib/device_names.h"
#include "lib/path_parts.h"
#include "lib/strings.h"
#include "lib/win/file_utils.h"
#include "lib/win/handles.h"
#include "lib/win/os_error.h"
#include "lib/library_texts.h"

namespace kwz {

namespace {

struct TRunLogState {
    std::mutex Lock;
    TFileHandle File;
    std::wstring Path;
    bool Pending = false;  // named, not started: lines go to Kept
    std::string Kept;
};

TRunLogState& State() {
    static TRunLogState state;
    return state;
}

[[noreturn]] void Refuse(const std::wstring& path, const std::wstring& reason) {
    throw ELogFileError(LocalText(texts::kLogRefused, {path, reason}));
}

[[noreturn]] void RefuseWithSystemReason(const std::wstring& path, DWORD code) {
    Refuse(path, SystemErrorMessage(code));
}

// Opens the file itself, never what a link at its place points to, and
// accepts only a plain file on a disk with this one name: a device, a folder,
// a link or a second name of another file would make the log land elsewhere.
TFileHandle OpenPlainFile(const std::wstring& path, DWORD access) {
    TFileHandle file(CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!file) RefuseWithSystemReason(path, GetLastError());
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileType(file.Get()) != FILE_TYPE_DISK || !GetFileInformationByHandle(file.Get(), &info) ||
        (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0 ||
        info.nNumberOfLinks > 1)
        Refuse(path, LocalText(texts::kLogNotPlainFile));
    return file;
}

// The file or folder itself (a link is not followed), for its identity; none
// when it does not exist.
TFileHandle OpenForIdentity(const std::wstring& path) {
    return TFileHandle(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                   FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
}

// The full name with the folders in their long form (a short name like
// "UNINST~1.DAT" would hide a match).
std::wstring LongFullName(const std::wstring& path) {
    const std::wstring full = ExpandFileName(path);
    const std::wstring existing = LongPathName(full);
    if (existing != full || GetFileAttributesW(full.c_str()) != INVALID_FILE_ATTRIBUTES) return existing;
    return IncludeTrailingBackslash(LongPathName(ExtractFilePath(full))) + ExtractFileName(full);
}

// Whether the two names lead to one file: the same file on the same volume
// when both exist; the same long full name when neither does.
bool SameFile(const std::wstring& a, const std::wstring& b) {
    const TFileHandle fa = OpenForIdentity(a);
    const TFileHandle fb = OpenForIdentity(b);
    if (fa && fb) {
        BY_HANDLE_FILE_INFORMATION ia{}, ib{};
        if (!GetFileInformationByHandle(fa.Get(), &ia) || !GetFileInformationByHandle(fb.Get(), &ib))
            return SameText(LongFullName(a), LongFullName(b));
        return ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber && ia.nFileIndexHigh == ib.nFileIndexHigh &&
               ia.nFileIndexLow == ib.nFileIndexLow;
    }
    if (fa || fb) return false;
    return SameText(LongFullName(a), LongFullName(b));
}

// The first folder of the path that is a link (a junction, symbolic link or
// mount point); empty when none is.
std::wstring LinkedFolder(const std::wstring& full) {
    for (size_t end = full.find(L'\\', 3); end != std::wstring::npos; end = full.find(L'\\', end + 1)) {
        const std::wstring folder = full.substr(0, end);
        const DWORD attributes = GetFileAttributesW(folder.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return folder;
    }
    return std::wstring();
}

// What can be told of the name without writing to it.
void CheckName(const std::wstring& path, const std::wstring& full) {
    if (path.empty()) Refuse(path, LocalText(texts::kLogNoFile));
    if (StartsText(L"\\\\.\\", full) || !FindDevicePart(full).empty())
        Refuse(path, LocalText(texts::kLogDevice));
    const std::wstring link = LinkedFolder(full);
    if (!link.empty()) Refuse(path, LocalText(texts::kLogThroughLink, {link}));
    // A link is refused by its name too: not every system reports it on the
    // handle of what it leads to.
    const DWORD attributes = GetFileAttributesW(full.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        Refuse(path, LocalText(texts::kLogNotPlainFile));
    const TFileHandle existing = OpenForIdentity(full);
    if (existing) {
        BY_HANDLE_FILE_INFORMATION info{};
        if (GetFileType(existing.Get()) != FILE_TYPE_DISK || !GetFileInformationByHandle(existing.Get(), &info) ||
            (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0 ||
            info.nNumberOfLinks > 1)
            Refuse(path, LocalText(texts::kLogNotPlainFile));
        return;
    }
    const DWORD folder = GetFileAttributesW(ExtractFilePath(full).c_str());
    if (folder == INVALID_FILE_ATTRIBUTES || !(folder & FILE_ATTRIBUTE_DIRECTORY))
        RefuseWithSystemReason(path, ERROR_PATH_NOT_FOUND);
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
    CheckName(path, full);

    if (start == TRunLogStart::Fresh) {
        TFileHandle file = OpenPlainFile(full, GENERIC_WRITE);
        if (!SetEndOfFile(file.Get())) RefuseWithSystemReason(full, GetLastError());
    }
    // Every write goes to the end of the file, also when another process of
    // the run writes to it at the same time.
    TFileHandle file = OpenPlainFile(full, FILE_APPEND_DATA | SYNCHRONIZE);

    TRunLogState& state = State();
    std::lock_guard<std::mutex> lock(state.Lock);
    state.File = std::move(file);
    state.Path = full;
    state.Pending = false;
    state.Kept.clear();
}

void PrepareRunLog(const std::wstring& path) {
    const std::wstring full = ExpandFileName(path);
    CheckName(path, full);
    TRunLogState& state = State();
    std::lock_guard<std::mutex> lock(state.Lock);
    state.File.Reset();
    state.Path = full;
    state.Pending = true;
    state.Kept.clear();
}

bool RunLogIsPending() {
    TRunLogState& state = State();
    std::lock_guard<std::mutex> lock(state.Lock);
    return state.Pending;
}

void StartRunLog(const std::vector<std::wstring>& ownFiles) {
    std::wstring path;
    std::string kept;
    {
        TRunLogState& state = State();
        std::lock_guard<std::mutex> lock(state.Lock);
        if (!state.Pending) return;
        path = state.Path;
        kept = std::move(state.Kept);
        state.Pending = false;
        state.Path.clear();
        state.Kept.clear();
    }
    for (const std::wstring& own : ownFiles)
        if (!own.empty() && SameFile(path, own))
            Refuse(path, LocalText(texts::kLogOwnFile, {own}));
    OpenRunLog(path, TRunLogStart::Fresh);
    TRunLogState& state = State();
    std::lock_guard<std::mutex> lock(state.Lock);
    DWORD written = 0;
    if (!kept.empty()) WriteFile(state.File.Get(), kept.data(), static_cast<DWORD>(kept.size()), &written, nullptr);
}

void CloseRunLog() {
    TRunLogState& state = State();
    std::lock_guard<std::mutex> lock(state.Lock);
    state.File.Reset();
    state.Path.clear();
    state.Pending = false;
    state.Kept.clear();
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
    if (state.Pending) {
        state.Kept += WideToUtf8(Entry(text));
        return;
    }
    if (!state.File) return;
    const std::string bytes = WideToUtf8(Entry(text));
    DWORD written = 0;
    WriteFile(state.File.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

}  // namespace kwz
