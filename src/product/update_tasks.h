// Update tasks: steps that an action runs on behalf of an installation, to
// remove what older versions left behind or to migrate a user's profile.
#pragma once

#include <memory>
#include <vector>

#include "core/installer_action.h"
#include "lib/string_list.h"
#include "product/profiles.h"

class TInstallerUpdateTask : public TInstallerPersistent {
public:
    // filesToDelete: the prepare action's list of full paths that it deletes
    // once every task has run; none when the uninstallation runs the task.
    virtual void Execute(kwz::TKWZStringList* filesToDelete) = 0;
};

using TInstallerUpdateTaskList = std::vector<std::unique_ptr<TInstallerUpdateTask>>;

// Unregisters and deletes the context-menu libraries of older versions.
class TInstallerUpdateTaskRemoveShellMenu : public TInstallerUpdateTask {
public:
    void Execute(kwz::TKWZStringList* filesToDelete) override;
};

// Removes the uninstall registrations "YAVO3" and "YAVO" that point into the
// installation folder.
class TInstallerUpdateTaskRemoveUninstallInfo : public TInstallerUpdateTask {
public:
    void Execute(kwz::TKWZStringList* filesToDelete) override;
};

// Removes the shortcuts that earlier versions made under fixed names.
class TInstallerUpdateTaskRemoveShortcuts : public TInstallerUpdateTask {
public:
    void Execute(kwz::TKWZStringList* filesToDelete) override;
};

// Undoes the registration program's registrations. The uninstall
// registration goes last, with RemoveUninstallRegistration.
class TInstallerUpdateTaskRemoveFromRegistry : public TInstallerUpdateTask {
public:
    void Execute(kwz::TKWZStringList* filesToDelete) override;
};

// Migrates one user profile to the folder the new version uses.
class TInstallerUpdateTaskUpdateConfigs : public TInstallerUpdateTask {
public:
    explicit TInstallerUpdateTaskUpdateConfigs(const TInstallerProfileInfo& profile) : Profile(profile) {}
    void Execute(kwz::TKWZStringList* filesToDelete) override;
    // Whether the profile's new folder already holds settings that are not
    // this migration's work (another copy's profile): the migration then
    // leaves both folders as they are.
    static bool KeepsNewProfile(const TInstallerProfileInfo& profile);

    const TInstallerProfileInfo& Profile;
};

// Removes the uninstall registration when it is this installation's (one
// that names another folder belongs to another copy of the product). The
// uninstallation calls it after the files are gone, so that an interrupted
// one stays listed and can be run again.
void RemoveUninstallRegistration();
