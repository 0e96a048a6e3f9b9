// Paths of any length for the file system's calls. Windows parses a path of
// MAX_PATH characters or more only in its "\\?\" form, and that form is taken
// literally: no relative parts, no "." or ".." steps, no forward slashes.
#pragma once

#include <cstddef>
#include <string>

namespace kwz {

// The length from which a path is handed over in its "\\?\" form: MAX_PATH
// less the 12 characters a folder must leave for an 8.3 name, the shortest
// of the classic limits (a folder is created only below it).
constexpr size_t kClassicPathLimit = 248;

// The form of path to hand to the file system's calls (create, open, delete,
// move, attributes, folder searches). A path whose full form is shorter than
// kClassicPathLimit comes back as it is (given in full when the path itself
// is that long). A longer one comes back as its full form, resolved as the system resolves it (relative to the current folder,
// "." and ".." steps taken, slashes turned into backslashes, trailing dots
// and spaces of names dropped), behind "\\?\" (behind "\\?\UNC\" for a
// server share), so it names the same file as before. Paths already in a
// device form ("\\?\", "\\.\") come back unchanged. Only for calls: messages
// and logs show the path as the person gave it.
std::wstring FileSystemPath(const std::wstring& path);

}  // namespace kwz
