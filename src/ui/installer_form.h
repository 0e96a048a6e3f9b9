// TInstallerForm: the one window of an interactive run. It owns the pages,
// shows one at a time between the painted header (the page's title and
// description) and footer (version line, Back and Next), draws the step
// strip, follows the run's notifications and asks before it lets the user
// leave an unfinished run.
#pragma once

#include <memory>
#include <optional>

#include "core/installer.h"
#include "lib/ui/button.h"
#include "lib/ui/form.h"
#include "lib/ui/image_view.h"
#include "ui/wizard_artwork.h"
#include "lib/ui/label.h"
#include "ui/page_list.h"
#include "ui/wizard_layout.h"
#include "ui/wizard_navigator.h"

class TInstallerForm : public kwz::TKWZForm, public IInstallerNotify, private IWizardView, private IWizardRun {
public:
    TInstallerForm();
    // Starts the programs chosen on the finish page (after a clean
    // installation left through Finish or the close box, not through the
    // close question).
    ~TInstallerForm() override;

    void Notify(int32_t code, intptr_t data) override;
    // The wizard's dialog, described by the page on show: its name and
    // description ("Installation Options: Choose where ...").
    kwz::TKWZAccessibleInfo AccessibleInfo() const override;

    TInstallerPageList& Pages() { return pages_; }
    TInstallerCustomPage* CurrentPage() const { return navigator_.CurrentPage(); }
    kwz::TKWZButton& NextButton() { return *bNext_; }
    kwz::TKWZButton& BackButton() { return *bBack_; }
    void SetActivePage(TInstallerCustomPage* page) { navigator_.SetActivePage(page); }
    // Whether the user closed the window before the run had completed (it
    // never started, or the close stopped it).
    bool ClosedByUser() const { return navigator_.LeftUnfinished(); }

protected:
    void ColorSchemeChanged() override;
    void ScaleFactorChanged() override;
    bool CloseQuery() override;
    void Paint(HDC dc, const RECT& client) override;
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void CreatePages();
    void LocalizeWindow();
    void PaintHeader(HDC dc, const TWizardFormLayout& layout);
    void CalculateStrip();

    // IWizardView
    void PlacePage(TInstallerCustomPage& page) override;
    void ShowPage(TInstallerCustomPage& page, bool visible) override;
    void ApplyNavigation(const TWizardNavigation& navigation) override;
    void FocusNextIfNone() override;
    void Repaint() override;
    void CloseWindow() override;
    bool ConfirmClose() override;
    // IWizardRun
    TInstallerState State() const override;
    bool HasErrors() const override;
    bool IsAuto() const override;
    void FreeThread() override;
    bool WorkerIsWaiting() const override;

    std::unique_ptr<kwz::TKWZButton> bBack_;
    std::unique_ptr<kwz::TKWZButton> bNext_;
    std::unique_ptr<kwz::TKWZLabel> lbVerInfo_;
    TInstallerPageList pages_;
    TStripLayout strip_;
    std::unique_ptr<TWizardArtwork> header_;
    std::unique_ptr<TWizardArtwork> headerDark_;
    TWizardNavigator navigator_{pages_, *this, *this};
    std::optional<TInstallerListening> listening_;
};
