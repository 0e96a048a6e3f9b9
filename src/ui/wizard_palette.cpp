#include "ui/wizard_palette.h"

namespace {

TWizardPalette& CurrentPalette() {
    static TWizardPalette palette = PaletteForScheme(false);
    return palette;
}

}  // namespace

TWizardPalette PaletteForScheme(bool dark) {
    // Text is at least 4.5 times as bright as what lies behind it (or the
    // other way round): the footer's version line is black on the accent
    // band in both schemes, and the home-page link takes a lighter blue on
    // the dark page.
    if (dark)
        return {RGB(172, 103, 28), RGB(38, 38, 38), RGB(42, 42, 42), RGB(255, 255, 255), RGB(0, 0, 0),
                RGB(76, 166, 255)};
    return {RGB(222, 140, 51), RGB(255, 255, 255), RGB(255, 255, 255), RGB(0, 0, 0), RGB(0, 0, 0), RGB(0, 102, 204)};
}

const TWizardPalette& WizardPalette() { return CurrentPalette(); }

void UpdateWizardPalette(bool dark) { CurrentPalette() = PaletteForScheme(dark); }
