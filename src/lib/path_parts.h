// Parts of a Windows path, split at its last backslash, slash or colon.
#pragma once

#include <string>

namespace kwz {

// Everything up to and including the last "\", "/" or ":"; empty when none.
std::wstring ExtractFilePath(const std::wstring& path);
// Everything after the last "\", "/" or ":"; the whole path when none.
std::wstring ExtractFileName(const std::wstring& path);
// The path with the extension of its file name (from the name's last dot on)
// replaced by ext; ext is appended when the name has none.
std::wstring ChangeFileExt(const std::wstring& path, const std::wstring& ext);

}  // namespace kwz
