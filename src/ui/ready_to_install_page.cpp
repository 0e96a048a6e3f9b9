#include "ui/ready_to_install_page.h"

#include "core/installer.h"
#include "core/installer_action.h"
#include "core/summary_builder.h"

void TInstallerPageReadyToInstall::CreateControls() {
    viewer_ = &CreateControl<kwz::TKWZRichViewer>(RECT{}, L"");
    viewer_->SetAlign(kwz::TKWZAlign::Client, kwz::TKWZMargins{28, 22, 28, 22});
    // Read-only, but reachable with Tab, so that the keyboard can scroll it
    // and screen readers can read it; named after the page.
}

void TInstallerPageReadyToInstall::Localize() {
    TInstallerPage::Localize();
    viewer_->SetAccessibleName(Title);
}

void TInstallerPageReadyToInstall::Prepare() {
    TInstallerSummaryBuilder builder;
    CurrentInstaller->ProductInfo().PopulateActions([&](const TClassRef<TInstallerAction>& actionClass) {
        std::unique_ptr<TInstallerAction> action = actionClass.Create();
        action->PopulateSummary(builder);
    });
    viewer_->SetPlainText(builder.ToString());
}
