// The destination folder in the one form that every part of a run uses.
#pragma once

#include <string>

// The canonical full form of path (kwz::CanonicalFolderPath), which the path
// cleaning of the installation script leaves as it is, so that the files,
// "Uninstall.ini", the uninstaller and the registration agree. Raises
// EInstallerDestinationError, before anything is written, for a path that
// names no folder Windows can make and for a protected folder (a drive or
// share root, a special folder of the shell or a folder holding one). An
// uninstallation is told that nothing was removed.
std::wstring CheckedDestination(const std::wstring& path, bool uninstalling = false);

// Why a folder in canonical form (as CheckedDestination returns it) cannot
// be made: its drive or share cannot be reached, or a file stands where the
// path needs a folder. Empty when the folder exists or can be made up to
// what the access rights decide.
std::wstring FolderCreationProblem(const std::wstring& folder);
