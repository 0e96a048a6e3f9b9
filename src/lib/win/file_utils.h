// Paths and files on Windows.
#pragma once

#include <string>

namespace kwz {

std::wstring IncludeTrailingBackslash(const std::wstring& path);
std::wstring ExcludeTrailingBackslash(const std::wstring& path);
// The folder part of a path, with a trailing backslash ("" when none).
std::wstring ExtractFilePath(const std::wstring& path);
std::wstring ExtractFileName(const std::wstring& path);
// GetFullPathNameW; the path unchanged when it fails.
std::wstring ExpandFileName(const std::wstring& path);
// GetLongPathNameW; the path unchanged when it fails.
std::wstring LongPathName(const std::wstring& path);
bool DirectoryExists(const std::wstring& path);
bool FileExists(const std::wstring& path);
// The full path of the running executable.
std::wstring ExecutablePath();

}  // namespace kwz
