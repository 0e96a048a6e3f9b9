// The uninstall options page: whether the backups of earlier versions and
// the users' settings and playlists go too ("Common" in Options, read by the
// uninstall action; both kept unless ticked).
#pragma once

#include "ui/installer_page.h"

class TInstallerPageUninstallParams : public TInstallerPage {
public:
    // The boxes from Options; nothing is written until a click.
    void Prepare() override;

protected:
    void CreateControls() override;

private:
    void WriteChoices();

    kwz::TKWZCheckBox* CB1 = nullptr;  // remove backups
    kwz::TKWZCheckBox* CB2 = nullptr;  // remove content
};
