// Creating the shortcuts that the installation script lists, in the places
// the user chose: the desktop, the start menu, or both.
#pragma once

#include <string>

#include "core/installer_action.h"
#include "lib/string_list.h"

class TInstallerScriptFile;

class TInstallerActionShortcuts : public TInstallerAction {
public:
    void Execute() override;
    void PopulateSummary(TInstallerSummaryBuilder& builder) override;

    // The choices of section "Integration"; without a key, true unless the
    // installation is portable.
    static bool ShortcutDesktop();
    static bool ShortcutStartMenu();

private:
    void CreateShortcut(const TInstallerScriptFile& entry);
    bool InChosenPlace(const std::wstring& name) const;

    // "$DESKTOP", "$STARTMENU", both or neither.
    kwz::TKWZStringList locations_;
};
