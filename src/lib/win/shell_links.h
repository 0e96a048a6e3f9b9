// Shell links (".lnk" files): writing one that points at a file and reading
// where one points.
#pragma once

#include <string>

namespace kwz {

// Saves a shell link whose path is target to linkFile, replacing a file of
// that name. False when the link cannot be made or saved.
bool CreateShellLink(const std::wstring& linkFile, const std::wstring& target);

// The path a shell link points at, as stored in it; false when the file is no
// readable shell link.
bool ReadShellLinkTarget(const std::wstring& linkFile, std::wstring& target);

}  // namespace kwz
