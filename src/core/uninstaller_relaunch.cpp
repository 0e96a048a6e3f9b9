#include "core/uninstaller_relaunch.h"

#include <atomic>

#include "core/file_deletion.h"
#include "core/installer_types.h"
#include "lib/long_paths.h"
#include "lib/path_parts.h"
#include "lib/strings.h"
#include "lib/win/file_utils.h"
#include "lib/win/os_error.h"
#include "lib/win/shell_folders.h"
#include "lib/win/run_log.h"

namespace {

// The name of the private folders of the relaunch begins with this.
constexpr wchar_t kCopyFolderPrefix[] = L"YAVO-";

// Deletes a file or an empty folder at the next restart. The temporary copies
// are not part of the installation: their schedule asks for no restart.
void DeleteAtRestart(const std::wstring& path) {
    MoveFileExW(kwz::FileSystemPath(kwz::ExcludeTrailingBackslash(path)).c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
}

// Schedules the private folder for deletion when the relaunch is over, so
// that the schedule follows those of the files in it.
class TFolderDeletionAtRestart {
public:
    explicit TFolderDeletionAtRestart(std::wstring folder) : folder_(std::move(folder)) {}
    ~TFolderDeletionAtRestart() { DeleteAtRestart(folder_); }
    TFolderDeletionAtRestart(const TFolderDeletionAtRestart&) = delete;
    TFolderDeletionAtRestart& operator=(const TFolderDeletionAtRestart&) = delete;

private:
    std::wstring folder_;
};

}  // namespace

std::wstring CopyToTemp(const std::wstring& source, const std::wstring& folder) {
    const std::wstring target = folder + kwz::ExtractFileName(source);
    if (!CopyFileW(kwz::FileSystemPath(source).c_str(), kwz::FileSystemPath(target).c_str(), FALSE))
        kwz::RaiseLastOSError(source + L" -> " + target);
    DeleteAtRestart(target);
    return target;
}

std::wstring TempCopyArguments(const std::wstring& installFolder, DWORD firstProcessId, const std::wstring& args) {
    std::wstring line = L"/PATH=\"" + kwz::IncludeTrailingBackslash(installFolder) + L"\" /HANDOVER=" +
                        std::to_wstring(firstProcessId);
    if (!args.empty()) line += L" " + args;
    return line;
}

int RelaunchFromTemp(const std::wstring& exePath, const std::wstring& installFolder, const std::wstring& args) {
    // The copy runs with administrator rights: no unelevated program may
    // replace the executable or the data package it reads.
    const std::wstring folder = kwz::CreateUniqueTempFolder(kCopyFolderPrefix, true);
    std::wstring copy;
    {
        TFolderDeletionAtRestart folderDeletion(folder);
        copy = CopyToTemp(exePath, folder);
        CopyToTemp(kwz::ChangeFileExt(exePath, L".dat"), folder);
    }
    // This process holds no folder of the installation while it waits.
    SetCurrentDirectoryW(folder.c_str());

    kwz::TShellStart start;
    start.Verb = L"open";
    start.File = copy;
    start.Parameters = TempCopyArguments(installFolder, GetCurrentProcessId(), args);
    start.Directory = folder;
    start.Show = SW_SHOW;
    start.Mask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
    DWORD error = ERROR_SUCCESS;
    kwz::TKernelHandle process = kwz::ShellStartProcess(start, error);
    if (error != ERROR_SUCCESS) kwz::RaiseOSError(error, copy);
    if (!process) kwz::RaiseOSError(ERROR_GEN_FAILURE, copy);
    const DWORD code = kwz::WaitForExitCode(process.Get());
    // A copy that hands over ends this process itself with the run's result,
    // so this wait never returns then. A copy that ends first did not finish
    // (killed, crashed, or it could not take the hand-over), whatever code
    // the system reports for it: whoever waits for the uninstaller must not
    // read success.
    kwz::LogLine(L"Error: the uninstaller's copy ended without handing over its result (exit code " +
                 std::to_wstring(code) + L"); the uninstallation did not finish.");
    return ExitCode::Failure;
}

std::unique_ptr<TUninstallerHandOver> TUninstallerHandOver::Take(const std::wstring& processId,
                                                                 const std::wstring& installFolder) {
    // A process id is a 32-bit number: a larger one never wraps around to
    // name another process.
    unsigned long long number = 0;
    if (processId.empty() || processId.size() > 10) return nullptr;
    for (wchar_t c : processId) {
        if (c < L'0' || c > L'9') return nullptr;
        number = number * 10 + static_cast<unsigned long long>(c - L'0');
    }
    if (number > 0xFFFFFFFFull) return nullptr;
    const DWORD id = static_cast<DWORD>(number);
    kwz::TKernelHandle process(
        OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id));
    if (!process) return nullptr;
    // Only the uninstaller of this installation is ever ended.
    const std::wstring expected = kwz::IncludeTrailingBackslash(installFolder) + L"Uninstall.exe";
    if (!kwz::SameText(kwz::ProcessImagePath(process.Get()), expected)) return nullptr;
    // Started without rights, the first process is the elevated copy of a
    // user's process that runs the same uninstaller and waits for it. That
    // parent is only waited for, never ended; one that began later is a
    // reused process id, not the parent.
    kwz::TKernelHandle parent(
        OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, kwz::ParentProcessId(id)));
    if (parent && (!kwz::SameText(kwz::ProcessImagePath(parent.Get()), expected) ||
                   !kwz::StartedBefore(parent.Get(), process.Get())))
        parent.Reset();
    return std::unique_ptr<TUninstallerHandOver>(new TUninstallerHandOver(std::move(process), std::move(parent)));
}

namespace {

// Read by the worker's actions, set and cleared by the main thread before
// and after the run.
std::atomic<TUninstallerHandOver*> currentHandOver{nullptr};

}  // namespace

TUninstallerHandOver::TUninstallerHandOver(kwz::TKernelHandle process, kwz::TKernelHandle parent)
    : process_(std::move(process)), parent_(std::move(parent)) {
    currentHandOver = this;
}

TUninstallerHandOver::~TUninstallerHandOver() {
    TUninstallerHandOver* self = this;
    currentHandOver.compare_exchange_strong(self, nullptr);
}

TUninstallerHandOver* TUninstallerHandOver::Current() { return currentHandOver; }

void TUninstallerHandOver::DeleteAfterRelease(const std::wstring& path) { pending_.push_back(path); }

namespace {

// A new name of the write-leftover form ("~ypXXXX.tmp") in the file's own
// folder: a run killed before it deletes the renamed file leaves one that
// the next run of the product removes. Empty when none can be made.
std::wstring AsideName(const std::wstring& path) {
    wchar_t name[MAX_PATH + 1] = {};
    if (GetTempFileNameW(kwz::ExtractFilePath(path).c_str(), L"~yp", 0, name) == 0) return std::wstring();
    return name;
}

// Renames a file that the first process runs (a running program can be
// renamed, not deleted) so that it can go once that process has ended.
bool MoveAside(const std::wstring& path, std::vector<std::wstring>& movedAside) {
    const std::wstring aside = AsideName(path);
    if (aside.empty()) return false;
    if (!MoveFileExW(kwz::FileSystemPath(path).c_str(), kwz::FileSystemPath(aside).c_str(),
                     MOVEFILE_REPLACE_EXISTING)) {
        DeleteFileW(kwz::FileSystemPath(aside).c_str());
        return false;
    }
    kwz::LogLine(L"Moved aside until the first process has ended: " + path + L" -> " + aside);
    movedAside.push_back(aside);
    return true;
}

}  // namespace

int TUninstallerHandOver::Release(int exitCode, DWORD timeoutMs) {
    // First what can be settled before the result is handed over, so that a
    // file that has to wait for the restart turns success into 3010.
    std::vector<std::wstring> movedAside, folders;
    for (const std::wstring& path : pending_) {
        if (kwz::DirectoryExists(path)) {
            folders.push_back(path);
            continue;
        }
        if (!kwz::FileExists(path)) continue;
        SetFileAttributesW(kwz::FileSystemPath(path).c_str(), FILE_ATTRIBUTE_NORMAL);
        if (DeleteFileW(kwz::FileSystemPath(path).c_str())) {
            kwz::LogLine(L"Deleted: " + path);
            continue;
        }
        if (!MoveAside(path, movedAside)) DeleteFileNowOrAtRestart(path);
    }
    pending_.clear();
    const int code =
        (exitCode == ExitCode::Success && RestartRequired()) ? ExitCode::RestartRequired : exitCode;

    // The first process only waits: ending it loses nothing, and its exit
    // code becomes this run's.
    if (TerminateProcess(process_.Get(), static_cast<UINT>(code))) {
        const HANDLE ended[] = {process_.Get(), parent_.Get()};
        WaitForMultipleObjects(parent_ ? 2 : 1, ended, TRUE, timeoutMs);
    }
    kwz::LogLine(L"Exit code handed to the first process: " + std::to_wstring(code));
    // Only a process that outlives the wait could still hold a renamed file;
    // it then goes at the restart (the result is handed over already).
    for (const std::wstring& aside : movedAside) DeleteFileNowOrAtRestart(aside);
    for (const std::wstring& path : folders) {
        // A folder that still holds something (the user's files, kept
        // backups) stays; one that holds only what waits for the restart goes
        // after it.
        if (RemoveDirectoryW(kwz::FileSystemPath(kwz::ExcludeTrailingBackslash(path)).c_str()))
            kwz::LogLine(L"Deleted folder: " + path);
        else if (GetLastError() != ERROR_DIR_NOT_EMPTY)
            DeleteAtRestart(path);
        else
            RemoveFolderAfterScheduledContent(path);
    }
    return code;
}

bool IsUninstallerCopyFolder(const std::wstring& folder) {
    const std::wstring temp = kwz::IncludeTrailingBackslash(kwz::GetTempFolder());
    const std::wstring own = kwz::IncludeTrailingBackslash(folder);
    if (kwz::SameText(own, temp)) return true;
    // A private folder of the relaunch, or a folder inside one.
    return kwz::StartsText(temp + kCopyFolderPrefix, own);
}
