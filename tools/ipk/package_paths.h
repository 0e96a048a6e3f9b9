// Between package entry names (folders separated by backslashes) and paths of
// the host's file system.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace ipk {

// Host path <-> wide text (UTF-8 file names outside Windows; a name that is
// not valid UTF-8 gives nothing).
std::filesystem::path ToPath(const std::wstring& text);
std::optional<std::wstring> FromPath(const std::filesystem::path& path);

// The entry name of a path relative to the packed folder: its parts joined
// with backslashes.
std::wstring EntryName(const std::filesystem::path& relative);

// The parts of an entry name as folders and file below an output folder, or
// nothing when the name would leave that folder or names no file: a leading
// separator (absolute), a colon (drive or stream), a ".." part (or any part
// of dots and spaces alone, which Windows may shorten to ".."), or no part
// left once empty and "." parts are dropped. Both slash kinds separate.
std::optional<std::vector<std::wstring>> SafeEntryParts(const std::wstring& name);

}  // namespace ipk
