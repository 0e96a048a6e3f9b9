/*
 * Decides whether the uninstaller's data package belongs to DestPath, and whether the installation
 * being removed is portable. Both read their keys from the package's "Uninstall.ini". A package
 * that names its folder must name DestPath, and DestPath must still hold a recorded file or the
 * configuration file. An older package is accepted through the uninstall registration or the
 * configuration file. Any mismatch raises EInstallerDestinationError through Refuse.
 */
#include "core/installation_identity.h"

#include <string>
#include <vector>

#include "core/application_repository.h"
#include "core/installer.h"
#include "core/installer_errors.h"
#include "core/installer_resources.h"
#include "core/language_keys.h"
#include "core/package/uninstall_records.h"
#include "lib/strings.h"
#include "lib/win/file_utils.h"
#include "lib/win/run_log.h"

namespace {

TInstallationKeys KeysOf(TInstaller& installer) {
    const TInstallerResources::TFileBytes ini = installer.Resources().LocateFile(L"Uninstall.ini");
    return ReadInstallationKeys(ini.Data, ini.Size);
}

bool SameFolder(const std::wstring& a, const std::wstring& b) {
    // Trailing backslashes are added to both, so "C:\App" and "C:\app\" count as one folder; case
    // is ignored.
    return kwz::SameText(kwz::IncludeTrailingBackslash(a), kwz::IncludeTrailingBackslash(b));
}

// The product's configuration file (a file every installation writes and
// never records) is in the folder.
bool HoldsConfiguration(TInstaller& installer) {
    for (const std::wstring& file : installer.ProductInfo().GetUnrecordedFiles())
        if (kwz::FileExists(file)) return true;
    return false;
}

// One of the recorded files other than the uninstaller's own is there.
bool HoldsRecordedFiles(TInstaller& installer) {
    const TInstallerResources::TFileBytes ini = installer.Resources().LocateFile(L"Uninstall.ini");
    const std::wstring& dest = installer.DestPath();
    for (const std::wstring& record : ReadUninstallRecords(ini.Data, ini.Size)) {
        // These two lie beside every copy of the uninstaller, so finding them proves nothing about
        // the installation.
        if (kwz::SameText(record, L"Uninstall.exe") || kwz::SameText(record, L"Uninstall.dat")) continue;
        // Records with a colon are not looked for; the others are joined to dest.
        if (record.find(L':') == std::wstring::npos && kwz::FileExists(dest + record)) return true;
    }
    return false;
}

[[noreturn]] void Refuse(const std::wstring& dest, const std::wstring& reason) {
    throw EInstallerDestinationError(kwz::LocalText(refusals::kUninstallFrom, {dest, reason}));
}

}  // namespace

void CheckUninstallerBelongsToDestination(TInstaller& installer) {
    const std::wstring& dest = installer.DestPath();
    const TInstallationKeys keys = KeysOf(installer);
    if (keys.Folder) {
        if (!SameFolder(*keys.Folder, dest))
            Refuse(dest, kwz::LocalText(refusals::kUninstallerOfOther, {*keys.Folder}));
        if (!HoldsRecordedFiles(installer) && !HoldsConfiguration(installer))
            Refuse(dest, kwz::LocalText(refusals::kInstallationGone));
        return;
    }
    // An older version's data package: the registration or the configuration
    // file shows the installation.
    std::wstring registered;
    // registered stays empty when the product has no registration, which the next line takes as no
    // match.
    TInstallerApplicationRepository::GetInstallPath(installer.ProductInfo().GetName(), registered);
    if (!registered.empty() && SameFolder(registered, dest)) return;
    if (HoldsConfiguration(installer)) return;
    Refuse(dest, kwz::LocalText(refusals::kNoInstallationHere));
}

bool UninstallingPortableInstallation(TInstaller& installer) {
    const TInstallationKeys keys = KeysOf(installer);
    // A package that states the mode decides it; otherwise the PORTABLE flag does.
    if (keys.Portable) return *keys.Portable;
    return installer.HasFlag(ifPortable);
}
