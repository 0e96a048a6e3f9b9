/*
 * Gathers the files that belong to the installation at DestPath. RecordedInstallationFiles reads
 * the numbered records of the "Uninstall" section of an Uninstall.ini. In an uninstallation that
 * file comes from the running program's own resources; otherwise it comes from the Uninstall.dat
 * already in DestPath. InstallationOwnFiles adds the uninstaller's files, the product's unrecorded
 * files, the backup folder's files and the expanded targets of the script's components. Both read
 * the installer through CurrentInstaller, which RecordedInstallationFiles dereferences unchecked;
 * InstallationOwnFiles checks it for null first.
 */
#include "core/installation_files.h"

#include <windows.h>

#include "core/installer.h"
#include "core/installer_resources.h"
#include "core/package/package_reader.h"
#include "core/product_info.h"
#include "lib/exceptions.h"
#include "lib/ini_file.h"
#include "lib/path_parts.h"
#include "lib/streams.h"
#include "lib/win/folder_visitor.h"

namespace {

// The records of section "Uninstall" of the text, in line order.
std::vector<std::wstring> Records(kwz::TStream& text, const std::wstring& dest) {
    kwz::TKWZIniFile ini;
    ini.LoadFromStream(text);
    std::vector<std::wstring> keys;
    ini.ReadSection(L"Uninstall", keys);
    std::vector<std::wstring> files;
    for (const std::wstring& key : keys) {
        // Only keys made of digits alone are records: "12" is read, while "Count" or an empty key
        // is skipped, so a Count value plays no part.
        if (key.empty() || key.find_first_not_of(L"0123456789") != std::wstring::npos) continue;
        const std::wstring record = ini.ReadString(L"Uninstall", key);
        if (record.empty()) continue;
        // A record that starts with a backslash or slash, or holds a colon, is taken as it stands;
        // "bin\a.dll" becomes dest followed by "bin\a.dll", joined with no separator added.
        const bool whole = record[0] == L'\\' || record[0] == L'/' || record.find(L':') != std::wstring::npos;
        files.push_back(whole ? record : dest + record);
    }
    return files;
}

// The files directly in the installation's backup folder (links to files
// too: they are names in it).
std::vector<std::wstring> BackupFolderFiles(const std::wstring& dest) {
    std::vector<std::wstring> files;
    // Links to files are reported and kept, while subfolders are left out and never entered.
    for (const kwz::TFolderEntry& entry : kwz::ListFolder(dest + L"!Backup\\", kwz::TLinkRule::Report))
        if (!entry.IsFolder()) files.push_back(entry.Path);
    return files;
}

}  // namespace

std::vector<std::wstring> RecordedInstallationFiles() {
    TInstaller& installer = *CurrentInstaller;
    const std::wstring& dest = installer.DestPath();
    if (dest.empty()) return {};
    try {
        // An uninstaller carries its own list, so the disk is not read for it.
        if (installer.Mode() == TInstallerMode::Uninstall)
            return Records(*installer.Resources().GetFile(L"Uninstall.ini"), dest);
        const TSetupPackageReader package(dest + L"Uninstall.dat", SetupPackageSeed(), kDataPackageMaxPayload);
        std::unique_ptr<kwz::TMemoryStream> text;
        // A package without an "Uninstall.ini" entry leaves the list empty rather than raising.
        if (package.Extract(L"Uninstall.ini", text)) return Records(*text, dest);
    } catch (const kwz::Exception&) {
        // No readable list: nothing is recorded.
    }
    return {};
}

std::vector<std::wstring> InstallationOwnFiles(const std::wstring& executable) {
    // These two are listed even when there is no installer or no destination.
    std::vector<std::wstring> files = {executable, kwz::ChangeFileExt(executable, L".dat")};
    TInstaller* installer = CurrentInstaller;
    if (installer == nullptr || installer->DestPath().empty()) return files;
    const std::wstring& dest = installer->DestPath();
    files.push_back(dest + L"Uninstall.exe");
    files.push_back(dest + L"Uninstall.dat");
    for (const std::wstring& file : installer->ProductInfo().GetUnrecordedFiles()) files.push_back(file);
    for (const std::wstring& file : RecordedInstallationFiles()) files.push_back(file);
    // The backup archives hold the users' files.
    for (const std::wstring& archive : BackupFolderFiles(dest)) files.push_back(archive);
    TInstallerResources& resources = installer->Resources();
    for (const auto& entry : resources.Script().Components) {
        // A component whose name fails to expand is skipped, and the rest are still listed.
        try {
            files.push_back(resources.ExpandPath(entry->Name));
        } catch (const kwz::Exception&) {
            // A target that does not expand is refused by the extraction.
        }
    }
    return files;
}
