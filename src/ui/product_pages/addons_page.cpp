/*
 * Builds the add-ons page. The constructor loads addons.ini and the picture named by its I0 value,
 * so Resources must be usable while the page is constructed. CreateControls makes a heading, three
 * check boxes and two formatted link lines. A click on any box writes all three choices back to
 * Options.
 */
#include "ui/product_pages/addons_page.h"

#include "core/installer_resources.h"
#include "lib/formatted_text.h"
#include "lib/strings.h"

TInstallerPageAddons::TInstallerPageAddons()
    : description_(Resources().LoadStringList(L"addons.ini")),
      picture_(std::make_unique<TWizardArtwork>(Resources(), description_->Values(L"I0"), ScaleFactor())) {}

void TInstallerPageAddons::CreateControls() {
    auto& heading = CreateLabel(Bounds(40, 30, 300, 40), L"L0", true);
    heading.SetFont(kwz::TKWZFontSpec{L"Segoe UI", 11});
    const auto write = [this] { WriteChoices(); };
    CB1 = &CreateCheckBox(Bounds(60, 100, 500, 17), L"CB1", write);
    CB2 = &CreateCheckBox(Bounds(60, 120, 500, 17), L"CB2", write);
    CB3 = &CreateCheckBox(Bounds(60, 140, 500, 17), L"CB3", write);
    firstLink_ = &CreateControl<kwz::TKWZFormattedLabel>(Bounds(40, 280, 500, 20), L"");
    secondLink_ = &CreateControl<kwz::TKWZFormattedLabel>(Bounds(40, 310, 550, 50), L"");
}

void TInstallerPageAddons::Localize() {
    TInstallerPage::Localize();
    // The placeholders of the page's L1 take addons.ini's L0 value, and those of L2 take its L1
    // and L2 values, in that order.
    firstLink_->SetCaption(kwz::FormatStrings(GetText(L"L1"), {description_->Values(L"L0")}));
    secondLink_->SetCaption(
        kwz::FormatStrings(GetText(L"L2"), {description_->Values(L"L1"), description_->Values(L"L2")}));
}

void TInstallerPageAddons::Paint(HDC dc, const RECT& client) {
    TInstallerPage::Paint(dc, client);
    // The picture keeps its design size, scaled, with its right edge 10 units in from the page's
    // right edge.
    const int right = client.right - Scale(10);
    const SIZE size = picture_->DesignSize();
    picture_->Draw(dc, RECT{right - Scale(size.cx), 0, right, Scale(size.cy)}, ScaleFactor());
}

void TInstallerPageAddons::Prepare() {
    CB1->SetChecked(Settings().ReadBool(L"Common", L"AddonsViewer", true));
    CB3->SetChecked(Settings().ReadBool(L"Common", L"AddonsShortcuts", true));
    CB2->SetChecked(Settings().ReadBool(L"Common", L"AddonsExtensions", true));
    WriteChoices();
}

void TInstallerPageAddons::WriteChoices() {
    Settings().WriteBool(L"Common", L"AddonsViewer", CB1->Checked());
    Settings().WriteBool(L"Common", L"AddonsExtensions", CB2->Checked());
    Settings().WriteBool(L"Common", L"AddonsShortcuts", CB3->Checked());
}
