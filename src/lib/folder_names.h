// Which names Windows accepts for a folder.
#pragma once

#include <string>
#include <string_view>

#include "lib/device_names.h"

namespace kwz {

// The longest folder name (one path segment) the file systems accept.
constexpr size_t kMaxFolderNameLength = 255;

// What makes name unusable as one folder's name, as a phrase for a message
// ("the name \"a:b\" contains the character \":\""); empty when it is usable.
// Leading spaces and trailing dots and spaces are not judged here: Windows
// drops them when it makes the folder.
std::wstring FolderNameProblem(std::wstring_view name);

// The name as Windows stores it: without leading spaces or trailing dots and
// spaces.
std::wstring TrimFolderName(std::wstring_view name);

}  // namespace kwz
