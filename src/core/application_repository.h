// The system's list of installed programs: the product's key under the
// machine-wide uninstall key, in the 64-bit registry view.
#pragma once

#include <string>

class TInstallerApplicationRepository {
public:
    TInstallerApplicationRepository() = delete;

    // The folder of a program registered under name: "InstallPath", else the
    // folder of "UninstallString", else that of "DisplayIcon". True when the
    // folder exists; path keeps the last candidate either way.
    static bool GetInstallPath(const std::wstring& name, std::wstring& path);
    // Writes (or overwrites) the registration. False, writing nothing, for a
    // name of spaces only or a key that neither opens nor can be created.
    static bool Register(const std::wstring& name, const std::wstring& uninstallerPath,
                         const std::wstring& version, const std::wstring& publisher,
                         const std::wstring& homePage);
    // Deletes the registration with everything below it; true when the key
    // itself was deleted.
    static bool Unregister(const std::wstring& name);

    // "Software\Microsoft\Windows\CurrentVersion\Uninstall\" followed by name.
    static std::wstring KeyPath(const std::wstring& name);
};
