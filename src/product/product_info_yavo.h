// The product information of the YAVO player: detection of an installed
// copy, its version, the update rules and the run's actions and pages.
#pragma once

#include "core/product_info.h"
#include "lib/ini_file.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class TProductInfoYAVO : public TInstallerProductInfo {
public:
    std::wstring GetDefaultPath() override;
    bool CanUpdate() override;
    bool IsPortable() override;
    int32_t GetInstalledVersion() override;
    void Reload() override;
    TInstallerDestinationReader DestinationReader() override;
    void ReloadFrom(const TInstallerDestinationProbe& probe) override;
    void PopulateActions(const TClassCallback<TInstallerAction>& callback) override;
    void PopulatePages(const TClassCallback<TInstallerCustomPage>& callback) override;
    // The configuration files "YAVO.ini" and "YAVO3.ini" of older versions.
    std::vector<std::wstring> GetUnrecordedFiles() override;

    // The folder of an installed copy (registered, or a running player), with
    // a trailing backslash; fromRunningPlayer tells whether only a running
    // player's window led to it.
    static bool FindInstalledPath(std::wstring& path, bool* fromRunningPlayer = nullptr);

    // Finds the folder of a running player's executable; tests replace it.
    static std::function<bool(std::wstring& folder)> RunningPlayerFolder;
    // Whether users without administrator rights can change a folder; tests
    // replace it where the system cannot show it.
    static std::function<bool(const std::wstring& folder)> FolderWritableByUsers;

    // Versions that this setup program can update.
    static constexpr int32_t kOldestUpdatable = 3500;
    static constexpr int32_t kNewestUpdatable = 5109;
    // Versions before this one named their shortcuts "YAVO3".
    static constexpr int32_t kFirstWithCurrentShortcuts = 4000;

    // The version id of an installation in dest known only from its
    // registration (a run stopped before "YAVO.ini" was written): this
    // program's own id when the registration's version text is this
    // program's, else the id the text gives ("5.09.0.5090" reads as 5090,
    // "5.10" as its lowest id 5100); 0 when the registration does not name
    // dest or has no version it can read.
    int32_t RegisteredVersion(const std::wstring& dest);

private:
    class TFolderProbe;
    void Take(const TFolderProbe& probe);

    // The configuration file of the installation at DestPath (empty when
    // there is none); never null.
    std::shared_ptr<const kwz::TKWZIniFile> config_ = std::make_shared<kwz::TKWZIniFile>();
    int32_t registeredVersion_ = 0;  // used when there is no configuration file
    // The integration choices last taken from an installation ("" for a
    // folder without one); unset before the first load.
    std::optional<std::wstring> offeredIntegration_;
};

// Add-ons are offered in interactive runs in Russian only.
bool AddonsAvailable();

// Makes TProductInfoYAVO the program's product information.
void RegisterProductYAVO();
