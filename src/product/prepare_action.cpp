#include "product/prepare_action.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <set>
#include <vector>

#include "core/application_repository.h"
#include "core/extract_action.h"
#include "core/extract_targets.h"
#include "core/file_list.h"
#include "core/file_deletion.h"
#include "core/installer.h"
#include "core/installer_errors.h"
#include "core/installer_resources.h"
#include "core/package/installer_script.h"
#include "core/summary_builder.h"
#include "core/language_keys.h"
#include "lib/long_paths.h"
#include "lib/strings.h"
#include "lib/win/file_utils.h"
#include "lib/win/folder_visitor.h"
#include "lib/win/handles.h"
#include "lib/win/os_error.h"
#include "lib/win/protected_folders.h"
#include "lib/win/reparse_points.h"
#include "lib/win/run_log.h"
#include "lib/replacing_file_stream.h"
#include "lib/zip_writer.h"
#include "product/product_info_yavo.h"
#include "product/setup_helper.h"

std::function<std::unique_ptr<kwz::TKWZUserAccountInfoList>()> TInstallerActionPrepare::AccountsSource = [] {
    return kwz::TKWZUserAccounts::Populate();
};
std::function<std::wstring(const std::wstring&)> TInstallerActionPrepare::ProtectedFolderReason =
    kwz::ProtectedFolderReason;

namespace {

// How many complete backup archives stay.
constexpr size_t kKeptArchives = 3;

// The system's reason for a failure, when the exception carries one.
uint32_t SystemCodeOf(const kwz::Exception& e) {
    const auto* stream = dynamic_cast<const kwz::EStreamError*>(&e);
    return stream ? stream->SystemCode() : 0;
}

// The message of a failure of the backup archive itself (created, written,
// completed or moved to its name): the archive, and the system's reason (a
// full disk says so), or the failure's own message when the system gave none.
std::wstring ArchiveFailure(const std::wstring& path, const kwz::TTextId& what, const kwz::Exception& e) {
    const uint32_t code = SystemCodeOf(e);
    std::wstring reason = code ? kwz::SystemErrorMessage(code) : std::wstring();
    if (reason.empty()) reason = code ? e.Message() + L" (" + std::to_wstring(code) + L")" : e.Message();
    return kwz::LocalText(what, {path, reason});
}

// Files that are never archived: caches the player rebuilds, and the
// updater, which the new version brings.
const wchar_t* const kNotArchived[] = {L"AlbumArts.cache", L"AlbumArts.db", L"AlbumArtsCache.db", L"AlbumArtCache.db",
                                       L"UpdateInstaller.exe"};

// Plug-in folders of older versions that the new one replaces, and the first
// installed version that still needs each.
struct ObsoleteFolder {
    const wchar_t* folder;
    int32_t keptFrom;  // INT32_MAX: obsolete whatever the installed version
};
const ObsoleteFolder kObsoleteFolders[] = {
    {L"Plugins\\yavo_SkyShelf\\", 4002}, {L"Plugins\\yavo_sendto\\", 4002},   {L"Plugins\\LevelGauge\\", 4002},
    {L"Plugins\\ShuffleList\\", 4002},   {L"Plugins\\MegaBlend\\", 4002},     {L"Plugins\\dec_webmx\\", 4699},
    {L"Plugins\\yavo_inputMPX\\", 5030}, {L"Plugins\\yavo_scrobbler\\", INT32_MAX},
    {L"Plugins\\yavo_tagLookup\\", INT32_MAX},
};

// The size of a file; false when it cannot be queried.
bool FileSize(const std::wstring& path, int64_t& size) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(kwz::FileSystemPath(path).c_str(), GetFileExInfoStandard, &data)) return false;
    size = (static_cast<int64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    return true;
}

// The system's error code of a failure to read the file, for a failure that
// carries none: the file is asked once more.
DWORD FailureCode(const std::wstring& path) {
    const kwz::TFileHandle file(CreateFileW(kwz::FileSystemPath(path).c_str(), GENERIC_READ,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                            OPEN_EXISTING, 0, nullptr));
    return file ? ERROR_SUCCESS : GetLastError();
}

// An entry name of the archive: "/" between folders, as every reader expects.
std::wstring ArchiveEntryName(std::wstring name) {
    std::replace(name.begin(), name.end(), L'\\', L'/');
    return name;
}

// Locale comparison, case-sensitive.
bool LocaleLess(const std::wstring& a, const std::wstring& b) {
    return CompareStringW(LOCALE_USER_DEFAULT, 0, a.c_str(), static_cast<int>(a.size()), b.c_str(),
                          static_cast<int>(b.size())) == CSTR_LESS_THAN;
}

// The archive names of this program's backups: "z Before install " ... ".zip".
bool IsBackupArchiveName(const std::wstring& name) {
    static const std::wstring prefix = L"z Before install ", suffix = L".zip";
    return name.size() > prefix.size() + suffix.size() && kwz::StartsText(prefix, name) &&
           kwz::SameText(std::wstring_view(name).substr(name.size() - suffix.size()), suffix);
}

// The backup archives directly in folder, sorted by full path; none when the
// folder is a link (its archives are not this installation's).
std::vector<std::wstring> ListArchives(const std::wstring& folder) {
    std::vector<std::wstring> archives;
    if (kwz::IsReparsePoint(kwz::ExcludeTrailingBackslash(folder))) return archives;
    // The pattern also matches short names; the long name must match too.
    // A link or a second name of another file under an archive's name is not
    // this installation's archive: neither read nor deleted.
    const std::wstring pattern = L"z Before install *.zip";
    for (const kwz::TFolderEntry& entry : kwz::ListFolder(folder, kwz::TLinkRule::Skip, pattern))
        if (!entry.IsFolder() && IsBackupArchiveName(entry.Name) && !kwz::HasOtherNames(entry.Path))
            archives.push_back(entry.Path);
    std::sort(archives.begin(), archives.end(), LocaleLess);
    return archives;
}

enum class ArchiveState { Complete, Incomplete, Unreadable };

ArchiveState ReadArchiveState(const std::wstring& path) {
    try {
        kwz::TFileStream archive(path, kwz::FileMode::OpenRead);
        return kwz::IsCompleteZipArchive(archive) ? ArchiveState::Complete : ArchiveState::Incomplete;
    } catch (const kwz::Exception&) {
        return ArchiveState::Unreadable;
    }
}

// The archive folder of a profile: "Profiles\<account>\", and for a second
// account of the same name (another machine's user, an old profile folder)
// "Profiles\<account>~2\" and so on, so that no entry shadows another.
// prefixes holds the upper-case prefixes already given.
std::wstring UniqueProfilePrefix(const std::wstring& name, std::set<std::wstring>& prefixes) {
    for (int n = 1;; ++n) {
        const std::wstring prefix = L"Profiles\\" + name + (n == 1 ? std::wstring() : L"~" + std::to_wstring(n)) + L"\\";
        if (prefixes.insert(kwz::UpperCase(prefix)).second) return prefix;
    }
}

// The items of files that do not lie below folder.
TInstallerFileList WithoutFolder(const TInstallerFileList& files, const std::wstring& folder) {
    TInstallerFileList kept;
    for (const auto& item : files)
        if (!kwz::StartsText(folder, item.SourcePath)) kept.Add(item.SourcePath, item.TargetName);
    return kept;
}

void AddFolderFiles(kwz::TKWZStringList& list, const std::wstring& folder) {
    TInstallerFileList files;
    files.AddFolder(folder, std::wstring(), std::wstring());
    for (const auto& item : files) list.Add(item.SourcePath);
}

std::wstring SystemFolder() {
    wchar_t path[MAX_PATH + 1] = {};
    const UINT length = GetSystemDirectoryW(path, MAX_PATH + 1);
    if (length == 0 || length > MAX_PATH) return std::wstring();
    return kwz::IncludeTrailingBackslash(path);
}

// Deletes every listed file that lies in one of places and is reached there
// without passing through a link, then the folders that directly held one
// when they are left empty, deepest first. A file behind a link is someone
// else's and stays. A file that a program holds so that it can be neither
// deleted nor moved goes at the next restart, unless it is about to be
// installed: the extraction then deals with it (it keeps a file in use that
// already has the new content).
void DeleteFiles(const kwz::TKWZStringList& files, const std::set<std::wstring>& installing,
                 const std::vector<std::wstring>& places) {
    kwz::TLinkFreeFolders linkFree(places);
    std::vector<std::wstring> folders;
    folders.reserve(files.Count());
    for (const std::wstring& file : files) {
        if (!linkFree.Contains(kwz::ExtractFilePath(file))) {
            kwz::LogLine(L"Not deleted (behind a link or outside the installation): " + file);
            continue;
        }
        if (!DeleteFileWithRestartFallback(file) && !installing.count(kwz::UpperCase(file)))
            DeleteFileAtRestart(file);
        folders.push_back(kwz::ExtractFilePath(file));
    }
    kwz::TKWZStringList unique;
    for (std::wstring& folder : folders) unique.Add(std::move(folder));
    unique.RemoveDuplicatesIgnoreCase();
    folders.assign(unique.begin(), unique.end());
    std::sort(folders.begin(), folders.end(), LocaleLess);
    for (size_t i = folders.size(); i-- > 0;)
        if (RemoveDirectoryW(kwz::FileSystemPath(folders[i]).c_str()))
            kwz::LogLine(L"Deleted folder: " + folders[i]);
}

}  // namespace

std::wstring TInstallerActionPrepare::BackupArchiveName(const std::wstring& version, const SYSTEMTIME& time) {
    wchar_t stamp[32];
    std::swprintf(stamp, 32, L"%04u.%02u.%02u %02u-%02u-%02u", unsigned{time.wYear}, unsigned{time.wMonth},
                  unsigned{time.wDay}, unsigned{time.wHour}, unsigned{time.wMinute}, unsigned{time.wSecond});
    return L"z Before install " + version + L" [" + stamp + L"].zip";
}

void TInstallerActionPrepare::ReportProgress() {
    if (stepTotal_ <= 0) return;
    SetProgress(static_cast<int32_t>((int64_t{step_} * 100 + stepTotal_ / 2) / stepTotal_));
}

namespace {

// Whether a profile folder, old or new, is a link: its content lies
// elsewhere, and archiving, copying into or deleting it would reach a place
// that its owner chose (an elevated run must never follow that).
bool IsLinkedProfile(const std::wstring& oldPath, const std::wstring& newPath) {
    for (const std::wstring* path : {&oldPath, &newPath})
        if (kwz::IsReparsePoint(kwz::ExcludeTrailingBackslash(*path))) {
            kwz::LogLine(L"Skipped a profile folder that is a link: " + *path);
            return true;
        }
    return false;
}

}  // namespace

void TInstallerActionPrepare::PopulateProfiles() {
    TInstaller& installer = *CurrentInstaller;
    // Profile folders belong to the installation that uses them: only an
    // update of that installation migrates them, so only such a run archives
    // and deletes them. Any other run (a fresh install beside another copy,
    // an install over a copy it cannot update) leaves every one in place.
    if (!installer.HasFlag(ifUpdate)) {
        kwz::LogLine(L"Not an update: the users' profile folders stay as they are.");
        return;
    }
    if (installer.HasFlag(ifPortable)) {
        const std::wstring path = TInstallerProfileHelper::GetProfilePath(nullptr, 0);
        if (kwz::DirectoryExists(path) && !IsLinkedProfile(path, path)) profiles_.Add(L"SingleUser", path, path);
        return;
    }
    const std::unique_ptr<kwz::TKWZUserAccountInfoList> accounts = AccountsSource();
    if (!accounts) return;
    for (const kwz::TKWZUserAccountInfo& account : *accounts) {
        const std::wstring oldPath = TInstallerProfileHelper::GetOldProfilePath(&account);
        const std::wstring newPath = TInstallerProfileHelper::GetNewProfilePath(&account);
        if (kwz::DirectoryExists(oldPath) && !IsLinkedProfile(oldPath, newPath))
            profiles_.Add(account.Name, newPath, oldPath);
    }
}

std::vector<std::wstring> TInstallerActionPrepare::Places() const {
    std::vector<std::wstring> places{CurrentInstaller->DestPath()};
    for (size_t i = 0; i < profiles_.Count(); ++i) {
        places.push_back(profiles_.Items(i).OldPath);
        places.push_back(profiles_.Items(i).NewPath);
    }
    const std::wstring system = SystemFolder();
    if (!system.empty()) places.push_back(system);
    return places;
}

void TInstallerActionPrepare::PopulateUpdateTasks() {
    TInstaller& installer = *CurrentInstaller;
    const bool update = installer.HasFlag(ifUpdate);
    if (!installer.HasFlag(ifPortable) && (!update || installer.ProductInfo().GetInstalledVersion() < 4000)) {
        tasks_.push_back(std::make_unique<TInstallerUpdateTaskRemoveShellMenu>());
        tasks_.push_back(std::make_unique<TInstallerUpdateTaskRemoveUninstallInfo>());
        tasks_.push_back(std::make_unique<TInstallerUpdateTaskRemoveShortcuts>());
    }
    if (update)
        for (size_t i = 0; i < profiles_.Count(); ++i)
            tasks_.push_back(std::make_unique<TInstallerUpdateTaskUpdateConfigs>(profiles_.Items(i)));
}

TInstallerFileList TInstallerActionPrepare::BackupList() const {
    TInstaller& installer = *CurrentInstaller;
    const std::wstring& dest = installer.DestPath();
    const std::wstring exclude = dest + L"!Backup\\";
    TInstallerFileList files;
    if (installer.HasFlag(ifPortable)) {
        files.AddFolder(dest, exclude, std::wstring());
    } else {
        std::set<std::wstring> prefixes;
        for (size_t i = 0; i < profiles_.Count(); ++i) {
            const TInstallerProfileInfo& profile = profiles_.Items(i);
            files.AddFolder(profile.OldPath, exclude, UniqueProfilePrefix(profile.Name, prefixes));
        }
        files.AddFolder(dest, exclude, L"Program\\");
    }
    // The portable profile inside the installation folder, like every
    // profile folder, is only archived and removed by an update.
    if (installer.HasFlag(ifUpdate)) return files;
    return WithoutFolder(files, dest + L"Profile\\");
}

void TInstallerActionPrepare::Backup(kwz::TKWZStringList& filesToDelete) {
    stepTotal_ = static_cast<int32_t>(tasks_.size());
    if (CurrentInstaller->HasFlag(ifNoBackup)) return;

    TInstallerFileList files = BackupList();
    // Remainders of interrupted writes are deleted, never archived.
    files.RemoveWriteLeftovers();
    stepTotal_ += static_cast<int32_t>(files.Count());
    for (const auto& item : files) filesToDelete.Add(item.SourcePath);
    for (const wchar_t* name : kNotArchived) files.RemoveByName(name);

    SetStatusText(Text(keys::kStatusBackup));
    // The archive holds any number of files of any size (Zip64 where
    // needed): only the disk can end a backup, and its failure says so.
    if (files.Count() == 0) return;
    WriteArchive(files);
}

void TInstallerActionPrepare::WriteArchive(const TInstallerFileList& files) {
    TInstaller& installer = *CurrentInstaller;
    const std::wstring folder = installer.DestPath() + L"!Backup\\";
    // A linked backup folder would put the archive (the users' files) where
    // the link leads.
    if (!kwz::IsReachedWithoutLinks(installer.DestPath(), folder))
        throw EInstallerBackupError(kwz::LocalText(errors::kBackupFolderLink, {folder}));
    installer.ExtractHelper().ForceDirectories(folder);
    SYSTEMTIME now{};
    GetLocalTime(&now);
    const std::wstring path = folder + BackupArchiveName(installer.ProductInfo().GetVersion(), now);

    // The archive is written under a temporary name and takes its own name
    // only once complete and on the disk: an archive of that name is always
    // whole, and a backup that stops part-way leaves none (the originals are
    // all still in place then).
    std::unique_ptr<kwz::TReplacingFileStream> output;
    try {
        output = std::make_unique<kwz::TReplacingFileStream>(path);
    } catch (const kwz::Exception& e) {
        throw EInstallerBackupError(ArchiveFailure(path, errors::kBackupNotCreated, e));
    }
    {
        // Files are compressed on every core while the next ones are read;
        // the writer reports a failure of the archive as EZipOutputError,
        // whichever file is being read then.
        kwz::TZipWriter archive(*output);
        for (const auto& item : files) {
            ++step_;
            int64_t size = 0;
            try {
                kwz::TFileStream source(item.SourcePath, kwz::FileMode::OpenRead);
                size = source.Size();
                archive.AddStream(ArchiveEntryName(item.TargetName), source, kwz::FileDosDateTime(item.SourcePath));
            } catch (const kwz::EZipOutputError& e) {
                throw EInstallerBackupError(ArchiveFailure(path, errors::kBackupNotWritten, e));
            } catch (const kwz::Exception& e) {
                if (size == 0) FileSize(item.SourcePath, size);
                const uint32_t code = SystemCodeOf(e);
                throw EInstallerBackupError(kwz::LocalText(
                    errors::kBackupFile,
                    {item.SourcePath, std::to_wstring(size), e.Message(),
                     kwz::SystemErrorMessage(code ? code : FailureCode(item.SourcePath))}));
            }
            ReportProgress();
        }
        try {
            archive.Close();
        } catch (const kwz::EZipOutputError& e) {
            throw EInstallerBackupError(ArchiveFailure(path, errors::kBackupNotWritten, e));
        } catch (const kwz::Exception& e) {
            throw EInstallerBackupError(ArchiveFailure(path, errors::kBackupNotCompleted, e));
        }
    }
    try {
        output->Flush();
        output->Commit();
    } catch (const kwz::Exception& e) {
        throw EInstallerBackupError(ArchiveFailure(path, errors::kBackupNotCompleted, e));
    }
    archive_ = path;
    kwz::LogLine(L"Written: " + path);
}

std::vector<std::wstring> TInstallerActionPrepare::ArchivesToRemove() const {
    std::vector<std::wstring> remove;
    std::vector<std::wstring> complete;
    for (const std::wstring& archive : ListArchives(CurrentInstaller->DestPath() + L"!Backup\\")) {
        switch (ReadArchiveState(archive)) {
            case ArchiveState::Complete:
                complete.push_back(archive);
                break;
            case ArchiveState::Incomplete:
                // Cut short by a run that was stopped: it holds nothing whole.
                kwz::LogLine(L"Incomplete backup archive: " + archive);
                remove.push_back(archive);
                break;
            case ArchiveState::Unreadable:
                break;  // neither counted nor deleted
        }
    }
    // This run's archive stays whatever its place in the order (the version
    // being installed may sort before the others), then the newest others
    // until three are kept.
    const auto isCurrent = [this](const std::wstring& archive) {
        return !archive_.empty() && kwz::SameText(archive, archive_);
    };
    size_t kept = std::count_if(complete.begin(), complete.end(), isCurrent) > 0 ? 1 : 0;
    for (size_t i = complete.size(); i-- > 0;) {
        if (isCurrent(complete[i])) continue;
        if (kept < kKeptArchives)
            ++kept;
        else
            remove.push_back(complete[i]);
    }
    return remove;
}

void TInstallerActionPrepare::KeepSharedOldProfiles(kwz::TKWZStringList& filesToDelete) const {
    TInstaller& installer = *CurrentInstaller;
    if (!installer.HasFlag(ifUpdate) || installer.HasFlag(ifPortable) ||
        installer.ProductInfo().GetInstalledVersion() >= TProductInfoYAVO::kFirstWithCurrentShortcuts)
        return;
    std::wstring other;
    if (!TInstallerApplicationRepository::GetInstallPath(L"YAVO3", other) ||
        kwz::StartsText(installer.DestPath(), kwz::IncludeTrailingBackslash(other)))
        return;
    for (size_t i = 0; i < profiles_.Count(); ++i) {
        const TInstallerProfileInfo& profile = profiles_.Items(i);
        if (kwz::SameText(profile.OldPath, profile.NewPath)) continue;
        kwz::LogLine(L"Kept for the copy in \"" + other + L"\": " + profile.OldPath);
        TSetupHelper::RemoveFromList(filesToDelete, profile.OldPath);
    }
}

void TInstallerActionPrepare::RunUpdateTasks(kwz::TKWZStringList& filesToDelete) {
    SetStatusText(Text(keys::kStatusUpdateTasks));
    for (const auto& task : tasks_) {
        ++step_;
        task->Execute(&filesToDelete);
        ReportProgress();
    }
}

void TInstallerActionPrepare::Execute() {
    TInstaller& installer = *CurrentInstaller;
    const std::wstring& dest = installer.DestPath();
    // The installation folder's files are deleted below: refuse a folder
    // that is no program's own (a drive, a share, a folder of the shell),
    // whatever led here (an old registration, a stray PATH).
    const std::wstring reason = ProtectedFolderReason ? ProtectedFolderReason(dest) : std::wstring();
    if (!reason.empty())
        throw EInstallerInstallError(kwz::LocalText(refusals::kRemoveFrom, {dest, reason}));
    // The targets are checked as the extraction checks them, so a script
    // that names a forbidden target archives and deletes nothing.
    std::vector<std::wstring> targets;
    {
        TInstallerExtractHelper& helper = installer.ExtractHelper();
        const std::vector<std::wstring> roots = ExtractTargetRoots();
        for (const auto& file : installer.Resources().Script().Components)
            targets.push_back(helper.TargetPath(*file, roots));
    }

    step_ = 0;
    kwz::TKWZStringList filesToDelete;
    if (installer.HasFlag(ifUpdate) && installer.HasFlag(ifPortable) && installer.IsDestInProgramFiles())
        kwz::LogLine(L"The portable installation stays portable: its settings stay in \"" + dest + L"Profile\\\".");
    PopulateProfiles();
    PopulateUpdateTasks();
    Backup(filesToDelete);
    // From here on this run's archive holds the files as they are; when a
    // later step fails, the old archives beyond the newest ones still go, so
    // that runs repeated after a failure do not pile archives up.
    const std::vector<std::wstring> oldArchives = ArchivesToRemove();
    try {
        ClearTheWay(filesToDelete, targets, oldArchives);
    } catch (...) {
        kwz::TKWZStringList archives;
        for (const std::wstring& archive : oldArchives) archives.Add(archive);
        DeleteFiles(archives, {}, Places());
        throw;
    }
}

void TInstallerActionPrepare::ClearTheWay(kwz::TKWZStringList& filesToDelete, const std::vector<std::wstring>& targets,
                                       const std::vector<std::wstring>& oldArchives) {
    TInstaller& installer = *CurrentInstaller;
    const std::wstring& dest = installer.DestPath();
    TInstallerProductInfo& product = installer.ProductInfo();
    KeepSharedOldProfiles(filesToDelete);

    // The user's add-ins, icons, data, encoders and skins stay (backed up).
    if (installer.HasFlag(ifUpdate)) {
        if (product.GetInstalledVersion() >= 3600) TSetupHelper::RemoveFromList(filesToDelete, dest + L"Plugins\\");
        for (const wchar_t* folder : {L"Icons\\", L"System\\Data\\", L"System\\Encoders\\", L"Skins\\"})
            TSetupHelper::RemoveFromList(filesToDelete, dest + folder);
    }

    // The remainders of interrupted writes (a partial archive among them)
    // go, wherever they lie in the installation.
    for (const std::wstring& leftover : WriteLeftovers(dest)) {
        kwz::LogLine(L"Left by an interrupted run: " + leftover);
        filesToDelete.Add(leftover);
    }
    for (const std::wstring& archive : oldArchives) filesToDelete.Add(archive);

    // Files that older versions installed and the new one replaces.
    const std::wstring system = SystemFolder();
    if (!system.empty() && kwz::FileExists(system + L"OptimFROG.dll")) filesToDelete.Add(system + L"OptimFROG.dll");
    const int32_t installed = product.GetInstalledVersion();
    for (const ObsoleteFolder& obsolete : kObsoleteFolders)
        if (installed < obsolete.keptFrom && kwz::IsReachedWithoutLinks(dest, dest + obsolete.folder))
            AddFolderFiles(filesToDelete, dest + obsolete.folder);

    // The files about to be installed go too, so that a locked old copy is
    // moved out of the way.
    std::set<std::wstring> installing;
    for (const std::wstring& target : targets) {
        installing.insert(kwz::UpperCase(target));
        filesToDelete.Add(target);
    }

    filesToDelete.RemoveDuplicatesIgnoreCase();
    // The configuration file stays in place (it was backed up): the
    // configuration action keeps its sections other than its own. The
    // uninstaller and its data package stay until the extraction replaces
    // them, so that the registration never names a missing uninstaller.
    for (size_t i = filesToDelete.Count(); i-- > 0;)
        for (const wchar_t* kept : {L"YAVO.ini", L"Uninstall.exe", L"Uninstall.dat"})
            if (kwz::SameText(filesToDelete[i], dest + kept)) {
                filesToDelete.Delete(i);
                break;
            }

    RunUpdateTasks(filesToDelete);
    SetStatusText(Text(keys::kStatusObsoleteFiles));
    DeleteFiles(filesToDelete, installing, Places());
    RemoveEmptiedOldProfiles();
}

void TInstallerActionPrepare::RemoveEmptiedOldProfiles() const {
    for (size_t i = 0; i < profiles_.Count(); ++i) {
        const TInstallerProfileInfo& profile = profiles_.Items(i);
        if (kwz::SameText(profile.OldPath, profile.NewPath)) continue;
        TInstallerFileList left;
        left.AddFolder(profile.OldPath, std::wstring(), std::wstring());
        if (left.Count() > 0) continue;
        TSetupHelper::RemoveEmptyFolders(profile.OldPath);
        if (!kwz::DirectoryExists(profile.OldPath)) kwz::LogLine(L"Deleted folder: " + profile.OldPath);
    }
}

void TInstallerActionPrepare::AddKeptProfiles(TInstallerSummaryBuilder& builder) const {
    if (CurrentInstaller->HasFlag(ifPortable)) return;
    const std::unique_ptr<kwz::TKWZUserAccountInfoList> accounts = AccountsSource();
    if (!accounts) return;
    bool first = true;
    for (const kwz::TKWZUserAccountInfo& account : *accounts) {
        const TInstallerProfileInfo profile{account.Name, TInstallerProfileHelper::GetNewProfilePath(&account),
                                            TInstallerProfileHelper::GetOldProfilePath(&account)};
        if (!kwz::DirectoryExists(profile.OldPath) || IsLinkedProfile(profile.OldPath, profile.NewPath) ||
            !TInstallerUpdateTaskUpdateConfigs::KeepsNewProfile(profile))
            continue;
        if (first) builder.SetHeading(kwz::LocalText(messages::kProfilesKept));
        first = false;
        builder.AddItem(kwz::LocalText(messages::kProfileKept, {profile.NewPath, profile.OldPath}));
    }
}

void TInstallerActionPrepare::PopulateSummary(TInstallerSummaryBuilder& builder) {
    TInstaller& installer = *CurrentInstaller;
    const bool update = installer.HasFlag(ifUpdate);
    const bool portable = installer.HasFlag(ifPortable);
    builder.SetHeadingText(keys::kSetupFolder);
    builder.AddItem(installer.DestPath());
    builder.SetHeadingText(keys::kSetupTitle);
    builder.AddItemText(update ? keys::kSetupUpdate : portable ? keys::kSetupPortable : keys::kSetupNormal);
    // An update keeps the installation's mode: a portable one says so.
    if (update && portable) builder.AddItemText(keys::kSetupPortable);
    // Only a copy in the destination is backed up: a fresh installation
    // has nothing to back up.
    const bool installedHere = installer.ProductInfo().GetInstalledVersion() > 0;
    if (installedHere && !installer.HasFlag(ifNoBackup)) builder.AddItemText(keys::kSetupBackup);
    if (update) AddKeptProfiles(builder);
    // Another copy that this run does not update.
    std::wstring found;
    if (!update && (installedHere ||
                    (!portable && TProductInfoYAVO::FindInstalledPath(found)))) {
        builder.SetHeadingText(keys::kSetupTitle);
        builder.AddItemText(keys::kSetupAnotherCopy);
    }
}
