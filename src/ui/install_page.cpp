#include "ui/install_page.h"

#include <string>

#include "lib/ui/application.h"

TInstallerPageInstall::TInstallerPageInstall() { listening_.emplace(*CurrentInstaller, *this); }

void TInstallerPageInstall::CreateControls() {
    action_ = &CreateControl<kwz::TKWZProgressBar>(Bounds(30, 40, 580, 18), L"");
    overall_ = &CreateControl<kwz::TKWZProgressBar>(Bounds(30, 65, 580, 18), L"");
    // Without a name the texts leave it empty; the run's status fills it.
    status_ = &CreateLabel(Bounds(30, 16, 580, 18), L"", false);
    status_->SetFont(kwz::TKWZFontSpec{status_->Font().Name, 8});
}

void TInstallerPageInstall::Prepare() { CurrentInstaller->Start(false); }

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
        kwz::ProcessMessages();
        break;
    }
    case ncStatusText:
        if (data != 0) status_->SetCaption(*reinterpret_cast<const std::wstring*>(data));
        kwz::ProcessMessages();
        break;
    default:
        break;
    }
}
