// Paths and files on Windows.
#pragma once

#include <cstdint>
#include <string>

#include "lib/path_parts.h"

namespace kwz {

std::wstring IncludeTrailingBackslash(const std::wstring& path);
std::wstring ExcludeTrailingBackslash(const std::wstring& path);
// GetFullPathNameW; the path unchanged when it fails.
std::wstring ExpandFileName(const std::wstring& path);
// GetLongPathNameW; the path unchanged when it fails.
std::wstring LongPathName(const std::wstring& path);
bool DirectoryExists(const std::wstring& path);
bool FileExists(const std::wstring& path);
// Whether the file can be opened for writing now (true when it does not
// exist); false for a file that a running program or another writer holds.
bool CanOpenForWriting(const std::wstring& path);
// The file's last-write time as local time in MS-DOS form (date in the high
// word), as ZIP entries carry it; times outside 1980..2107 are clamped to the
// form's range. Raises EOSError when the file cannot be queried.
uint32_t FileDosDateTime(const std::wstring& path);
// The full path of the running executable.
std::wstring ExecutablePath();

}  // namespace kwz
