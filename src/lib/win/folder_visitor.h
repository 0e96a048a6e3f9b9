// The one way this program lists folders. A link (junction, symbolic link,
// mount point) leads to what is not the tree's own, so how a listing treats
// links is a parameter every caller states, and no listing enters one.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kwz {

// One entry of a folder, as the folder's search reports it.
struct TFolderEntry {
    // The entry's long name.
    std::wstring Name;
    // The folder as the caller gave it, followed by Name: the path as the
    // person knows it, for messages and further calls alike.
    std::wstring Path;
    // The FILE_ATTRIBUTE_* flags.
    uint32_t Attributes = 0;

    bool IsFolder() const;
    // A reparse point: a link to a file or to a folder.
    bool IsLink() const;
};

// What a listing does with the links it meets.
enum class TLinkRule {
    // Neither reported nor entered: a copy or a list of the tree's own
    // content takes nothing from behind a link, not even the link.
    Skip,
    // Reported as entries but never entered: a deletion removes the link
    // itself and leaves what it leads to.
    Report,
};

// The entries of folder (a path with a trailing backslash) whose names match
// pattern, without "." and "..", in the order the system lists them; none
// when the folder cannot be searched. The search is closed before this
// returns, so whatever the caller does with the entries (deleting them,
// copying them, failing half-way) leaves no search open in the folder.
std::vector<TFolderEntry> ListFolder(const std::wstring& folder, TLinkRule links,
                                     const std::wstring& pattern = L"*");

// ListFolder's entries, or nothing when the system refuses the search: the
// folder is missing, is no folder or cannot be read (or, for a pattern
// other than "*", no name matches).
std::optional<std::vector<TFolderEntry>> TryListFolder(const std::wstring& folder, TLinkRule links,
                                                       const std::wstring& pattern = L"*");

// Visits the tree below folder (a path with a trailing backslash), depth
// first: each folder's entries in ListFolder's order, and a subfolder only
// after everything below it, so visit may remove the folder it is handed.
// Plain subfolders are entered; links never are (under TLinkRule::Report
// visit is handed the link itself). folder itself is not visited.
void VisitFolderTree(const std::wstring& folder, TLinkRule links,
                     const std::function<void(const TFolderEntry&)>& visit);

}  // namespace kwz
