#include "core/extract_action.h"

#include <windows.h>

#include "core/application_repository.h"
#include "core/installer.h"
#include "core/installer_resources.h"
#include "core/package/installer_script.h"
#include "core/package/package_builder.h"
#include "core/package/setup_package.h"
#include "lib/ini_file.h"
#include "lib/strings.h"
#include "lib/win/file_utils.h"
#include "lib/win/md5.h"
#include "lib/win/message_box.h"
#include "lib/win/os_error.h"

namespace {

constexpr size_t kWriteBuffer = 256 * 1024;

std::unique_ptr<kwz::TStream> TryCreate(const std::wstring& path) {
    try {
        return std::make_unique<TBufferedFileWriter>(
            std::make_unique<kwz::TFileStream>(path, kwz::FileMode::Create));
    } catch (const kwz::EFOpenError&) {
        return nullptr;
    }
}

}  // namespace

// --- TBufferedFileWriter ---

TBufferedFileWriter::TBufferedFileWriter(std::unique_ptr<kwz::TFileStream> file) : file_(std::move(file)) {
    buffer_.reserve(kWriteBuffer);
}

TBufferedFileWriter::~TBufferedFileWriter() {
    try {
        Flush();
    } catch (...) {
        // A failed final write was already reported by an explicit Flush.
    }
}

size_t TBufferedFileWriter::Write(const void* data, size_t count) {
    const auto* p = static_cast<const uint8_t*>(data);
    size_t left = count;
    while (left > 0) {
        size_t room = kWriteBuffer - buffer_.size();
        size_t n = left < room ? left : room;
        buffer_.insert(buffer_.end(), p, p + n);
        p += n;
        left -= n;
        if (buffer_.size() == kWriteBuffer) Flush();
    }
    return count;
}

void TBufferedFileWriter::Flush() {
    if (buffer_.empty()) return;
    file_->WriteBuffer(buffer_.data(), buffer_.size());
    buffer_.clear();
}

int64_t TBufferedFileWriter::Seek(int64_t offset, kwz::SeekOrigin origin) {
    Flush();
    return file_->Seek(offset, origin);
}

void TBufferedFileWriter::SetSize(int64_t size) {
    Flush();
    file_->SetSize(size);
}

// --- TInstallerExtractHelper ---

std::wstring TInstallerExtractHelper::FormatMessage(const std::wstring& key, const std::wstring& argument) {
    std::wstring pattern = CurrentInstaller->Resources().GetText(L"Common", key);
    std::wstring text;
    bool used = false;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == L'%' && i + 1 < pattern.size()) {
            if (pattern[i + 1] == L'%') {
                text += L'%';
                ++i;
                continue;
            }
            if (pattern[i + 1] == L's' && !used) {
                text += argument;
                used = true;
                ++i;
                continue;
            }
        }
        text += pattern[i];
    }
    return text;
}

namespace {

bool CreateTree(const std::wstring& path) {
    if (path.empty()) return false;
    if (kwz::DirectoryExists(path)) return true;
    std::wstring parent = kwz::ExcludeTrailingBackslash(kwz::ExtractFilePath(path));
    if (!parent.empty() && parent != path && !CreateTree(parent)) return false;
    return CreateDirectoryW(path.c_str(), nullptr) || kwz::DirectoryExists(path);
}

}  // namespace

void TInstallerExtractHelper::ForceDirectories(const std::wstring& folder) {
    if (folder.empty()) return;
    if (!CreateTree(kwz::ExcludeTrailingBackslash(folder))) throw EInstallerInstallError(FormatMessage(L"E3", folder));
}

int TInstallerExtractHelper::AskInUse(const std::wstring& text) {
    int answer = IDIGNORE;
    CurrentInstaller->RunOnMainThread([&] {
        answer = kwz::ShowMessageBox(nullptr, text, L"Setup", MB_ABORTRETRYIGNORE | MB_ICONWARNING | MB_DEFBUTTON2);
    });
    return answer;
}

bool TInstallerExtractHelper::CreateTargetStream(const std::wstring& path, kwz::TStream& source,
                                                 std::unique_ptr<kwz::TStream>& target) {
    target = TryCreate(path);
    if (target) return true;

    // The file cannot be replaced (in use): leave it when it already holds the
    // packaged content.
    int64_t position = source.Position();
    kwz::TMD5Digest packaged = kwz::MD5OfStream(source);
    source.SetPosition(position);
    if (kwz::MD5OfFile(path) == packaged) return false;

    // A file in use can usually still be renamed; the new one takes its place.
    MoveFileW(path.c_str(), (path + L".bak").c_str());
    for (;;) {
        target = TryCreate(path);
        if (target) return true;
        switch (AskInUse(FormatMessage(L"QM2", path))) {
            case IDRETRY:
                continue;
            case IDABORT:
                throw EInstallerInstallError(FormatMessage(L"E1", path));
            default:
                return false;
        }
    }
}

void TInstallerExtractHelper::Extract(const TInstallerScriptFile& file) {
    TInstallerResources& resources = CurrentInstaller->Resources();
    std::wstring targetPath = resources.ExpandPath(file.Name);
    ForceDirectories(kwz::ExtractFilePath(targetPath));
    std::unique_ptr<kwz::TStream> source = resources.GetFile(file.GetDisplayName());
    std::unique_ptr<kwz::TStream> target;
    if (!CreateTargetStream(targetPath, *source, target)) return;
    source->SetPosition(0);
    target->CopyFrom(*source, source->Size(), kWriteBuffer);
    static_cast<TBufferedFileWriter&>(*target).Flush();
}

// --- TInstallerActionExtract ---

void TInstallerActionExtract::Execute() {
    SetStatusText(GetCommonText(L"A4"));
    const std::wstring family = Resources().LanguageFamily();
    std::vector<const TInstallerScriptFile*> files;
    files.reserve(512);
    for (const auto& entry : Resources().Script().Components)
        if (entry->MatchesFamily(family)) files.push_back(entry.get());

    TInstallerExtractHelper& helper = CurrentInstaller->ExtractHelper();
    const size_t n = files.size();
    for (size_t i = 0; i < n; ++i) {
        SetProgress(static_cast<int32_t>((i + 1) * 100 / n));
        helper.Extract(*files[i]);
    }
    SetStatusText(GetCommonText(L"A7"));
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

void TInstallerActionExtract::WriteUninstaller(const std::vector<const TInstallerScriptFile*>& files) {
    TInstaller& installer = *CurrentInstaller;
    const std::wstring uninstaller = installer.DestPath() + L"Uninstall.exe";
    const std::wstring dataPackage = installer.DestPath() + L"Uninstall.dat";
    const std::wstring self = kwz::ExecutablePath();
    if (!CopyFileW(self.c_str(), uninstaller.c_str(), FALSE)) kwz::RaiseLastOSError(self + L" -> " + uninstaller);

    kwz::TKWZIniFile ini;
    ini.Assign(&installer.Options);
    ini.EraseSection(L"Uninstall");
    for (const auto* file : files) AddUninstallPath(ini, file->Name);
    AddUninstallPath(ini, dataPackage);
    AddUninstallPath(ini, uninstaller);

    TSetupPackageBuilder builder(SetupPackageSeed());
    kwz::TMemoryStream text;
    ini.SaveToStream(text, kwz::TKWZTextEncoding::UTF16LE);
    text.SetPosition(0);
    builder.Add(text, L"Uninstall.ini");
    builder.Commit(dataPackage, 4);

    if (!installer.HasFlag(ifPortable)) {
        TInstallerProductInfo& product = installer.ProductInfo();
        TInstallerApplicationRepository::Register(product.GetName(), uninstaller, product.GetVersionNo(),
                                                  product.GetPublisher(), product.GetHomePage());
    }
}
