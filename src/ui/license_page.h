// The licence page: the licence of the chosen language in a viewer, and the
// accept box without which Next stays disabled.
#pragma once

#include "lib/ui/rich_viewer.h"
#include "ui/installer_page.h"

class TInstallerPageLicense : public TInstallerPage {
public:
    bool CanGoBack() override { return false; }
    bool CanGoNext() override;
    // Loads the licence again each time.
    void Prepare() override;
    void Shown() override;

protected:
    void CreateControls() override;
    // The viewer is named after the page for screen readers.
    void Localize() override;

private:
    kwz::TKWZCheckBox* accept_ = nullptr;
    kwz::TKWZRichViewer* viewer_ = nullptr;
};
