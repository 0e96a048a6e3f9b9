#include "ui/installer_page.h"

#include "core/installer.h"
#include "core/installer_resources.h"
#include "core/page_classes.h"
#include "lib/ui/style_manager.h"
#include "ui/finish_page.h"
#include "ui/install_page.h"
#include "ui/license_page.h"
#include "ui/ready_to_install_page.h"
#include "ui/setup_page.h"
#include "ui/wizard_palette.h"

std::wstring TInstallerPage::GetText(const std::wstring& key) const { return Resources().GetText(Name(), key); }

void TInstallerPage::Constructed() {
    CreateControls();
    // Labels lie under the page's other controls (a finish page's check
    // boxes sit inside its body text's rectangle).
    for (const auto& control : controls_)
        if (dynamic_cast<kwz::TKWZLabel*>(control.get()) != nullptr)
            SetWindowPos(control->Handle(), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    Localize();
}

void TInstallerPage::Localize() {
    Title = GetText(L"Title");
    Description = GetText(L"Description");
    for (const auto& control : controls_) control->SetCaption(GetText(control->Name()));
}

void TInstallerPage::Place(kwz::TKWZCustomControl& control, const RECT& bounds, const std::wstring& name) {
    control.SetName(name);
    if (bounds.right > bounds.left || bounds.bottom > bounds.top)
        control.SetBounds(bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top);
}

kwz::TKWZLabel& TInstallerPage::CreateLabel(const RECT& bounds, const std::wstring& name, bool wordWrap) {
    auto& label = CreateControl<kwz::TKWZLabel>(bounds, name);
    if (wordWrap) label.SetVerticalAlignment(kwz::TKWZVerticalAlign::Top);
    label.SetWordWrap(wordWrap);
    label.SetTransparent(true);
    return label;
}

kwz::TKWZLabel& TInstallerPage::CreateHeaderLabel(const RECT& bounds, const std::wstring& name) {
    auto& label = CreateLabel(bounds, name, false);
    label.SetFont(kwz::TKWZFontSpec{L"Segoe UI", 11});
    return label;
}

kwz::TKWZCheckBox& TInstallerPage::CreateCheckBox(const RECT& bounds, const std::wstring& name,
                                                  std::function<void()> onClick) {
    auto& box = CreateControl<kwz::TKWZCheckBox>(bounds, name);
    box.OnClick = std::move(onClick);
    return box;
}

kwz::TKWZRadioBox& TInstallerPage::CreateRadioBox(const RECT& bounds, const std::wstring& name,
                                                  std::function<void()> onClick) {
    auto& box = CreateControl<kwz::TKWZRadioBox>(bounds, name);
    box.OnClick = std::move(onClick);
    return box;
}

kwz::TKWZIniFile& TInstallerPage::Settings() const { return CurrentInstaller->Options; }

TInstallerResources& TInstallerPage::Resources() const { return CurrentInstaller->Resources(); }

void TInstallerPage::Paint(HDC dc, const RECT& client) {
    const COLORREF c = WizardPalette().Background;
    kwz::FillSolid(dc, client, kwz::TKWZColor::FromRgb(GetRValue(c), GetGValue(c), GetBValue(c)));
}

void TInstallerPageFullScreen::CreateControls() {
    // Chosen once, by the scheme in effect now.
    const bool dark = kwz::TKWZStyleManager::Instance().IsDark();
    auto image = Resources().LoadImage(std::wstring(L"wizard_") + (dark ? L"dark" : L"light") + L".png");
    artwork_ = std::make_unique<kwz::TKWZImageBitmap>(*image);
    L2 = &CreateLabel(Bounds(210, 61, 400, 240), L"L2", true);
    L1 = &CreateLabel(Bounds(210, 22, 400, 50), L"L1", true);
    L1->SetFont(kwz::TKWZFontSpec{L1->Font().Name, 11});
}

kwz::TKWZAccessibleInfo TInstallerPageFullScreen::AccessibleInfo() const {
    kwz::TKWZAccessibleInfo info = TInstallerPage::AccessibleInfo();
    if (L1 != nullptr) info.Name = L1->AccessibleName();
    if (L2 != nullptr) info.Description = L2->AccessibleName();
    return info;
}

void TInstallerPageFullScreen::Paint(HDC dc, const RECT& client) {
    TInstallerPage::Paint(dc, client);
    if (artwork_) artwork_->Draw(dc, RECT{0, 0, Scale(188), Scale(435)});
}

void RegisterStandardPages() {
    RegisterPageClass(ClassOf<TInstallerCustomPage, TInstallerPageWelcome>(page_names::kWelcome));
    RegisterPageClass(ClassOf<TInstallerCustomPage, TInstallerPageLicense>(page_names::kLicense));
    RegisterPageClass(ClassOf<TInstallerCustomPage, TInstallerPageSetup>(page_names::kSetup));
    RegisterPageClass(ClassOf<TInstallerCustomPage, TInstallerPageReadyToInstall>(page_names::kReadyToInstall));
    RegisterPageClass(ClassOf<TInstallerCustomPage, TInstallerPageInstall>(page_names::kInstall));
    RegisterPageClass(ClassOf<TInstallerCustomPage, TInstallerPageUninstall>(page_names::kUninstall));
    RegisterPageClass(ClassOf<TInstallerCustomPage, TInstallerPageFinish>(page_names::kFinish));
    RegisterPageClass(ClassOf<TInstallerCustomPage, TInstallerPageUninstallFinish>(page_names::kUninstallFinish));
}
