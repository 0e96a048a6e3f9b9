// The wizard's colours, for the light and the dark colour scheme; the window
// and its pages paint with them.
#pragma once

#include <windows.h>

struct TWizardPalette {
    COLORREF Accent;           // footer band, header line, step strip
    COLORREF Background;       // window and pages
    COLORREF StripBackground;  // step strip behind the steps
    COLORREF Text;             // header title and description
    COLORREF FooterText;       // version line in the footer
    COLORREF HomePageLink;     // the finish page's link to the home page
};

TWizardPalette PaletteForScheme(bool dark);

// The palette in effect for the whole process; computed again whenever the
// colour scheme changes.
const TWizardPalette& WizardPalette();
void UpdateWizardPalette(bool dark);
