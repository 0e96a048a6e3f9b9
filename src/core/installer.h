// The one installer object: the user's choices, the run mode and flags, the
// destination, the error list and the objects of a run.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/installer_errors.h"
#include "core/installer_types.h"
#include "core/product_info.h"
#include "core/installer_options.h"

class TInstallerResources;

class TInstaller {
public:
    explicit TInstaller(const std::wstring& args);
    ~TInstaller();
    TInstaller(const TInstaller&) = delete;
    TInstaller& operator=(const TInstaller&) = delete;

    // Creates the resources; tests and tools may replace it. The default opens
    // the packages of the running executable.
    static std::function<std::unique_ptr<TInstallerResources>()> ResourcesFactory;

    void SetDestPath(const std::wstring& path);
    bool IsDestInProgramFiles() const;

    bool HasFlag(unsigned ordinal) const;
    void SetFlag(unsigned ordinal, bool on);
    void SetFlags(TInstallerFlags newFlags);
    void ValidateFlags();

    void AddError(const std::wstring& text) { Errors.push_back(text); }
    bool HasErrors() const { return !Errors.empty(); }
    // The error lines, each followed by CR LF.
    std::wstring ErrorText() const;

    void RunPostInstallActions();

    // Starts the run; with wait, returns when it has ended.
    void Start(bool wait);

    const std::wstring& DestPath() const { return destPath_; }
    TInstallerMode Mode() const { return mode_; }
    TInstallerFlags Flags() const { return flags_; }
    TInstallerState State() const { return state_; }
    TInstallerProductInfo& ProductInfo() { return *productInfo_; }
    TInstallerResources& Resources() { return *resources_; }

    TInstallerOptions Options;
    std::vector<std::wstring> Errors;

private:
    void ParseCommandLine(const std::wstring& args);

    std::wstring destPath_;
    TInstallerMode mode_ = TInstallerMode::Install;
    TInstallerFlags flags_ = 0;
    TInstallerState state_ = TInstallerState::Idle;
    std::unique_ptr<TInstallerProductInfo> productInfo_;
    std::unique_ptr<TInstallerResources> resources_;
};

// The installer of this process; set by the constructor, cleared by the
// destructor.
extern TInstaller* CurrentInstaller;
