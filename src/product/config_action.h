// Writes the product configuration file "YAVO.ini" of the installation: the
// user's integration choices, the profile mode, the language and the version.
#pragma once

#include "core/installer_action.h"

class TInstallerActionConfig : public TInstallerAction {
public:
    void Execute() override;
};
