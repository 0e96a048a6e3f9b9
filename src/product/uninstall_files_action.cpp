#include "product/uninstall_files_action.h"

#include <windows.h>

#include "core/destination.h"
#include "core/file_deletion.h"
#include "core/file_list.h"
#include "core/installer.h"
#include "core/installer_resources.h"
#include "core/package/uninstall_records.h"
#include "core/uninstaller_relaunch.h"
#include "lib/ini_file.h"
#include "lib/long_paths.h"
#include "lib/strings.h"
#include "lib/win/file_utils.h"
#include "lib/win/folder_visitor.h"
#include "lib/win/reparse_points.h"
#include "lib/win/user_accounts.h"
#include "lib/win/run_log.h"
#include "product/profiles.h"
#include "product/update_tasks.h"

namespace {

// The uninstaller's own files: the first process of the hand-over runs the
// one and may hold the other until it has ended.
constexpr const wchar_t* kUninstallerFiles[] = {L"Uninstall.exe", L"Uninstall.dat"};

// A step of dots and spaces only: "..", or a form the system reads as such
// (it drops trailing dots and spaces).
bool IsDotStep(const std::wstring& step) {
    return step.find(L'.') != std::wstring::npos && step.find_first_not_of(L". ") == std::wstring::npos;
}

// Whether a record of "Uninstall.ini", joined to the installation folder,
// names a file inside it: a relative name without a drive or stream colon
// and without ".." steps, whose full form lies below dest.
bool IsInsideInstallation(const std::wstring& dest, const std::wstring& record) {
    if (record.empty() || record[0] == L'\\' || record[0] == L'/') return false;
    if (record.find(L':') != std::wstring::npos) return false;
    for (size_t start = 0;;) {
        const size_t end = record.find_first_of(L"\\/", start);
        if (IsDotStep(record.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start)))
            return false;
        if (end == std::wstring::npos) break;
        start = end + 1;
    }
    const std::wstring full = kwz::ExpandFileName(dest + record);
    return full.size() > dest.size() && kwz::StartsText(dest, full);
}

int32_t Percent(size_t done, size_t total) {
    return total == 0 ? 100 : static_cast<int32_t>((done * 200 + total) / (2 * total));
}

// Appends the subfolders of folder (trailing backslash), each after its own
// subfolders. Links are neither entered nor listed: what they lead to is not
// the installation's, and removing the link is not either.
void AddSubfolders(const std::wstring& folder, std::vector<TInstallerActionUninstallFiles::TFolder>& list) {
    kwz::VisitFolderTree(folder, kwz::TLinkRule::Skip, [&list](const kwz::TFolderEntry& entry) {
        if (entry.IsFolder()) list.push_back({entry.Path + L"\\", false});
    });
}

bool IsUninstallerFile(const std::wstring& dest, const std::wstring& path) {
    for (const wchar_t* name : kUninstallerFiles)
        if (kwz::SameText(path, dest + name)) return true;
    return false;
}

// Deletes the installation folder with everything in it but the
// uninstaller's files when they are left for the hand-over; the folder goes
// when that leaves it empty.
void DeleteInstallationFolder(const std::wstring& dest, bool keepUninstaller) {
    if (!keepUninstaller) {
        DeleteFolderTree(dest, true);
        return;
    }
    // Links are listed to be removed as names; DeleteFolderTree never enters
    // a folder link.
    std::vector<std::wstring> files, folders;
    for (const kwz::TFolderEntry& entry : kwz::ListFolder(dest, kwz::TLinkRule::Report))
        (entry.IsFolder() ? folders : files).push_back(entry.Path);
    for (const std::wstring& file : files)
        if (!IsUninstallerFile(dest, file) && !DeleteFileNowOrAtRestart(file)) return;
    for (const std::wstring& folder : folders)
        if (!DeleteFolderTree(folder, true) && kwz::DirectoryExists(folder)) {
            // A folder left holding only what waits for the restart is
            // scheduled itself; the walk goes on.
            if (!RemoveFolderAfterScheduledContent(folder)) return;
        }
}

}  // namespace

std::unique_ptr<kwz::TKWZStringList> TInstallerActionUninstallFiles::CreateFileList() {
    TInstaller& installer = *CurrentInstaller;
    const TInstallerResources::TFileBytes ini = installer.Resources().LocateFile(L"Uninstall.ini");
    const std::wstring& dest = installer.DestPath();
    auto list = std::make_unique<kwz::TKWZStringList>();
    kwz::TLinkFreeFolders linkFree({dest});
    for (const std::wstring& record : ReadUninstallRecords(ini.Data, ini.Size)) {
        if (!IsInsideInstallation(dest, record)) continue;
        // A recorded name whose folder is now a link leads to someone else's
        // file of that name.
        if (!linkFree.Contains(kwz::ExtractFilePath(dest + record))) {
            kwz::LogLine(L"Not deleted (behind a link): " + dest + record);
            continue;
        }
        list->Add(dest + record);
    }
    list->RemoveDuplicatesIgnoreCase();
    return list;
}

std::vector<TInstallerActionUninstallFiles::TFolder> TInstallerActionUninstallFiles::CreateFolderList() {
    TInstaller& installer = *CurrentInstaller;
    const std::wstring& dest = installer.DestPath();
    std::vector<TFolder> list;
    AddSubfolders(dest, list);
    const bool removeBackups = installer.Options.ReadBool(L"Common", L"RemoveBackups", installer.HasFlag(ifAuto));
    const bool removeContent = installer.Options.ReadBool(L"Common", L"RemoveContent", false);
    if (removeBackups) list.push_back({dest + L"!Backup\\", true});
    if (!removeContent) return list;
    list.push_back({removeBackups ? dest : dest + L"Profile\\", true});
    const kwz::TKWZIniFile config(dest + L"YAVO.ini");
    if (config.ReadBool(L"System", L"UserMode", false)) {
        const auto accounts = kwz::TKWZUserAccounts::Populate();
        for (const auto& account : *accounts) list.push_back({TInstallerProfileHelper::GetNewProfilePath(&account), true});
    }
    return list;
}

void TInstallerActionUninstallFiles::Execute() {
    TInstaller& installer = *CurrentInstaller;
    const std::wstring& dest = installer.DestPath();
    // The folder is deleted into: never one that is not the product's own,
    // however it was named (an uninstaller copied elsewhere, an old
    // registration).
    CheckedDestination(dest, true);

    const std::vector<TFolder> folders = CreateFolderList();
    const std::unique_ptr<kwz::TKWZStringList> files = CreateFileList();
    // Temporary files that an interrupted write left go with the recorded ones.
    for (const std::wstring& leftover : WriteLeftovers(dest)) {
        kwz::LogLine(L"Left by an interrupted run: " + leftover);
        files->Add(leftover);
    }
    SetStatusText(Text(keys::kStatusShellRemoval));

    // The first process of the hand-over runs the installed uninstaller: its
    // files and the folder go once it has ended, without a restart.
    TUninstallerHandOver* handOver = TUninstallerHandOver::Current();
    if (handOver) {
        for (const wchar_t* name : kUninstallerFiles) handOver->DeleteAfterRelease(dest + name);
        handOver->DeleteAfterRelease(dest);
    }

    const size_t total = files->Count() + folders.size();
    size_t done = 0;
    for (const std::wstring& file : *files) {
        // A file that can be neither deleted nor moved is deleted where it
        // stands at the next restart: nothing will be put there again.
        if (!handOver || !IsUninstallerFile(dest, file)) DeleteFileNowOrAtRestart(file);
        SetProgress(Percent(++done, total));
    }
    for (const TFolder& folder : folders) {
        if (!folder.Marked) {
            const std::wstring path = kwz::ExcludeTrailingBackslash(folder.Path);
            if (RemoveDirectoryW(kwz::FileSystemPath(path).c_str()))
                kwz::LogLine(L"Deleted folder: " + folder.Path);
            else
                RemoveFolderAfterScheduledContent(folder.Path);
        }
        else if (kwz::SameText(folder.Path, dest))
            DeleteInstallationFolder(dest, handOver != nullptr);
        else
            DeleteFolderTree(folder.Path, true);
        SetProgress(Percent(++done, total));
    }
    // What shows the installation goes last, so that an uninstallation that
    // was stopped can still be found and run again.
    TInstallerUpdateTaskRemoveShortcuts().Execute(nullptr);
    RemoveUninstallRegistration();
}
