/*
 * Builds the licence page from a client-aligned viewer and a bottom-aligned accept box; ticking
 * the box asks for a navigation update, which reads CanGoNext from the box.
 */
#include "ui/license_page.h"

#include "core/installer_resources.h"

void TInstallerPageLicense::CreateControls() {
    viewer_ = &CreateControl<kwz::TKWZRichViewer>(RECT{}, L"");
    viewer_->SetAlign(kwz::TKWZAlign::Client, kwz::TKWZMargins{28, 22, 28, 4});
    accept_ = &CreateCheckBox(RECT{0, 0, 0, 16}, L"L1", [] { RequestNavigationUpdate(); });
    accept_->SetAlign(kwz::TKWZAlign::Bottom, kwz::TKWZMargins{28, 4, 28, 22});
}

void TInstallerPageLicense::Localize() {
    TInstallerPage::Localize();
    viewer_->SetAccessibleName(Title);
}

bool TInstallerPageLicense::CanGoNext() { return accept_->Checked(); }

void TInstallerPageLicense::Prepare() {
    // Without a licence file the viewer keeps what it shows.
    std::unique_ptr<kwz::TMemoryStream> licence = Resources().LicenseStream();
    viewer_->LoadRichText(licence.get());
}

void TInstallerPageLicense::Shown() {
    // The viewer takes focus only until the licence has been accepted.
    if (!CanGoNext()) viewer_->SetFocus();
}
