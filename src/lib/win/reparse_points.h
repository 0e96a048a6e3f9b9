// Links in the file system: junctions, symbolic links and mount points are
// reparse points, and a write through one lands wherever it leads; a file
// with a second name (a hard link) is changed under that name too. What lies
// behind a link is someone else's: every walk, copy, archive, deletion and
// write of the product's files asks these functions first.
#pragma once

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace kwz {

// Whether the path names an existing file or folder that is a reparse point.
bool IsReparsePoint(const std::wstring& path);

// The first of folder (a path with a trailing backslash) and each level below
// it down to path, path itself included, that exists and is a reparse point;
// empty when none is. path must lie inside folder.
std::wstring FindReparsePointBelow(const std::wstring& folder, const std::wstring& path);

// Whether path lies inside place (a full path with a trailing backslash), or
// is place itself, and is reached from it without passing through a link:
// place, every level below it and path itself are no reparse points (levels
// that do not exist yet are fine).
bool IsReachedWithoutLinks(const std::wstring& place, const std::wstring& path);

// The same with the innermost of several places that holds path; false for a
// path outside every place.
bool IsReachedWithoutLinks(const std::vector<std::wstring>& places, const std::wstring& path);

// IsReachedWithoutLinks for the folders of many files under the same places,
// asking the file system once per folder: a walk's files share few folders.
class TLinkFreeFolders {
public:
    explicit TLinkFreeFolders(std::vector<std::wstring> places) : places_(std::move(places)) {}
    // Whether folder (a full path with a trailing backslash) lies in one of
    // the places and is reached there without passing through a link.
    bool Contains(const std::wstring& folder);

private:
    std::vector<std::wstring> places_;
    std::unordered_map<std::wstring, bool> known_;  // by the upper-cased folder
};

// Whether the existing file has more than one name (hard links). False when
// the file cannot be opened.
bool HasOtherNames(const std::wstring& path);

// Whether the existing file is a plain file of its own: no reparse point and
// no second name. Reading it or writing it in place touches nothing else.
bool IsPlainSingleFile(const std::wstring& path);

}  // namespace kwz
