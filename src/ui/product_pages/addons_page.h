// The add-ons page of Russian interactive installations: three boxes for the
// parts of the add-ons package, the package's picture and two lines about it
// (texts from "addons.ini"). Its choices go to "Common" in Options, where the
// add-ons action reads them.
#pragma once

#include <memory>

#include "lib/string_list.h"
#include "lib/ui/formatted_label.h"
#include "lib/ui/image_view.h"
#include "ui/installer_page.h"
#include "ui/wizard_artwork.h"

class TInstallerPageAddons : public TInstallerPage {
public:
    // Reads "addons.ini" and the picture it names; either missing fails the
    // construction with the resources' error.
    TInstallerPageAddons();
    // The boxes from Options (ticked by default), then written back, so the
    // three choices exist once the page was shown.
    void Prepare() override;

protected:
    void CreateControls() override;
    // The link lines are the page's "L1" and "L2" formatted with the values
    // of "addons.ini".
    void Localize() override;
    void Paint(HDC dc, const RECT& client) override;

private:
    void WriteChoices();

    std::unique_ptr<kwz::TKWZStringList> description_;
    std::unique_ptr<TWizardArtwork> picture_;
    kwz::TKWZFormattedLabel* firstLink_ = nullptr;
    kwz::TKWZFormattedLabel* secondLink_ = nullptr;
    kwz::TKWZCheckBox* CB2 = nullptr;  // shell extensions
    kwz::TKWZCheckBox* CB3 = nullptr;  // shortcuts
    kwz::TKWZCheckBox* CB1 = nullptr;  // viewer
};
