/*
 * Wraps Windows path and file queries in std::wstring helpers. The GetFullPathNameW,
 * GetLongPathNameW and GetModuleFileNameW wrappers size their buffer first, by asking or by
 * growing it. When a call fails they hand back the input path (or an empty string) rather than
 * raising. The existence, write and time queries pass the path through FileSystemPath before
 * calling the system.
 */
#include "lib/win/file_utils.h"

#include <windows.h>

#include <vector>

#include "lib/long_paths.h"
#include "lib/win/handles.h"
#include "lib/win/os_error.h"
#include "lib/zip_writer.h"

namespace kwz {

std::wstring IncludeTrailingBackslash(const std::wstring& path) {
    if (!path.empty() && path.back() == L'\\') return path;
    return path + L'\\';
}

std::wstring ExcludeTrailingBackslash(const std::wstring& path) {
    if (!path.empty() && path.back() == L'\\') return path.substr(0, path.size() - 1);
    return path;
}

std::wstring ExpandFileName(const std::wstring& path) {
    // With a zero-size buffer the call returns the length needed including the terminator, e.g. 13
    // for a 12-character path. Once the buffer is big enough it returns the length without the
    // terminator.
    DWORD n = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (n == 0) return path;
    std::vector<wchar_t> buffer(n + 1);
    n = GetFullPathNameW(path.c_str(), static_cast<DWORD>(buffer.size()), buffer.data(), nullptr);
    // A result as large as the buffer means the buffer was still too small, for example because
    // the current folder changed between the calls, so the input is returned unchanged.
    if (n == 0 || n >= buffer.size()) return path;
    return std::wstring(buffer.data(), n);
}

std::wstring LongPathName(const std::wstring& path) {
    DWORD n = GetLongPathNameW(path.c_str(), nullptr, 0);
    if (n == 0) return path;
    std::vector<wchar_t> buffer(n + 1);
    n = GetLongPathNameW(path.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0 || n >= buffer.size()) return path;
    return std::wstring(buffer.data(), n);
}

bool DirectoryExists(const std::wstring& path) {
    DWORD a = GetFileAttributesW(FileSystemPath(path).c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

bool FileExists(const std::wstring& path) {
    DWORD a = GetFileAttributesW(FileSystemPath(path).c_str());
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool CanOpenForWriting(const std::wstring& path) {
    // Only probed: closed again at once.
    const TFileHandle file(CreateFileW(FileSystemPath(path).c_str(), GENERIC_WRITE,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                       FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file) return true;
    const DWORD code = GetLastError();
    // A missing file or folder counts as writable, since nothing holds it. Any other failure, such
    // as a sharing violation, counts as not writable.
    return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND;
}

uint32_t FileDosDateTime(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(FileSystemPath(path).c_str(), GetFileExInfoStandard, &data)) RaiseLastOSError(path);
    FILETIME local{};
    if (!FileTimeToLocalFileTime(&data.ftLastWriteTime, &local)) RaiseLastOSError(path);
    WORD date = 0, time = 0;
    // The date goes in the high word and the time in the low word: date 0x5A21 and time 0x6000
    // give 0x5A216000.
    if (FileTimeToDosDateTime(&local, &date, &time)) return (static_cast<uint32_t>(date) << 16) | time;
    // Outside the range of the MS-DOS form: clamp.
    SYSTEMTIME st{};
    if (!FileTimeToSystemTime(&local, &st)) RaiseLastOSError(path);
    return DosDateTime(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond);
}

std::wstring ExecutablePath() {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        // Zero means the call failed, and the result is an empty path.
        if (n == 0) return std::wstring();
        if (n < buffer.size()) return std::wstring(buffer.data(), n);
        // A result that fills the buffer may be truncated, so the buffer doubles (260, 520, 1040,
        // ...) and the call is retried.
        buffer.resize(buffer.size() * 2);
    }
}

}  // namespace kwz
