/*
 * Builds every page in a fixed order. Constructed creates the controls, sends each label to the
 * bottom of the z-order, then applies the texts, so Localize only ever meets controls that already
 * exist. Controls are placed at 96-DPI rectangles and named after their key, which Localize uses
 * to fetch each caption from the page's own section. The full-screen page adds side artwork and
 * two labels, measured again whenever the texts or the scale change so the body stays below the
 * heading. RegisterStandardPages makes the standard page classes known by name.
 */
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

#include <algorithm>

namespace {

// The texts of the full-screen pages (96 DPI): heading and body to the
// right of the side artwork.
constexpr int TextLeft = 210;
constexpr int TextWidth = 400;
constexpr int HeadingTop = 22;
// HeadingHeight is only the heading's least height, since PlaceTexts grows it for longer text;
// BodyTop is likewise the highest point at which the body may start.
constexpr int HeadingHeight = 50;
constexpr int BodyTop = 61;
constexpr int BodyHeight = 240;

}  // namespace

// For pages added through the page list, Name is already set when Constructed first calls this.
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
    // A rectangle empty in both directions, such as RECT{}, leaves the size to alignment, as the
    // licence viewer needs; one with only a height, such as RECT{0, 0, 0, 16}, is still applied.
    if (bounds.right > bounds.left || bounds.bottom > bounds.top)
        control.SetBounds(bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top);
}

kwz::TKWZLabel& TInstallerPage::CreateLabel(const RECT& bounds, const std::wstring& name, bool wordWrap) {
    auto& label = CreateControl<kwz::TKWZLabel>(bounds, name);
    // Wrapped text starts at the top of its rectangle, so added lines grow downward.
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

// Both dereference CurrentInstaller, so a page may call them only while an installer is set, which
// includes its constructor.
kwz::TKWZIniFile& TInstallerPage::Settings() const { return CurrentInstaller->Options; }

TInstallerResources& TInstallerPage::Resources() const { return CurrentInstaller->Resources(); }

void TInstallerPage::Paint(HDC dc, const RECT& client) {
    const COLORREF c = WizardPalette().Background;
    kwz::FillSolid(dc, client, kwz::TKWZColor::FromRgb(GetRValue(c), GetGValue(c), GetBValue(c)));
}

void TInstallerPageFullScreen::CreateControls() {
    // Chosen once, by the scheme in effect now.
    const bool dark = kwz::TKWZStyleManager::Instance().IsDark();
    artwork_ = std::make_unique<TWizardArtwork>(
        Resources(), std::wstring(L"wizard_") + (dark ? L"dark" : L"light") + L".png", ScaleFactor());
    // L2 is created first, and Constructed sends labels to the bottom in creation order, so L1
    // ends up lowest. The body therefore lies over the heading where the heading's 50-unit least
    // height reaches past BodyTop (22 + 50 = 72 against 61).
    L2 = &CreateLabel(Bounds(TextLeft, BodyTop, TextWidth, BodyHeight), L"L2", true);
    L1 = &CreateLabel(Bounds(TextLeft, HeadingTop, TextWidth, HeadingHeight), L"L1", true);
    L1->SetFont(kwz::TKWZFontSpec{L1->Font().Name, 11});
}

void TInstallerPageFullScreen::Localize() {
    TInstallerPage::Localize();
    PlaceTexts();
}

void TInstallerPageFullScreen::LookChanged(kwz::TKWZChangeSet changes) {
    TInstallerPage::LookChanged(changes);
    // L1 is null until CreateControls has run, so a scale change before that measures nothing.
    if ((changes & kwz::kwzScaleFactor) && L1 != nullptr) PlaceTexts();
}

void TInstallerPageFullScreen::PlaceTexts() {
    const kwz::TKWZScaleFactor scale = ScaleFactor();
    // The width the labels get at this scale (each edge scaled on its own).
    const int width = scale.Apply(TextLeft + TextWidth) - scale.Apply(TextLeft);
    // The measured pixel height goes back to 96-DPI units, rounded up: 45 pixels at a scale of 3/2
    // gives (45*2 + 2)/3 = 30.
    const int heading = DesignLength(scale, L1->TextExtent(width).cy);
    L1->SetBounds(TextLeft, HeadingTop, TextWidth, std::max(HeadingHeight, heading));
    // The body starts a TextGap below the heading's measured text, not below its stretched
    // rectangle: a 30-unit heading gives max(61, 22 + 30 + 8) = 61, a 60-unit one gives 90.
    const int bodyTop = std::max(BodyTop, HeadingTop + heading + TextGap);
    L2->SetBounds(TextLeft, bodyTop, TextWidth, BodyHeight);
    // An empty body ends where it starts, so controls placed at BodyTextBottom move up to the
    // body's top.
    bodyTextBottom_ = L2->Caption().empty() ? bodyTop : bodyTop + DesignLength(scale, L2->TextExtent(width).cy);
}

kwz::TKWZAccessibleInfo TInstallerPageFullScreen::AccessibleInfo() const {
    kwz::TKWZAccessibleInfo info = TInstallerPage::AccessibleInfo();
    if (L1 != nullptr) info.Name = L1->AccessibleName();
    if (L2 != nullptr) info.Description = L2->AccessibleName();
    return info;
}

void TInstallerPageFullScreen::Paint(HDC dc, const RECT& client) {
    TInstallerPage::Paint(dc, client);
    // The picture is a row shorter than the page (435 against 436 at 96
    // DPI, more rows at higher scales): its bottom row reaches down to the
    // page's bottom, so no line of the background shows under it.
    if (artwork_) artwork_->Draw(dc, RECT{0, 0, Scale(188), Scale(435)}, ScaleFactor(), client.bottom);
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
