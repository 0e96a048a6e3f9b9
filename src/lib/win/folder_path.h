// One canonical spelling of a folder path.
#pragma once

#include <string>

namespace kwz {

// The longest folder path (without its trailing backslash) for which Windows
// creates folders: MAX_PATH less room for an 8.3 file name.
constexpr size_t kMaxFolderPathLength = 247;

struct TFolderPath {
    // Full, with backslashes only, without "." and ".." segments, names
    // trimmed as Windows stores them, long names for the parts that exist,
    // ending with a backslash. Empty when Problem is set.
    std::wstring Path;
    // Why the text cannot name a folder, as a phrase for a message; empty
    // when it can.
    std::wstring Problem;
};

// Resolves path once: a relative path against the current folder, "C:name"
// from the root of drive C:, forward slashes as backslashes. Device names,
// characters that no name may hold (alternate data streams included), device
// paths (\\?\, \\.\) and paths too long for a folder are problems.
TFolderPath CanonicalFolderPath(const std::wstring& path);

}  // namespace kwz
