// Which targets the extraction may write: a file inside one of the folders
// that the script's path variables name, reached without passing through a
// link, and never a device.
#pragma once

#include <string>
#include <vector>

// The folders that the path variables name ("$DEST", "$TEMP", "$DESKTOP",
// "$STARTMENU", "$PROGRAMS"), as full paths with a trailing backslash.
std::vector<std::wstring> ExtractTargetRoots();

// Raises EInstallerInstallError, naming the target, when an expanded target
// has no folder (the "E3" text), no file name, names a device in any part,
// lies outside every root, or leads through a link (a junction, symbolic link
// or mount point) at the root, at any folder below it or as the file itself.
void CheckExtractTarget(const std::wstring& target, const std::vector<std::wstring>& roots);
