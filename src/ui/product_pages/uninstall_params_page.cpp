/*
 * Two check boxes mirror the "Common" keys RemoveBackups and RemoveContent in Options. Prepare
 * loads them, unticked when a key is absent, and a click on either box writes both keys back.
 */
#include "ui/product_pages/uninstall_params_page.h"

void TInstallerPageUninstallParams::CreateControls() {
    const auto write = [this] { WriteChoices(); };
    CB1 = &CreateCheckBox(Bounds(44, 40, 480, 17), L"CB1", write);
    CB2 = &CreateCheckBox(Bounds(44, 65, 480, 17), L"CB2", write);
}

void TInstallerPageUninstallParams::Prepare() {
    CB1->SetChecked(Settings().ReadBool(L"Common", L"RemoveBackups", false));
    CB2->SetChecked(Settings().ReadBool(L"Common", L"RemoveContent", false));
}

void TInstallerPageUninstallParams::WriteChoices() {
    Settings().WriteBool(L"Common", L"RemoveBackups", CB1->Checked());
    Settings().WriteBool(L"Common", L"RemoveContent", CB2->Checked());
}
