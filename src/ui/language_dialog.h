// The language dialog of the setup program: lists the language files of the
// setup package and returns the one chosen.
#pragma once

#include <string>

#include "lib/ui/language_dialog.h"

class TInstallerResources;

class TInstallerLanguageDialog : public kwz::TKWZCustomLanguageDialog {
public:
    explicit TInstallerLanguageDialog(TInstallerResources& resources);

    // Builds the dialog, shows it unless show is false (automatic runs),
    // and returns the entry of the resources' Languages that is selected
    // then; "English.lng" when none is.
    static std::wstring SelectLanguageFile(TInstallerResources& resources, bool show);

protected:
    void EnumLangs(kwz::TKWZIniFile& reader, const TAddLanguage& add) override;

private:
    TInstallerResources& resources_;
};
