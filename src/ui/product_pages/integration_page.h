// The integration page of fresh installations: shortcuts, file associations,
// Windows integration and the context menu. Updates keep the installed
// copy's choices and portable copies touch no system setting, so the page
// is skipped for both.
#pragma once

#include "ui/installer_page.h"

class TInstallerPageIntegration : public TInstallerPage {
public:
    bool IsAvailable() override;
    // The boxes from "Integration" in Options (an installed copy's choices
    // come there with the destination); nothing is written until a click.
    void Prepare() override;

protected:
    void CreateControls() override;

private:
    void WriteChoices();

    kwz::TKWZCheckBox* CB1 = nullptr;  // desktop shortcut
    kwz::TKWZCheckBox* CB2 = nullptr;  // start menu shortcuts
    kwz::TKWZCheckBox* CB3 = nullptr;  // file associations
    kwz::TKWZCheckBox* CB4 = nullptr;  // Windows integration
    kwz::TKWZCheckBox* CB5 = nullptr;  // context menu
};
