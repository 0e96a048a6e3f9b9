/*
 * Fills the finish pages after the run. The shared base shows the run's errors in a memo under the
 * body text, turning the first label red and replacing both labels' texts. The install variant
 * adds a home-page link and one check box per script action, writing each box's state under the
 * action's name when toggled or when the page is prepared. Controls start at a fixed top or lower,
 * so PlaceTexts moves them after texts change.
 */
#include "ui/finish_page.h"

#include <algorithm>

#include "core/installer.h"
#include "core/installer_resources.h"
#include "core/package/installer_script.h"
#include "lib/ui/style_manager.h"
#include "ui/wizard_palette.h"

namespace {

// Where the error list and the program boxes start (96 DPI) when the body
// text ends above it, and the step from one box to the next.
constexpr int ControlsTopDefault = 120;
constexpr int BoxPitch = 24;

// Collects pointers to the script's actions in script order; box i stands for action i.
std::vector<const TInstallerScriptFile*> ScriptActions() {
    std::vector<const TInstallerScriptFile*> actions;
    for (const auto& entry : CurrentInstaller->Resources().Script().Actions) actions.push_back(entry.get());
    return actions;
}

}  // namespace

void TInstallerPageCustomFinish::CreateControls() {
    TInstallerPageFullScreen::CreateControls();
    errors_ = &CreateControl<kwz::TKWZMemo>(RECT{}, L"");
    errors_->SetAlign(kwz::TKWZAlign::Client, kwz::TKWZMargins{210, ControlsTopDefault, 20, 4});
    // The heading above the list says what the errors are about.
    errors_->SetAccessibleLabel(*L1);
}

int TInstallerPageCustomFinish::ControlsTop() const {
    // A body ending at 150 puts the controls at 150 plus TextGap; a short body keeps 120.
    return std::max(ControlsTopDefault, BodyTextBottom() + TextGap);
}

void TInstallerPageCustomFinish::PlaceTexts() {
    TInstallerPageFullScreen::PlaceTexts();
    // The null check keeps this usable before the memo exists.
    if (errors_ != nullptr) errors_->SetAlign(kwz::TKWZAlign::Client, kwz::TKWZMargins{210, ControlsTop(), 20, 4});
}

void TInstallerPageCustomFinish::Prepare() {
    const bool failed = CurrentInstaller->HasErrors();
    errors_->SetVisible(failed);
    // On success the labels keep their texts and nothing needs placing again.
    if (!failed) return;
    L1->SetTextColor(kwz::TKWZColor::FromRgb(255, 0, 0));
    L1->SetCaption(GetText(L"E1"));
    errors_->SetLines(CurrentInstaller->Errors);
    L2->SetCaption(GetText(L"E2"));
    // The new texts can change the body's height, so the controls are placed again.
    PlaceTexts();
}

namespace {

// The home-page link's colour in the scheme in effect.
kwz::TKWZColor HomePageLinkColor() {
    const COLORREF c = PaletteForScheme(kwz::TKWZStyleManager::Instance().IsDark()).HomePageLink;
    return kwz::TKWZColor::FromRgb(GetRValue(c), GetGValue(c), GetBValue(c));
}

}  // namespace

void TInstallerPageFinish::LookChanged(kwz::TKWZChangeSet changes) {
    TInstallerPageCustomFinish::LookChanged(changes);
    if (homePage_)
        homePage_->SetTextColor(HomePageLinkColor());
}

void TInstallerPageFinish::CreateControls() {
    TInstallerPageCustomFinish::CreateControls();
    homePage_ = &CreateControl<kwz::TKWZLinkLabel>(RECT{}, L"L3");
    homePage_->SetAlign(kwz::TKWZAlign::Bottom, kwz::TKWZMargins{210, 0, 20, 4});
    homePage_->SetUrl(CurrentInstaller->ProductInfo().GetHomePage());
    homePage_->SetAlignment(kwz::TKWZTextAlign::Center);
    homePage_->SetTextColor(HomePageLinkColor());
    homePage_->SetFont(kwz::TKWZFontSpec{homePage_->Font().Name, 8});
    homePage_->SetAutoSize(true);
    const size_t count = ScriptActions().size();
    for (size_t i = 0; i < count; ++i) {
        // Box 0 starts at 120 and box 2 at 168; PlaceTexts later moves them under the body.
        const int top = ControlsTopDefault + BoxPitch * static_cast<int>(i);
        auto& box = CreateCheckBox(Bounds(210, top, 320, 17), L"CB" + std::to_wstring(i + 1), [this] { RecordActions(); });
        box.SetChecked(true);
        actionBoxes_.push_back(&box);
    }
}

void TInstallerPageFinish::PlaceTexts() {
    TInstallerPageCustomFinish::PlaceTexts();
    const int top = ControlsTop();
    for (size_t i = 0; i < actionBoxes_.size(); ++i)
        actionBoxes_[i]->SetBounds(210, top + BoxPitch * static_cast<int>(i), 320, 17);
}

void TInstallerPageFinish::Prepare() {
    TInstallerPageCustomFinish::Prepare();
    const auto actions = ScriptActions();
    for (size_t i = 0; i < actionBoxes_.size() && i < actions.size(); ++i) {
        actionBoxes_[i]->SetCaption(GetText(actions[i]->GetDisplayName()));
        // Boxes hide while the error list shows, so no program is offered after a failed run.
        actionBoxes_[i]->SetVisible(!errors_->Visible());
    }
    // Records the defaults even when the person never touches a box.
    RecordActions();
}

void TInstallerPageFinish::RecordActions() {
    const auto actions = ScriptActions();
    for (size_t i = 0; i < actionBoxes_.size() && i < actions.size(); ++i)
        Settings().WriteBool(L"Actions", actions[i]->Name, actionBoxes_[i]->Checked());
}
