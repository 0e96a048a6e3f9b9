// Parts of a Windows path, split at its last backslash, slash or colon.
#pragma once

#include <string>

namespace kwz {

// Everything up to and including the last "\", "/" or ":"; empty when none.
std::wstring ExtractFilePath(const std::wstring& path);
// Everything after the last "\", "/" or ":"; the whole path when none.
std::wstring ExtractFileName(const std::wstring& path);

}  // namespace kwz
