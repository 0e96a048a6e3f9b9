#include "ui/install_page.h"

#include <string>


TInstallerPageInstall::TInstallerPageInstall() { listening_.emplace(*CurrentInstaller, *this); }

void TInstallerPageInstall::CreateControls() {
    action_ = &CreateControl<kwz::TKWZProgressBar>(Bounds(30, 40, 580, 18), L"");
    overall_ = &CreateControl<kwz::TKWZProgressBar>(Bounds(30, 65, 580, 18), L"");
    // Without a name the texts leave it empty; the run's status fills it.
    status_ = &CreateLabel(Bounds(30, 16, 580, 18), L"", false);
    status_->SetFont(kwz::TKWZFontSpec{status_->Font().Name, 8});
    // The action's bar is named by the status line; the overall bar by the
    // page's title (applied after this).
    action_->SetAccessibleLabel(*status_);
}

void TInstallerPageInstall::Localize() {
    TInstallerPage::Localize();
    overall_->SetAccessibleName(Title);
}

void TInstallerPageInstall::Prepare() { CurrentInstaller->Start(false); }

// Paints what changed without running a message loop: the worker waits in
// its report until this returns, so input handled here (a close, a key for
// a question) could wait for that worker and never be answered. Painting
// sends WM_PAINT to the page and its controls directly.
void TInstallerPageInstall::PaintNow() {
    if (Handle()) RedrawWindow(Handle(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
}

void TInstallerPageInstall::Notify(int32_t code, intptr_t data) {
    switch (code) {
    case ncFinished:
        finished_ = true;
        break;
    case ncProgress: {
        const int current = static_cast<int>(data & 0xFFFF), overall = static_cast<int>((data >> 16) & 0xFFFF);
        if (current == action_->Position() && overall == overall_->Position()) return;
        action_->SetPosition(current);
        overall_->SetPosition(overall);
        PaintNow();
        break;
    }
    case ncStatusText:
        if (data != 0) status_->SetCaption(*reinterpret_cast<const std::wstring*>(data));
        PaintNow();
        break;
    default:
        break;
    }
}
