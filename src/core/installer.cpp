#include "core/installer.h"

#include "core/installer_resources.h"
#include "core/spawn_service.h"
#include "lib/command_line.h"
#include "lib/strings.h"
#include "lib/win/file_utils.h"

TInstaller* CurrentInstaller = nullptr;

std::function<std::unique_ptr<TInstallerResources>()> TInstaller::ResourcesFactory = [] {
    return std::make_unique<TInstallerResources>();
};

namespace {

// Clears the global when construction fails part-way.
struct CurrentInstallerGuard {
    bool Armed = true;
    ~CurrentInstallerGuard() {
        if (Armed) CurrentInstaller = nullptr;
    }
};

}  // namespace

TInstaller::TInstaller(const std::wstring& args) {
    CurrentInstaller = this;
    CurrentInstallerGuard guard;
    if (!ProductInfoClass) throw EInstallerGeneralError(L"ProductInfoClass is nil");
    productInfo_ = ProductInfoClass.Create();
    resources_ = ResourcesFactory();
    ParseCommandLine(args);
    guard.Armed = false;
}

TInstaller::~TInstaller() {
    resources_.reset();
    productInfo_.reset();
    CurrentInstaller = nullptr;
}

void TInstaller::ParseCommandLine(const std::wstring& args) {
    using kwz::HasSwitch;
    if (resources_->ProductPackageContains(L"Uninstall.ini")) {
        mode_ = TInstallerMode::Uninstall;
        flags_ = 0;
        if (HasSwitch(args, L"AUTO")) {
            flags_ |= FlagBit(ifAuto);
            if (HasSwitch(args, L"SILENT")) flags_ |= FlagBit(ifSilent);
        }
        return;
    }

    std::wstring value;
    if (!kwz::GetSwitchValue(args, L"AUTO", value)) {
        mode_ = TInstallerMode::Install;
        flags_ = FlagBit(ifUpdate);
        SetDestPath(productInfo_->GetDefaultPath());
        return;
    }

    mode_ = TInstallerMode::Install;
    flags_ = FlagBit(ifAuto);
    SetDestPath(value.empty() ? productInfo_->GetDefaultPath() : value);

    if (HasSwitch(args, L"NOBACKUP")) flags_ |= FlagBit(ifNoBackup);
    if (HasSwitch(args, L"RUN")) flags_ |= FlagBit(ifRun);

    if (HasSwitch(args, L"UPDATE")) {
        // An automatic update is always shown in the window, and PORTABLE
        // follows the existing installation.
        if (!productInfo_->CanUpdate())
            throw EInstallerUpdateError(L"Cannot install update on v" + productInfo_->GetInstalledVersionText());
        return;
    }
    if (HasSwitch(args, L"PORTABLE")) flags_ |= FlagBit(ifPortable);
    if (HasSwitch(args, L"SILENT")) flags_ |= FlagBit(ifSilent);
    // A portable installation never goes under a program files folder.
    ValidateFlags();
}

void TInstaller::SetDestPath(const std::wstring& path) {
    if (path == destPath_) return;
    std::wstring normal = path;
    if (normal.find(L".\\") != std::wstring::npos) normal = kwz::ExpandFileName(normal);
    if (normal.find(L'~') != std::wstring::npos) normal = kwz::LongPathName(normal);
    destPath_ = kwz::IncludeTrailingBackslash(normal);

    productInfo_->Reload();
    if (productInfo_->CanUpdate())
        flags_ |= FlagBit(ifUpdate);
    else
        flags_ &= static_cast<TInstallerFlags>(~FlagBit(ifUpdate));
    if (HasFlag(ifUpdate) && productInfo_->IsPortable()) flags_ |= FlagBit(ifPortable);
    ValidateFlags();
}

bool TInstaller::IsDestInProgramFiles() const {
    const std::wstring& pf = resources_->ProgramFilesFolder();
    const std::wstring& pf86 = resources_->ProgramFilesX86Folder();
    return (!pf.empty() && kwz::StartsText(pf, destPath_)) || (!pf86.empty() && kwz::StartsText(pf86, destPath_));
}

bool TInstaller::HasFlag(unsigned ordinal) const { return ordinal <= 7 && (flags_ & FlagBit(ordinal)) != 0; }

void TInstaller::SetFlag(unsigned ordinal, bool on) {
    TInstallerFlags next = flags_;
    if (ordinal <= 7) {
        if (on)
            next |= FlagBit(ordinal);
        else
            next &= static_cast<TInstallerFlags>(~FlagBit(ordinal));
    }
    SetFlags(next);
}

void TInstaller::SetFlags(TInstallerFlags newFlags) {
    if (newFlags == flags_) return;
    constexpr TInstallerFlags fixed = FlagBit(ifAuto) | FlagBit(ifSilent);
    if ((newFlags & fixed) != (flags_ & fixed)) throw EInstallerMysteryError(L"Invalid Arguments");
    flags_ = newFlags;
    ValidateFlags();
}

void TInstaller::ValidateFlags() {
    if (!productInfo_->CanUpdate()) flags_ &= static_cast<TInstallerFlags>(~FlagBit(ifUpdate));
    if (IsDestInProgramFiles()) flags_ &= static_cast<TInstallerFlags>(~FlagBit(ifPortable));
}

std::wstring TInstaller::ErrorText() const {
    std::wstring text;
    for (const auto& line : Errors) text += line + L"\r\n";
    return text;
}

void TInstaller::RunPostInstallActions() {
    if (HasErrors() || mode_ != TInstallerMode::Install) return;
    constexpr TInstallerFlags autoUpdateRun = FlagBit(ifAuto) | FlagBit(ifUpdate) | FlagBit(ifRun);
    const bool byDefault = (flags_ & autoUpdateRun) == autoUpdateRun;
    for (const auto& name : resources_->ActionNames()) {
        if (!Options.ReadBool(L"Actions", name, byDefault)) continue;
        TInstallerSpawnService::Launch(resources_->ExpandPath(name));
    }
}

void TInstaller::Start(bool /*wait*/) {
    // Runs no actions yet: the run ends at once.
    if (state_ != TInstallerState::Idle) return;
    state_ = TInstallerState::Running;
    state_ = TInstallerState::Finished;
}
