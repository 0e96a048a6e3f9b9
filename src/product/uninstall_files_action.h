// The last step of an uninstallation: deletes the files the installation
// recorded, removes the folders they leave empty and, on request, the backup
// archives and the users' content; then the shortcuts and the uninstall
// registration, so that a stopped uninstallation stays listed.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/installer_action.h"
#include "lib/string_list.h"

class TInstallerActionUninstallFiles : public TInstallerAction {
public:
    // A folder to remove: an unmarked one only when it is empty, a marked one
    // with everything in it.
    struct TFolder {
        std::wstring Path;  // trailing backslash
        bool Marked = false;
    };

    void Execute() override;

    // The recorded files of "Uninstall.ini" as full paths inside DestPath,
    // each once (ignoring case). A record that would lead outside the
    // installation folder (an absolute or drive-relative name, "..") is
    // skipped, and so is one reached through a link (the installation
    // folder or a folder on the way is a junction or symbolic link). A list
    // not in the form the installation writes raises "Package was corrupted".
    static std::unique_ptr<kwz::TKWZStringList> CreateFileList();
    // Every subfolder of DestPath, deepest first, unmarked; then, by the
    // choices, "!Backup\", the portable profile or DestPath itself and the
    // users' profile folders, marked.
    static std::vector<TFolder> CreateFolderList();
};
