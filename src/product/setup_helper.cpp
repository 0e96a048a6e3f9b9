#include "product/setup_helper.h"

#include <windows.h>

#include <algorithm>
#include <vector>

#include "core/installer_errors.h"
#include "lib/long_paths.h"
#include "lib/streams.h"
#include "lib/strings.h"
#include "lib/win/file_utils.h"
#include "lib/win/folder_visitor.h"
#include "lib/win/reparse_points.h"

namespace {

bool CreateTree(const std::wstring& folder) {
    const std::wstring path = kwz::ExcludeTrailingBackslash(folder);
    if (path.empty()) return false;
    if (kwz::DirectoryExists(path)) return true;
    const std::wstring parent = kwz::ExcludeTrailingBackslash(kwz::ExtractFilePath(path));
    if (!parent.empty() && parent != path && !CreateTree(parent)) return false;
    return CreateDirectoryW(kwz::FileSystemPath(path).c_str(), nullptr) || kwz::DirectoryExists(path);
}

// Copies a file under a temporary name beside target and moves it over
// target: a link or a second name (hard link) at target is replaced as a
// name, never written through.
bool CopyOver(const std::wstring& source, const std::wstring& target) {
    wchar_t temp[MAX_PATH + 1] = {};
    if (GetTempFileNameW(kwz::ExtractFilePath(target).c_str(), L"~yp", 0, temp) == 0) return false;
    if (CopyFileW(kwz::FileSystemPath(source).c_str(), temp, FALSE) &&
        MoveFileExW(temp, kwz::FileSystemPath(target).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    DeleteFileW(temp);
    return false;
}

std::wstring CannotCopy(const std::wstring& source, const std::wstring& target) {
    return L"Cannot copy \"" + source + L"\" to \"" + target + L"\"";
}

// Reads up to count bytes, fewer only at the end of the stream.
size_t ReadFully(kwz::TStream& stream, char* buffer, size_t count) {
    size_t done = 0;
    while (done < count) {
        const size_t read = stream.Read(buffer + done, count - done);
        if (read == 0) break;
        done += read;
    }
    return done;
}

// Copies one file to target unless a file of that name is there: one with
// the same bytes is left as it is (an earlier copy), one with other bytes
// belongs to someone else and stops the copy.
bool CopyNew(const std::wstring& source, const std::wstring& target) {
    if (GetFileAttributesW(kwz::FileSystemPath(target).c_str()) == INVALID_FILE_ATTRIBUTES)
        return CopyOver(source, target);
    if (TSetupHelper::SameContent(source, target)) return true;
    throw EInstallerInstallError(CannotCopy(source, target) + L": a different file of that name is there");
}

// Copies the entries of source into target (both with a trailing
// backslash); target is made when the first entry is copied. False at the
// first failure, and for a target folder that is a link. A link in source
// leads out of the tree (or back into it): it is neither followed nor
// copied, so no other file's content is copied in its place.
bool CopyTree(const std::wstring& source, const std::wstring& target) {
    if (kwz::IsReparsePoint(kwz::ExcludeTrailingBackslash(target))) return false;
    const auto entries = kwz::TryListFolder(source, kwz::TLinkRule::Skip);
    if (!entries) return false;
    for (const kwz::TFolderEntry& entry : *entries) {
        if (!CreateTree(target)) return false;
        const bool ok = entry.IsFolder() ? CopyTree(entry.Path + L"\\", target + entry.Name + L"\\")
                                         : CopyNew(entry.Path, target + entry.Name);
        if (!ok) return false;
    }
    return true;
}

}  // namespace

void TSetupHelper::CopyFolder(const std::wstring& source, const std::wstring& target) {
    if (kwz::SameText(source, target)) return;
    const std::wstring from = kwz::IncludeTrailingBackslash(source);
    // Copying out of or into a linked folder would read or write elsewhere.
    const bool linked = kwz::IsReparsePoint(kwz::ExcludeTrailingBackslash(source)) ||
                        kwz::IsReparsePoint(kwz::ExcludeTrailingBackslash(target));
    if (linked || !kwz::DirectoryExists(from) || !CopyTree(from, kwz::IncludeTrailingBackslash(target)))
        throw EInstallerInstallError(CannotCopy(source, target));
}

void TSetupHelper::RemoveFromList(kwz::TKWZStringList& list, const std::wstring& folder) {
    for (size_t i = list.Count(); i-- > 0;)
        if (kwz::StartsText(folder, list[i])) list.Delete(i);
}

bool TSetupHelper::SameContent(const std::wstring& a, const std::wstring& b) {
    try {
        kwz::TFileStream first(a, kwz::FileMode::OpenRead), second(b, kwz::FileMode::OpenRead);
        if (first.Size() != second.Size()) return false;
        std::vector<char> one(1 << 16), two(1 << 16);
        for (;;) {
            const size_t count = ReadFully(first, one.data(), one.size());
            if (ReadFully(second, two.data(), two.size()) != count) return false;
            if (count == 0) return true;
            if (!std::equal(one.begin(), one.begin() + static_cast<ptrdiff_t>(count), two.begin())) return false;
        }
    } catch (const kwz::Exception&) {
        return false;
    }
}

void TSetupHelper::RemoveEmptyFolders(const std::wstring& folder) {
    const std::wstring path = kwz::ExcludeTrailingBackslash(folder);
    if (!kwz::DirectoryExists(path) || kwz::IsReparsePoint(path)) return;
    // Each removal fails, as it should, while anything is left inside.
    kwz::VisitFolderTree(path + L"\\", kwz::TLinkRule::Skip, [](const kwz::TFolderEntry& entry) {
        if (entry.IsFolder()) RemoveDirectoryW(kwz::FileSystemPath(entry.Path).c_str());
    });
    RemoveDirectoryW(kwz::FileSystemPath(path).c_str());
}
