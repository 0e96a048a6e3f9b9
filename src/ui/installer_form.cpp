#include "ui/installer_form.h"

#include <utility>

#include "core/installer_resources.h"
#include "core/language_keys.h"
#include "core/page_classes.h"
#include "core/spawn_service.h"
#include "lib/ui/application.h"
#include "lib/ui/gdi.h"
#include "lib/ui/link_opener.h"
#include "lib/ui/message_dialog.h"
#include "lib/ui/style_manager.h"
#include "lib/win/message_box.h"
#include "ui/finish_page.h"
#include "ui/install_page.h"
#include "ui/installer_page.h"
#include "ui/product_pages/product_pages.h"
#include "ui/wizard_palette.h"

namespace {

kwz::TKWZColor Color(COLORREF c) { return kwz::TKWZColor::FromRgb(GetRValue(c), GetGValue(c), GetBValue(c)); }

void SetBounds(kwz::TKWZCustomControl& control, const TWizardControlBounds& b) {
    control.SetBounds(b.Left, b.Top, b.Width, b.Height);
}

std::wstring CommonText(const std::wstring& key) { return CurrentInstaller->Resources().GetText(L"Common", key); }
std::wstring CommonText(const TLanguageKey& key) { return CurrentInstaller->Resources().Text(key); }

// Draws one line of text right-aligned in rect, at the top or at the bottom
// of it; a text with a line break takes several lines.
void DrawHeaderText(HDC dc, const std::wstring& text, const RECT& area, int points, bool atBottom,
                    const kwz::TKWZScaleFactor& scale, COLORREF color) {
    if (text.empty()) return;
    kwz::TFont font = kwz::CreateScaledFont(kwz::TKWZFontSpec{L"Segoe UI", points}, scale.Numerator, scale.Denominator);
    kwz::TSelectObject select(dc, font.Get());
    const bool multiLine = text.find(L'\n') != std::wstring::npos;
    const UINT format = DT_RIGHT | DT_NOPREFIX | (multiLine ? DT_WORDBREAK : DT_SINGLELINE);
    RECT measure = area;
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &measure, format | DT_CALCRECT);
    const int height = measure.bottom - measure.top;
    RECT rect = area;
    if (atBottom) rect.top = rect.bottom - height;
    else rect.bottom = rect.top + height;
    kwz::DrawTextIn(dc, text, rect, format, Color(color));
}

}  // namespace

TInstallerForm::TInstallerForm()
    : kwz::TKWZForm(kwz::TKWZFormParams{L"", WizardClientWidth, WizardClientHeight, nullptr, true}) {
    RegisterStandardPages();
    RegisterProductPages();
    lbVerInfo_ = std::make_unique<kwz::TKWZLabel>(this);
    SetBounds(*lbVerInfo_, VersionLabelBounds);
    lbVerInfo_->SetVerticalAlignment(kwz::TKWZVerticalAlign::Center);
    bBack_ = std::make_unique<kwz::TKWZButton>(this);
    SetBounds(*bBack_, BackButtonBounds);
    bBack_->SetTabOrder(0);
    bBack_->SetName(L"bBack");
    bBack_->OnClick = [this] { navigator_.BackClick(); };
    bNext_ = std::make_unique<kwz::TKWZButton>(this);
    SetBounds(*bNext_, NextButtonBounds);
    bNext_->SetTabOrder(1);
    bNext_->SetName(L"bNext");
    bNext_->SetDefault(true);
    bNext_->OnClick = [this] { navigator_.NextClick(); };

    TInstallerResources& resources = CurrentInstaller->Resources();
    header_ = std::make_unique<TWizardArtwork>(resources, L"header.png", ScaleFactor());
    headerDark_ = std::make_unique<TWizardArtwork>(resources, L"header_dark.png", ScaleFactor());
    UpdateWizardPalette(kwz::TKWZStyleManager::Instance().IsDark());
    lbVerInfo_->SetTextColor(Color(WizardPalette().FooterText));

    // Before the pages: the progress page registers itself when made and so
    // hears of the run's end before the window.
    listening_.emplace(*CurrentInstaller, *this);
    CurrentInstaller->SetDialogOwner(Handle());
    // The setup program runs with raised rights: a link the person clicks
    // opens with the person's own rights, as the finish page's programs do.
    kwz::SetLinkOpener([](const std::wstring& target) { TInstallerSpawnService::Spawn(target); });
    CreatePages();
    LocalizeWindow();
    navigator_.UpdateNavigation();
    navigator_.SetActivePage(pages_.First());
}

TInstallerForm::~TInstallerForm() {
    // A person who left through the close question never chose on the
    // finish page, even when the run ended while the question was open. A
    // launch that fails is shown and ends the run as failed; nothing may
    // leave a destructor.
    if (!navigator_.LeftThroughQuestion()) {
        try {
            CurrentInstaller->RunPostInstallActions();
        } catch (const kwz::Exception& e) {
            CurrentInstaller->AddError(e.Message());
            kwz::ShowMessageBox(nullptr, e.Message(), kwz::LocalText(messages::kSetupBox), MB_OK | MB_ICONERROR);
        }
    }
    CurrentInstaller->SetDialogOwner(nullptr);
    kwz::SetLinkOpener(nullptr);
    listening_.reset();
}

void TInstallerForm::CreatePages() {
    TInstaller& installer = *CurrentInstaller;
    if (!installer.HasFlag(ifAuto))
        installer.ProductInfo().PopulatePages([this](const TInstallerPageClass& pageClass) {
            if (pageClass) pages_.AddPage(pageClass);
        });
    const bool uninstall = installer.Mode() == TInstallerMode::Uninstall;
    if (uninstall) {
        pages_.AddPage(ClassOf<TInstallerCustomPage, TInstallerPageUninstall>(page_names::kUninstall));
        pages_.AddPage(ClassOf<TInstallerCustomPage, TInstallerPageUninstallFinish>(page_names::kUninstallFinish));
    } else {
        pages_.AddPage(ClassOf<TInstallerCustomPage, TInstallerPageInstall>(page_names::kInstall));
        pages_.AddPage(ClassOf<TInstallerCustomPage, TInstallerPageFinish>(page_names::kFinish));
    }
}

void TInstallerForm::LocalizeWindow() {
    SetCaption(CommonText(keys::kCaption));
    kwz::SetApplicationTitle(CommonText(keys::kCaption));
    bBack_->SetCaption(CommonText(keys::kBack));
    bNext_->SetCaption(CommonText(keys::kNext));
    // The boxes of the wizard and of the run speak the run's language; a
    // language file without a caption leaves the library's own.
    const std::pair<int, TLanguageKey> captions[] = {{IDCANCEL, keys::kCancel},
                                                      {IDOK, keys::kOk},
                                                      {IDABORT, keys::kAbort},
                                                      {IDRETRY, keys::kRetry},
                                                      {IDIGNORE, keys::kIgnore}};
    for (const auto& [id, key] : captions)
        if (const std::wstring caption = CommonText(key); !caption.empty()) kwz::SetDialogButtonCaption(id, caption);
    lbVerInfo_->SetCaption(CurrentInstaller->ProductInfo().GetFullVersion());
}

void TInstallerForm::Notify(int32_t code, intptr_t data) { navigator_.Notify(code, data); }

kwz::TKWZAccessibleInfo TInstallerForm::AccessibleInfo() const {
    kwz::TKWZAccessibleInfo info = kwz::TKWZForm::AccessibleInfo();
    if (const TInstallerCustomPage* page = CurrentPage()) {
        const kwz::TKWZAccessibleInfo shown = page->AccessibleInfo();
        info.Description = shown.Name;
        if (!shown.Name.empty() && !shown.Description.empty()) info.Description += L": ";
        info.Description += shown.Description;
    }
    return info;
}

bool TInstallerForm::CloseQuery() { return navigator_.CloseQuery(); }

// The first page is activated while the window is still hidden, when no
// control can take the focus; the system then gives it to the window itself
// when it first shows. The page's own choice (or Next) takes it instead.
LRESULT TInstallerForm::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    const LRESULT result = kwz::TKWZForm::HandleMessage(message, wParam, lParam);
    if (message == WM_ACTIVATE && LOWORD(wParam) != WA_INACTIVE && ActiveControl() == nullptr) {
        if (CurrentPage() != nullptr) CurrentPage()->Shown();
        FocusNextIfNone();
    }
    return result;
}

void TInstallerForm::ColorSchemeChanged() {
    kwz::TKWZForm::ColorSchemeChanged();
    UpdateWizardPalette(kwz::TKWZStyleManager::Instance().IsDark());
    lbVerInfo_->SetTextColor(Color(WizardPalette().FooterText));
    Repaint();
}

void TInstallerForm::ScaleFactorChanged() {
    kwz::TKWZForm::ScaleFactorChanged();
    CalculateStrip();
    Repaint();
}

void TInstallerForm::CalculateStrip() {
    strip_.Calculate(CalculateFormLayout(ClientRect(), ScaleFactor()).Strip, pages_.Count(), ScaleFactor());
}

void TInstallerForm::Paint(HDC dc, const RECT& client) {
    const TWizardPalette& palette = WizardPalette();
    const TWizardFormLayout layout = CalculateFormLayout(client, ScaleFactor());
    kwz::FillSolid(dc, client, Color(palette.Background));
    kwz::FillSolid(dc, layout.Footer, Color(palette.Accent));
    PaintHeader(dc, layout);

    const TStripPaint strip =
        strip_.Paint(pages_.IndexOf(CurrentPage()), CurrentPage() != nullptr ? CurrentPage()->GetProgress() : 0);
    kwz::FillSolid(dc, strip.Background, Color(palette.StripBackground));
    for (const RECT& bar : strip.Hatching) kwz::FillSolid(dc, bar, Color(palette.Accent));
    if (!IsRectEmpty(&strip.Fill)) kwz::FillSolid(dc, strip.Fill, Color(palette.Accent));
}

void TInstallerForm::PaintHeader(HDC dc, const TWizardFormLayout& layout) {
    const TWizardPalette& palette = WizardPalette();
    const auto& artwork = kwz::TKWZStyleManager::Instance().IsDark() ? headerDark_ : header_;
    artwork->Draw(dc, layout.Header, ScaleFactor());
    kwz::FillSolid(dc, layout.HeaderLine, Color(palette.Accent));
    if (CurrentPage() == nullptr) return;
    DrawHeaderText(dc, CurrentPage()->Title, layout.TitleArea, 11, false, ScaleFactor(), palette.Text);
    DrawHeaderText(dc, CurrentPage()->Description, layout.TitleArea, 8, true, ScaleFactor(), palette.Text);
}

void TInstallerForm::PlacePage(TInstallerCustomPage& page) {
    page.SetParent(this);
    const kwz::TKWZScaleFactor design;  // bounds are given at 96 DPI
    const RECT designClient{0, 0, WizardClientWidth, WizardClientHeight};
    const TWizardFormLayout layout = CalculateFormLayout(designClient, design);
    const RECT& r = page.IsFullScreen() ? layout.FullScreenPage : layout.Page;
    page.SetBounds(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

void TInstallerForm::ShowPage(TInstallerCustomPage& page, bool visible) {
    // A hidden control keeps the keyboard focus (and would take the next
    // keys) unless it is moved: the window takes it, and the page that is
    // shown next hands it on.
    HWND focus = GetFocus();
    if (!visible && focus && (focus == page.Handle() || IsChild(page.Handle(), focus))) ::SetFocus(Handle());
    page.SetVisible(visible);
    if (visible) {
        page.Realign();
        page.Shown();
        // The title and description are painted: screen readers hear of
        // the new page through its name and the window's description, which
        // holds the page's name and description.
        kwz::NotifyClientEvent(EVENT_OBJECT_NAMECHANGE, page.Handle());
        kwz::NotifyClientEvent(EVENT_OBJECT_DESCRIPTIONCHANGE, Handle());
    }
}

void TInstallerForm::ApplyNavigation(const TWizardNavigation& navigation) {
    bBack_->SetVisible(navigation.BackVisible);
    bNext_->SetEnabled(navigation.NextEnabled);
    bNext_->SetCaption(CommonText(navigation.NextCaptionKey));
    SetCloseEnabled(navigation.CloseEnabled);
    // The page count may have changed.
    CalculateStrip();
}

void TInstallerForm::FocusNextIfNone() {
    if (ActiveControl() == nullptr && bNext_->CanFocus()) bNext_->SetFocus();
}

void TInstallerForm::Repaint() {
    if (Handle()) InvalidateRect(Handle(), nullptr, FALSE);
}

// Posted: the window may be asked to close from a handler of one of its own
// controls or from a notification.
void TInstallerForm::CloseWindow() {
    if (Handle()) PostMessageW(Handle(), WM_CLOSE, 0, 0);
}

bool TInstallerForm::ConfirmClose() {
    return kwz::ShowMessageDialog(Handle(), CommonText(keys::kCloseQuestion), Text(),
                                  MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2) == IDOK;
}

TInstallerState TInstallerForm::State() const { return CurrentInstaller->State(); }
bool TInstallerForm::HasErrors() const { return CurrentInstaller->HasErrors(); }
bool TInstallerForm::IsAuto() const { return CurrentInstaller->HasFlag(ifAuto); }
void TInstallerForm::FreeThread() { CurrentInstaller->FreeThread(); }
bool TInstallerForm::WorkerIsWaiting() const { return CurrentInstaller->IsRunningWorkerCall(); }
