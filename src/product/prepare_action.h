// Clears the way for the new files: finds the users' profiles, backs the
// installation and the profiles up into a ZIP archive, runs the update tasks
// and deletes what the old installation leaves that the new one does not keep.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/file_list.h"
#include "core/installer_action.h"
#include "lib/string_list.h"
#include "lib/win/user_accounts.h"
#include "product/profiles.h"
#include "product/update_tasks.h"

class TInstallerActionPrepare : public TInstallerAction {
public:
    void Execute() override;
    void PopulateSummary(TInstallerSummaryBuilder& builder) override;

    const TInstallerProfileInfoList& Profiles() const { return profiles_; }
    const TInstallerUpdateTaskList& UpdateTasks() const { return tasks_; }

    // Why a folder is no program's own (empty when it may be); tests replace it.
    static std::function<std::wstring(const std::wstring& folder)> ProtectedFolderReason;
    // The machine's user accounts; tests replace it.
    static std::function<std::unique_ptr<kwz::TKWZUserAccountInfoList>()> AccountsSource;
    // The name of a backup archive of the version being installed, made at
    // the local time: "z Before install 5.10 [2024.05.17 13-05-09].zip".
    static std::wstring BackupArchiveName(const std::wstring& version, const SYSTEMTIME& time);
    // The files of the installation and the profiles to archive, with their
    // names inside the archive (profiles must be populated).
    TInstallerFileList BackupList() const;

private:
    // The accounts' profile folders that exist and are no links.
    void PopulateProfiles();
    // The folders whose files this run may delete: the installation, the
    // profiles and the system folder (the old version's library there).
    std::vector<std::wstring> Places() const;
    void PopulateUpdateTasks();
    void Backup(kwz::TKWZStringList& filesToDelete);
    // Writes the archive under a temporary name, flushes it and moves it to
    // its name; records its path.
    void WriteArchive(const TInstallerFileList& files);
    // The backup archives that were cut short and those beyond the three
    // newest complete ones, never this run's archive.
    std::vector<std::wstring> ArchivesToRemove() const;
    // The version-3 profile folders are shared by every version-3 copy:
    // while another one stays installed, an update copies them to the new
    // folders but deletes none of them.
    void KeepSharedOldProfiles(kwz::TKWZStringList& filesToDelete) const;
    // The steps after the backup: what an update keeps, old archives,
    // obsolete files, the files about to be installed, the update tasks and
    // the deletions.
    void ClearTheWay(kwz::TKWZStringList& filesToDelete, const std::vector<std::wstring>& targets,
                  const std::vector<std::wstring>& oldArchives);
    void RunUpdateTasks(kwz::TKWZStringList& filesToDelete);
    // Removes the old profile folders of the migrated profiles that hold no
    // file any more (their files deleted by this run or by an earlier one
    // that was stopped).
    void RemoveEmptiedOldProfiles() const;
    // Lists the users whose new profile folder already holds settings of its
    // own: the update uses it as it is and leaves their old folder alone.
    void AddKeptProfiles(TInstallerSummaryBuilder& builder) const;
    void ReportProgress();

    TInstallerProfileInfoList profiles_;
    int32_t step_ = 0;
    TInstallerUpdateTaskList tasks_;
    int32_t stepTotal_ = 0;
    std::wstring archive_;  // the archive this run wrote, if any
};
