#include "core/extract_action.h"

#include <windows.h>

#include <algorithm>
#include <set>

#include "core/application_repository.h"
#include "core/extract_targets.h"
#include "core/file_deletion.h"
#include "core/installer.h"
#include "core/installer_resources.h"
#include "core/language_keys.h"
#include "core/package/installer_script.h"
#include "core/package/package_builder.h"
#include "core/package/setup_package.h"
#include "core/package/uninstall_records.h"
#include "lib/ini_file.h"
#include "lib/long_paths.h"
#include "lib/strings.h"
#include "lib/win/file_utils.h"
#include "lib/win/md5.h"
#include "lib/win/message_box.h"
#include "lib/win/os_error.h"
#include "lib/win/run_log.h"

namespace {

// The uninstaller is copied from the executable's file in writes of this
// size; product files are written straight from the package's memory in
// writes of at most kLargeWrite bytes (few system calls, no copy).
constexpr size_t kWriteBuffer = 256 * 1024;
constexpr size_t kLargeWrite = 16 * 1024 * 1024;

// The system's reason for a failed stream: the code the stream kept, or the
// thread's last error when the stream was given none.
DWORD ReasonOf(const kwz::EStreamError& error) {
    return error.SystemCode() != 0 ? static_cast<DWORD>(error.SystemCode()) : GetLastError();
}

// The E1 text for the path, with the system's reason when one is known.
std::wstring CannotWrite(const std::wstring& path, DWORD code) {
    std::wstring text = TInstallerExtractHelper::FormatText(keys::kFileNotWritten, path);
    if (code != ERROR_SUCCESS) text += L"\r\n" + kwz::SystemErrorMessage(code);
    return text;
}

// Whether the file holds the stream's content (from its position on); a file
// that cannot be read counts as different. The stream's position is kept.
bool HoldsContent(const std::wstring& path, kwz::TStream& source) {
    const int64_t position = source.Position();
    const kwz::TMD5Digest packaged = kwz::MD5OfStream(source);
    source.SetPosition(position);
    try {
        return kwz::MD5OfFile(path) == packaged;
    } catch (const kwz::Exception&) {
        return false;
    }
}

}  // namespace

// --- TInstallerExtractHelper ---

std::wstring TInstallerExtractHelper::FormatText(const TLanguageKey& key, const std::wstring& argument) {
    return kwz::FormatStrings(CurrentInstaller->Resources().Text(key), {argument});
}

namespace {

bool CreateTree(const std::wstring& path) {
    if (path.empty()) return false;
    if (kwz::DirectoryExists(path)) return true;
    std::wstring parent = kwz::ExcludeTrailingBackslash(kwz::ExtractFilePath(path));
    if (!parent.empty() && parent != path && !CreateTree(parent)) return false;
    return CreateDirectoryW(kwz::FileSystemPath(path).c_str(), nullptr) || kwz::DirectoryExists(path);
}

}  // namespace

void TInstallerExtractHelper::ForceDirectories(const std::wstring& folder) {
    if (folder.empty()) return;
    if (!CreateTree(kwz::ExcludeTrailingBackslash(folder)))
        throw EInstallerInstallError(FormatText(keys::kFolderNotCreated, folder));
}

int TInstallerExtractHelper::AskInUse(const std::wstring& text) {
    int answer = IDIGNORE;
    CurrentInstaller->RunOnMainThread([&] {
        answer = kwz::ShowMessageBox(CurrentInstaller->DialogOwner(), text, kwz::LocalText(messages::kSetupBox),
                                     MB_ABORTRETRYIGNORE | MB_ICONWARNING | MB_DEFBUTTON2);
    });
    return answer;
}

bool TInstallerExtractHelper::CreateTargetStream(const std::wstring& path, kwz::TStream& source,
                                                 std::unique_ptr<kwz::TReplacingFileStream>& target) {
    // A file in use is left alone when it already has the packaged content.
    if (!kwz::CanOpenForWriting(path) && HoldsContent(path, source)) return false;
    try {
        target = std::make_unique<kwz::TReplacingFileStream>(path);
    } catch (const kwz::EFOpenError& e) {
        throw EInstallerInstallError(CannotWrite(path, ReasonOf(e)));
    }
    return true;
}

void TInstallerExtractHelper::PlaceFile(kwz::TReplacingFileStream& file) {
    const std::wstring& path = file.TargetName();
    if (file.TryReplace()) {
        kwz::LogLine(L"Written: " + path);
        return;
    }
    // A file in use can usually still be renamed; the new one takes its place.
    MoveFileW(kwz::FileSystemPath(path).c_str(), kwz::FileSystemPath(path + L".bak").c_str());
    for (;;) {
        if (file.TryReplace()) {
            kwz::LogLine(L"Written: " + path);
            return;
        }
        if (CurrentInstaller->HasFlag(ifSilent)) {
            // Nobody may be asked: the new file replaces the old one when the
            // system restarts, and the run ends asking for that restart.
            if (!ReplaceFileAtRestart(file.TempName(), path))
                throw EInstallerInstallError(CannotWrite(path, GetLastError()));
            file.Keep();
            kwz::LogLine(L"Written at the next restart (in use): " + path);
            return;
        }
        switch (AskInUse(FormatText(keys::kFileInUse, path))) {
            case IDRETRY:
                continue;
            case IDABORT:
                throw EInstallerInstallError(FormatText(keys::kFileNotWritten, path));
            default:
                kwz::LogLine(L"Not written (in use, ignored): " + path);
                return;  // the new file is dropped, the old one stays
        }
    }
}

std::wstring TInstallerExtractHelper::TargetPath(const TInstallerScriptFile& file,
                                                const std::vector<std::wstring>& roots) {
    std::wstring path = CurrentInstaller->Resources().ExpandPath(file.Name);
    CheckExtractTarget(path, roots);
    return path;
}

void TInstallerExtractHelper::Extract(const TInstallerScriptFile& file) {
    ExtractTo(file, TargetPath(file, ExtractTargetRoots()));
}

void TInstallerExtractHelper::ExtractTo(const TInstallerScriptFile& file, const std::wstring& targetPath) {
    ForceDirectories(kwz::ExtractFilePath(targetPath));
    const TInstallerResources::TFileBytes bytes = CurrentInstaller->Resources().LocateFile(file.GetDisplayName());
    kwz::TReadOnlyMemoryStream source(bytes.Data, bytes.Size);
    std::unique_ptr<kwz::TReplacingFileStream> target;
    if (!CreateTargetStream(targetPath, source, target)) {
        kwz::LogLine(L"Unchanged (in use, same content): " + targetPath);
        return;
    }
    try {
        for (size_t done = 0; done < bytes.Size;) {
            const size_t n = std::min(bytes.Size - done, kLargeWrite);
            target->WriteBuffer(bytes.Data + done, n);
            done += n;
        }
    } catch (const kwz::EWriteError& e) {
        // The partial file goes with the stream; the target is untouched.
        throw EInstallerInstallError(CannotWrite(targetPath, ReasonOf(e)));
    }
    PlaceFile(*target);
}

// --- TInstallerActionExtract ---

void TInstallerActionExtract::Execute() {
    SetStatusText(Text(keys::kStatusExtract));
    const std::wstring family = Resources().LanguageFamily();
    std::vector<const TInstallerScriptFile*> files;
    files.reserve(512);
    for (const auto& entry : Resources().Script().Components)
        if (entry->MatchesFamily(family)) files.push_back(entry.get());

    // Every target is checked before the first file is written, so that a
    // script that names a forbidden target changes nothing.
    TInstallerExtractHelper& helper = CurrentInstaller->ExtractHelper();
    const std::vector<std::wstring> roots = ExtractTargetRoots();
    std::vector<std::wstring> targets;
    targets.reserve(files.size());
    for (const auto* file : files) targets.push_back(helper.TargetPath(*file, roots));
    for (const wchar_t* name : {L"Uninstall.exe", L"Uninstall.dat"})
        CheckExtractTarget(CurrentInstaller->DestPath() + name, roots);

    const size_t n = files.size();
    for (size_t i = 0; i < n; ++i) {
        SetProgress(static_cast<int32_t>((i + 1) * 100 / n));
        helper.ExtractTo(*files[i], targets[i]);
    }
    SetStatusText(Text(keys::kStatusUninstaller));
    WriteUninstaller(files);
}

void AddUninstallPath(kwz::TKWZIniFile& ini, const std::wstring& path) {
    std::wstring expanded = CurrentInstaller->Resources().ExpandPath(path);
    int n = ini.ReadInteger(L"Uninstall", L"Count", 0);
    const std::wstring& dest = CurrentInstaller->DestPath();
    if (kwz::StartsText(dest, expanded)) expanded = expanded.substr(dest.size());
    ini.WriteString(L"Uninstall", std::to_wstring(n), expanded);
    ini.WriteInteger(L"Uninstall", L"Count", n + 1);
}

namespace {

// Copies the running executable over the uninstaller, through a temporary
// file, so that a failed copy leaves the previous uninstaller intact.
void CopyUninstaller(const std::wstring& self, const std::wstring& uninstaller) {
    std::unique_ptr<kwz::TReplacingFileStream> target;
    try {
        kwz::TFileStream source(self, kwz::FileMode::OpenRead);
        target = std::make_unique<kwz::TReplacingFileStream>(uninstaller);
        target->CopyFrom(source, source.Size(), kWriteBuffer);
        if (target->TryReplace()) {
            kwz::LogLine(L"Written: " + uninstaller);
            return;
        }
    } catch (const kwz::EStreamError& e) {
        const DWORD code = ReasonOf(e);
        target.reset();
        kwz::RaiseOSError(code, self + L" -> " + uninstaller);
    } catch (const kwz::Exception&) {
        // Reported below with the system's reason.
    }
    const DWORD code = GetLastError();
    target.reset();
    kwz::RaiseOSError(code, self + L" -> " + uninstaller);
}

// The size of the files in KiB, rounded up; each file counted once, a
// missing one as nothing.
uint32_t SizeInKiB(const std::vector<std::wstring>& paths) {
    std::set<std::wstring> seen;
    uint64_t bytes = 0;
    for (const std::wstring& path : paths) {
        WIN32_FILE_ATTRIBUTE_DATA data{};
        if (!seen.insert(kwz::UpperCase(path)).second ||
            !GetFileAttributesExW(kwz::FileSystemPath(path).c_str(), GetFileExInfoStandard, &data))
            continue;
        bytes += (uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
    }
    const uint64_t kib = (bytes + 1023) / 1024;
    return kib > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(kib);
}

}  // namespace

void TInstallerActionExtract::WriteUninstaller(const std::vector<const TInstallerScriptFile*>& files) {
    TInstaller& installer = *CurrentInstaller;
    const std::wstring uninstaller = installer.DestPath() + L"Uninstall.exe";
    const std::wstring dataPackage = installer.DestPath() + L"Uninstall.dat";
    const std::wstring self = kwz::ExecutablePath();
    CopyUninstaller(self, uninstaller);

    kwz::TKWZIniFile ini;
    ini.Assign(&installer.Options);
    ini.EraseSection(L"Uninstall");
    for (const auto* file : files) AddUninstallPath(ini, file->Name);
    AddUninstallPath(ini, dataPackage);
    AddUninstallPath(ini, uninstaller);
    // Which installation the uninstaller belongs to, and whether it
    // registered anything with the system: the uninstaller removes only that.
    ini.WriteString(L"Uninstall", kInstallationFolderKey, installer.DestPath());
    ini.WriteInteger(L"Uninstall", kInstallationPortableKey, installer.HasFlag(ifPortable) ? 1 : 0);

    TSetupPackageBuilder builder(SetupPackageSeed());
    kwz::TMemoryStream text;
    ini.SaveToStream(text, kwz::TKWZTextEncoding::UTF16LE);
    text.SetPosition(0);
    builder.Add(text, L"Uninstall.ini");
    try {
        builder.Commit(dataPackage, 4);
    } catch (const kwz::EWriteError& e) {
        // The previous data package is still in place.
        throw EInstallerInstallError(CannotWrite(dataPackage, ReasonOf(e)));
    }
    kwz::LogLine(L"Written: " + dataPackage);

    if (!installer.HasFlag(ifPortable)) {
        TInstallerProductInfo& product = installer.ProductInfo();
        std::vector<std::wstring> installed{uninstaller, dataPackage};
        for (const auto* file : files) installed.push_back(installer.Resources().ExpandPath(file->Name));
        const bool written = TInstallerApplicationRepository::Register(
            product.GetName(), uninstaller, product.GetVersionNo(), product.GetPublisher(), product.GetHomePage(),
            SizeInKiB(installed));
        const std::wstring key = L"HKLM\\" + TInstallerApplicationRepository::KeyPath(product.GetName());
        kwz::LogLine((written ? L"Registry key written: " : L"Registry key not written: ") + key);
    }
}
