#include "ui/custom_page.h"

#include "core/installer.h"

void TInstallerCustomPage::RequestNavigationUpdate() {
    if (CurrentInstaller != nullptr) CurrentInstaller->SendCode(ncNavigation, 0);
}

TInstallerCustomPage::TInstallerCustomPage()
    : kwz::TKWZCustomControl(nullptr, kwz::TKWZControlParams{L"TInstallerCustomPage", false, false, true}) {}
