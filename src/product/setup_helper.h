// Folder copies and list filtering shared by the product's actions.
#pragma once

#include <string>

#include "lib/string_list.h"

class TSetupHelper {
public:
    // Copies the folder tree source to target (nothing when equal ignoring
    // case); raises EInstallerInstallError "Cannot copy "%s" to "%s"" on failure
    // and when either folder is a link. Links inside source are skipped.
    // A file of source whose name exists in target is never copied over
    // it: with the same bytes it counts as copied, with other bytes the
    // copy stops with an EInstallerInstallError naming both files.
    static void CopyFolder(const std::wstring& source, const std::wstring& target);
    // Whether two files hold the same bytes; false when either cannot be read.
    static bool SameContent(const std::wstring& a, const std::wstring& b);
    // Removes folder and the folders below it that hold no file, deepest
    // first; a folder that holds a file, and a link, stay (and so do the
    // folders above them).
    static void RemoveEmptyFolders(const std::wstring& folder);
    // Removes every entry that starts with folder, ignoring case, last to first.
    static void RemoveFromList(kwz::TKWZStringList& list, const std::wstring& folder);
};
