// The progress page: starts the run when first shown and follows it with two
// bars (the current action, the whole run) and a status line. The uninstall
// page is the same with its own texts.
#pragma once

#include <optional>

#include "core/installer.h"
#include "lib/ui/progress_bar.h"
#include "ui/installer_page.h"

class TInstallerPageInstall : public TInstallerPage, public IInstallerNotify {
public:
    TInstallerPageInstall();
    int GetProgress() override { return overall_ != nullptr ? overall_->Position() : 0; }
    bool CanGoBack() override { return false; }
    bool CanGoNext() override { return finished_; }
    // Starts the run; once started, showing the page again starts nothing.
    void Prepare() override;
    TInstallerPageRole Role() const override { return TInstallerPageRole::Install; }
    void Notify(int32_t code, intptr_t data) override;

protected:
    void CreateControls() override;
    void Localize() override;

private:
    void PaintNow();

    kwz::TKWZLabel* status_ = nullptr;
    bool finished_ = false;
    kwz::TKWZProgressBar* action_ = nullptr;
    kwz::TKWZProgressBar* overall_ = nullptr;
    // Registered after the window: the page hears of the run's end first.
    std::optional<TInstallerListening> listening_;
};

class TInstallerPageUninstall : public TInstallerPageInstall {
public:
    TInstallerPageRole Role() const override { return TInstallerPageRole::Uninstall; }
};
