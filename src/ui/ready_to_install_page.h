// The summary before the work: what every action of the run will do.
#pragma once

#include "lib/ui/rich_viewer.h"
#include "ui/installer_page.h"

class TInstallerPageReadyToInstall : public TInstallerPage {
public:
    // Builds the summary anew each time; nothing is installed by it.
    void Prepare() override;

protected:
    void CreateControls() override;
    void Localize() override;

private:
    kwz::TKWZRichViewer* viewer_ = nullptr;
};
