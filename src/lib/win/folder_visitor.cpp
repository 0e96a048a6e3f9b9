/*
 * Lists a folder with FindFirstFileExW and FindNextFileW, copying the entries into a vector while
 * the search is open. "." and ".." are left out, and so are reparse points under TLinkRule::Skip.
 * VisitFolderTree recurses through ListFolder and enters only folders that are not links.
 */
#include "lib/win/folder_visitor.h"

#include <windows.h>

#include <utility>

#include "lib/long_paths.h"
#include "lib/win/handles.h"

namespace kwz {

namespace {

bool IsDotEntry(const wchar_t* name) {
    return name[0] == L'.' && (name[1] == L'\0' || (name[1] == L'.' && name[2] == L'\0'));
}

}  // namespace

bool TFolderEntry::IsFolder() const { return (Attributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }

bool TFolderEntry::IsLink() const { return (Attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0; }

std::vector<TFolderEntry> ListFolder(const std::wstring& folder, TLinkRule links, const std::wstring& pattern) {
    return TryListFolder(folder, links, pattern).value_or(std::vector<TFolderEntry>());
}

std::optional<std::vector<TFolderEntry>> TryListFolder(const std::wstring& folder, TLinkRule links,
                                                       const std::wstring& pattern) {
    WIN32_FIND_DATAW data{};
    const TFindHandle search(FindFirstFileExW(FileSystemPath(folder + pattern).c_str(), FindExInfoBasic, &data,
                                              FindExSearchNameMatch, nullptr, 0));
    // On failure FindFirstFileExW returns INVALID_HANDLE_VALUE, which TFindHandle treats as empty,
    // so nothing is closed.
    if (!search) return std::nullopt;
    std::vector<TFolderEntry> entries;
    do {
        if (IsDotEntry(data.cFileName)) continue;
        TFolderEntry entry{data.cFileName, folder + data.cFileName, data.dwFileAttributes};
        if (entry.IsLink() && links == TLinkRule::Skip) continue;
        entries.push_back(std::move(entry));
    } while (FindNextFileW(search.Get(), &data));
    return entries;
}

void VisitFolderTree(const std::wstring& folder, TLinkRule links,
                     const std::function<void(const TFolderEntry&)>& visit) {
    for (const TFolderEntry& entry : ListFolder(folder, links)) {
        // Path has no trailing backslash, so one is added, because ListFolder appends names
        // directly to the folder.
        if (entry.IsFolder() && !entry.IsLink()) VisitFolderTree(entry.Path + L"\\", links, visit);
        visit(entry);
    }
}

}  // namespace kwz
