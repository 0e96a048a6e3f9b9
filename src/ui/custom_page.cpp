/*
 * Gives wizard pages their base control setup, their accessible role and texts, and a navigation
 * refresh request.
 */
#include "ui/custom_page.h"

#include "core/installer.h"

void TInstallerCustomPage::RequestNavigationUpdate() {
    // Without a current installer the request is dropped.
    if (CurrentInstaller != nullptr) CurrentInstaller->SendCode(ncNavigation, 0);
}

kwz::TKWZAccessibleInfo TInstallerCustomPage::AccessibleInfo() const {
    kwz::TKWZAccessibleInfo info;
    info.Role = ROLE_SYSTEM_PROPERTYPAGE;
    info.Name = Title;
    info.Description = Description;
    return info;
}

TInstallerCustomPage::TInstallerCustomPage()
    : kwz::TKWZCustomControl(nullptr, kwz::TKWZControlParams{L"TInstallerCustomPage", false, false, true}) {}
