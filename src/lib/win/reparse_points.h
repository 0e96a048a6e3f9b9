// Links in the file system: junctions, symbolic links and mount points are
// reparse points, and a write through one lands wherever it leads.
#pragma once

#include <string>

namespace kwz {

// Whether the path names an existing file or folder that is a reparse point.
bool IsReparsePoint(const std::wstring& path);

// The first of folder (a path with a trailing backslash) and each level below
// it down to path, path itself included, that exists and is a reparse point;
// empty when none is. path must lie inside folder.
std::wstring FindReparsePointBelow(const std::wstring& folder, const std::wstring& path);

}  // namespace kwz
