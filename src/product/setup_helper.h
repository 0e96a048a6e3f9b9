// Folder copies and list filtering shared by the product's actions.
#pragma once

#include <string>

#include "lib/string_list.h"

class TSetupHelper {
public:
    // Copies the folder tree source to target (nothing when equal ignoring
    // case); raises EInstallerInstallError "Cannot copy "%s" to "%s"" on failure
    // and when either folder is a link. Links inside source are skipped.
    static void CopyFolder(const std::wstring& source, const std::wstring& target);
    // Removes every entry that starts with folder, ignoring case, last to first.
    static void RemoveFromList(kwz::TKWZStringList& list, const std::wstring& folder);
};
