// Where the wizard window draws its parts, at the window's scale factor: the
// header, footer, step strip and page rectangles, the footer controls, and
// the step strip's arithmetic. Drawing-free, so the rules can be checked.
#pragma once

#include <windows.h>

#include <vector>

#include "lib/ui/dpi.h"

// The window's client size at 96 DPI.
constexpr int WizardClientWidth = 640;
constexpr int WizardClientHeight = 480;

struct TWizardFormLayout {
    RECT Header;
    RECT HeaderLine;  // separator at the header's bottom edge
    RECT Footer;
    RECT Strip;
    RECT Page;            // a normal page
    RECT FullScreenPage;  // a page that covers header and strip
    RECT TitleArea;       // where the page's title and description go
};

TWizardFormLayout CalculateFormLayout(const RECT& client, const kwz::TKWZScaleFactor& scale);

// Bounds of the footer's controls at 96 DPI (left, top, width, height).
struct TWizardControlBounds {
    int Left, Top, Width, Height;
};
constexpr TWizardControlBounds VersionLabelBounds{12, 447, 257, 25};
constexpr TWizardControlBounds NextButtonBounds{511, 447, 121, 25};
constexpr TWizardControlBounds BackButtonBounds{384, 447, 121, 25};

// What the step strip draws for the current page.
struct TStripPaint {
    RECT Background;
    std::vector<RECT> Hatching;  // the current step's bars
    RECT Fill;                   // from the strip's start to the step's progress; empty when none
};

class TStripLayout {
public:
    // Bounds and inner bar for the strip rectangle; with more than two pages
    // a step is the width over (pages - 1), else it stays as it was.
    void Calculate(const RECT& strip, int pageCount, const kwz::TKWZScaleFactor& scale);
    // pageIndex -1 (not in the list): background only.
    TStripPaint Paint(int pageIndex, int progress) const;

    const RECT& Bounds() const { return bounds_; }
    const RECT& InnerBar() const { return inner_; }
    int StepWidth() const { return stepWidth_; }

private:
    RECT bounds_{0, 0, 0, 0};
    RECT inner_{0, 0, 0, 0};
    int stepWidth_ = 0;
};
