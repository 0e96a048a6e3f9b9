/*
 * Gathers pairs of a source file and its target name, either added one by one or from whole folder
 * trees, and lets leftovers of interrupted writes or files of a given name be dropped afterwards.
 * AddFolder passes the root's length to the recursion, so every target name is the target prefix
 * plus the path below that root. Within each folder its files come first, then its subfolders in
 * logical order. Linked entries are never listed. WriteLeftovers lists a tree only to return its
 * temporary write files.
 */
#include "core/file_list.h"

#include <windows.h>
#include <shlwapi.h>

#include <algorithm>

#include "lib/replacing_file_stream.h"
#include "lib/strings.h"
#include "lib/win/file_utils.h"
#include "lib/win/folder_visitor.h"
#include "lib/win/reparse_points.h"

void TInstallerFileList::Add(const std::wstring& sourcePath, const std::wstring& targetName) {
    items_.push_back(TInstallerFileListItem{targetName, sourcePath});
}

void TInstallerFileList::AddFolder(const std::wstring& folder, const std::wstring& excludePrefix,
                                   const std::wstring& targetPrefix) {
    const std::wstring root = kwz::IncludeTrailingBackslash(folder);
    // A folder that is itself a link leads elsewhere: nothing there is the
    // tree's, whatever the folder is called.
    if (kwz::IsReparsePoint(kwz::ExcludeTrailingBackslash(root))) return;
    // Example: root "C:\A\" has length 5, so "C:\A\b\c.txt" gets the target name targetPrefix +
    // "b\c.txt".
    AddFolderFiles(root, root.size(), excludePrefix, targetPrefix);
}

void TInstallerFileList::AddFolderFiles(const std::wstring& folder, size_t rootLength,
                                        const std::wstring& excludePrefix, const std::wstring& targetPrefix) {
    // A folder matching the excluded prefix is skipped with its files and every subfolder below
    // it.
    if (!excludePrefix.empty() && kwz::StartsText(excludePrefix, folder)) return;

    // A linked folder (junction, symbolic link) leads out of the tree: what
    // lies there is not the tree's to list. A linked file's content is
    // another file's: neither listed nor read through.
    std::vector<std::wstring> subfolders;
    for (const kwz::TFolderEntry& entry : kwz::ListFolder(folder, kwz::TLinkRule::Skip)) {
        if (entry.IsFolder())
            subfolders.push_back(entry.Name);
        else
            Add(entry.Path, targetPrefix + entry.Path.substr(rootLength));
    }

    // StrCmpLogicalW compares runs of digits as numbers, so "v2" sorts before "v10".
    std::stable_sort(subfolders.begin(), subfolders.end(), [](const std::wstring& a, const std::wstring& b) {
        return StrCmpLogicalW(a.c_str(), b.c_str()) < 0;
    });
    for (const std::wstring& name : subfolders)
        AddFolderFiles(folder + name + L'\\', rootLength, excludePrefix, targetPrefix);
}

std::vector<std::wstring> TInstallerFileList::RemoveWriteLeftovers() {
    std::vector<std::wstring> removed;
    const auto leftover = [](const TInstallerFileListItem& item) {
        return kwz::TReplacingFileStream::IsTempName(kwz::ExtractFileName(item.SourcePath));
    };
    // The paths are collected before erasing, because remove_if leaves the elements it moves out
    // unspecified.
    for (const auto& item : items_)
        if (leftover(item)) removed.push_back(item.SourcePath);
    items_.erase(std::remove_if(items_.begin(), items_.end(), leftover), items_.end());
    return removed;
}

std::vector<std::wstring> WriteLeftovers(const std::wstring& folder) {
    TInstallerFileList files;
    files.AddFolder(folder, std::wstring(), std::wstring());
    return files.RemoveWriteLeftovers();
}

void TInstallerFileList::RemoveByName(const std::wstring& fileName) {
    // Walks backwards so that erasing an item shifts only items already checked. Every match is
    // removed, not just the first.
    for (size_t i = items_.size(); i-- > 0;)
        if (kwz::SameText(kwz::ExtractFileName(items_[i].SourcePath), fileName)) items_.erase(items_.begin() + i);
}
