/*
 * Shows five check boxes for shortcuts, file associations, Windows integration and the context
 * menu, each mirroring a boolean under "Integration" in Options. Prepare loads them, and
 * WriteChoices stores all five back on any click. The page is offered only to a run that is
 * neither portable nor an update.
 */
#include "ui/product_pages/integration_page.h"

#include "core/installer.h"

bool TInstallerPageIntegration::IsAvailable() {
    return !CurrentInstaller->HasFlag(ifPortable) && !CurrentInstaller->HasFlag(ifUpdate);
}

void TInstallerPageIntegration::CreateControls() {
    // Every box shares this one handler, so a click on any box rewrites all five keys, not just
    // its own.
    const auto write = [this] { WriteChoices(); };
    CreateHeaderLabel(Bounds(40, 30, 540, 20), L"LB1");
    CB1 = &CreateCheckBox(Bounds(60, 70, 540, 16), L"CB1", write);
    CB2 = &CreateCheckBox(Bounds(60, 90, 540, 16), L"CB2", write);
    CreateHeaderLabel(Bounds(40, 120, 540, 20), L"LB2");
    CB4 = &CreateCheckBox(Bounds(60, 160, 540, 16), L"CB4", write);
    CreateLabel(Bounds(79, 180, 540, 48), L"CB4Hint", true).SetEnabled(false);
    CB3 = &CreateCheckBox(Bounds(60, 230, 540, 16), L"CB3", write);
    CB5 = &CreateCheckBox(Bounds(60, 250, 540, 16), L"CB5", write);
}

void TInstallerPageIntegration::Prepare() {
    // Keys not yet in Options take this value, so a normal, non-portable run shows all five boxes
    // ticked.
    const bool byDefault = !CurrentInstaller->HasFlag(ifPortable);
    const std::pair<kwz::TKWZCheckBox*, const wchar_t*> boxes[] = {{CB1, L"ShortcutDesktop"},
                                                                   {CB2, L"ShortcutStartMenu"},
                                                                   {CB3, L"AssociateWithFiles"},
                                                                   {CB4, L"IntegrateToWindows"},
                                                                   {CB5, L"RegisterContextMenu"}};
    for (const auto& [box, key] : boxes) box->SetChecked(Settings().ReadBool(L"Integration", key, byDefault));
}

void TInstallerPageIntegration::WriteChoices() {
    Settings().WriteBool(L"Integration", L"ShortcutDesktop", CB1->Checked());
    Settings().WriteBool(L"Integration", L"ShortcutStartMenu", CB2->Checked());
    Settings().WriteBool(L"Integration", L"AssociateWithFiles", CB3->Checked());
    Settings().WriteBool(L"Integration", L"IntegrateToWindows", CB4->Checked());
    Settings().WriteBool(L"Integration", L"RegisterContextMenu", CB5->Checked());
}
