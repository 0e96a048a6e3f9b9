#include "ui/wizard_palette.h"

namespace {

TWizardPalette& CurrentPalette() {
    static TWizardPalette palette = PaletteForScheme(false);
    return palette;
}

}  // namespace

TWizardPalette PaletteForScheme(bool dark) {
    if (dark) return {RGB(172, 103, 28), RGB(38, 38, 38), RGB(42, 42, 42), RGB(255, 255, 255), RGB(240, 240, 240)};
    return {RGB(222, 140, 51), RGB(255, 255, 255), RGB(255, 255, 255), RGB(0, 0, 0), RGB(240, 240, 240)};
}

const TWizardPalette& WizardPalette() { return CurrentPalette(); }

void UpdateWizardPalette(bool dark) { CurrentPalette() = PaletteForScheme(dark); }
