// The installer's resources: packages, script, languages and system folders.
// Minimal form until the packages and the script exist: no packages, no
// script actions, paths taken as they are.
#pragma once

#include <string>
#include <vector>

class TInstallerResources {
public:
    TInstallerResources();
    virtual ~TInstallerResources() = default;
    TInstallerResources(const TInstallerResources&) = delete;
    TInstallerResources& operator=(const TInstallerResources&) = delete;

    // Whether the product package holds a file of that name.
    virtual bool ProductPackageContains(const std::wstring& name);
    // Names of the script's action entries, in script order.
    virtual std::vector<std::wstring> ActionNames();
    virtual std::wstring ExpandPath(const std::wstring& path);
    virtual void InitializeLanguages();
    // A language text by section and key.
    virtual std::wstring GetText(const std::wstring& section, const std::wstring& key);
    // A setting of the installation script; empty when missing.
    virtual std::wstring GetSetting(const std::wstring& name);

    const std::wstring& ProgramFilesFolder() const { return programFiles_; }
    const std::wstring& ProgramFilesX86Folder() const { return programFilesX86_; }

private:
    std::wstring programFiles_;
    std::wstring programFilesX86_;
};
