// A list of files on disk with the names under which they are to be stored,
// for example inside an archive.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct TInstallerFileListItem {
    std::wstring TargetName;  // the name under which the file is stored
    std::wstring SourcePath;  // the full path of the file on disk
};

class TInstallerFileList {
public:
    void Add(const std::wstring& sourcePath, const std::wstring& targetName);
    // Appends every file below folder, recursively: the files of a folder in
    // the order the file system lists them, then its subfolders in natural
    // order ("2" before "10"). A folder whose path with a trailing backslash
    // begins with excludePrefix (ignoring case) is skipped with everything
    // below it; an empty prefix skips nothing. Links (junctions, symbolic
    // links, mount points) are neither entered nor listed, folder itself
    // included: a linked folder adds nothing. A file's target name is
    // targetPrefix followed by its path relative to folder.
    void AddFolder(const std::wstring& folder, const std::wstring& excludePrefix,
                   const std::wstring& targetPrefix);
    // Removes every item whose source file name (after the last backslash,
    // colon or slash) is fileName, ignoring case.
    void RemoveByName(const std::wstring& fileName);

    // Removes every item whose source file is the remainder of an interrupted
    // write of this program (see kwz::TReplacingFileStream::IsTempName) and
    // returns their source paths.
    std::vector<std::wstring> RemoveWriteLeftovers();

    size_t Count() const { return items_.size(); }
    TInstallerFileListItem& Items(size_t index) { return items_.at(index); }
    const TInstallerFileListItem& Items(size_t index) const { return items_.at(index); }

    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    void AddFolderFiles(const std::wstring& folder, size_t rootLength, const std::wstring& excludePrefix,
                        const std::wstring& targetPrefix);

    std::vector<TInstallerFileListItem> items_;
};

// The remainders of interrupted writes of this program anywhere below folder
// (links are not entered): temporary files that a killed run left. They are
// nobody's content and go with the next run over the folder.
std::vector<std::wstring> WriteLeftovers(const std::wstring& folder);
