// Cleaning of paths after their variables were expanded.
#pragma once

#include <string>

// Keeps a drive ("C:") or a "\\server" prefix as it is; in every other
// backslash-separated segment turns '"' into an apostrophe, drops the
// characters < > * : ? | /, leading spaces, and trailing spaces and dots
// (never the segment's first character), and cuts it to 260 characters.
// Empty segments disappear, so doubled backslashes collapse. The result ends
// with a backslash exactly when the path did.
std::wstring CleanPath(const std::wstring& path);
