// The last page: success texts, or the errors of the run in red with their
// list; after an installation, the programs to start and the home page.
#pragma once

#include <vector>

#include "lib/ui/link_label.h"
#include "lib/ui/memo.h"
#include "ui/installer_page.h"

class TInstallerPageCustomFinish : public TInstallerPageFullScreen {
public:
    bool CanGoBack() override { return false; }
    void Prepare() override;

protected:
    void CreateControls() override;
    // The error list starts below the body text.
    void PlaceTexts() override;
    // Where the controls under the body start (96 DPI): at 120, or lower
    // with a gap when the body's text reaches further.
    int ControlsTop() const;
    kwz::TKWZMemo* errors_ = nullptr;
};

class TInstallerPageFinish : public TInstallerPageCustomFinish {
public:
    void Prepare() override;

protected:
    void CreateControls() override;
    // The home-page link takes the scheme's colour.
    void LookChanged(kwz::TKWZChangeSet changes) override;
    // The program boxes start below the body text.
    void PlaceTexts() override;

private:
    // Writes each box's state to the settings' "Actions" section.
    void RecordActions();

    std::vector<kwz::TKWZCheckBox*> actionBoxes_;  // in the script's order
    kwz::TKWZLinkLabel* homePage_ = nullptr;
};

class TInstallerPageUninstallFinish : public TInstallerPageCustomFinish {};
