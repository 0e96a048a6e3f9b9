// The system's list of installed programs: the product's key under the
// machine-wide uninstall key, in the 64-bit registry view.
#pragma once

#include <cstdint>
#include <string>

class TInstallerApplicationRepository {
public:
    TInstallerApplicationRepository() = delete;

    // The folder of a program registered under name: "InstallPath", else the
    // folder of "UninstallString", else that of "DisplayIcon". True when the
    // folder exists; path keeps the last candidate either way.
    static bool GetInstallPath(const std::wstring& name, std::wstring& path);
    // The version text ("DisplayVersion") of a program registered under name;
    // empty when there is none.
    static std::wstring GetDisplayVersion(const std::wstring& name);
    // Writes (or overwrites) the registration: besides the descriptive values,
    // the command of an uninstallation without questions
    // ("QuietUninstallString"), the size of the installed files in KiB
    // ("EstimatedSize") and the installation folder ("InstallLocation", the
    // uninstaller's folder). False, writing nothing, for a name of spaces
    // only or a key that neither opens nor can be created.
    static bool Register(const std::wstring& name, const std::wstring& uninstallerPath,
                         const std::wstring& version, const std::wstring& publisher,
                         const std::wstring& homePage, uint32_t estimatedSizeKiB = 0);
    // Deletes the registration with everything below it; true when the key
    // itself was deleted.
    static bool Unregister(const std::wstring& name);

    // "Software\Microsoft\Windows\CurrentVersion\Uninstall\" followed by name.
    static std::wstring KeyPath(const std::wstring& name);
};
