// DPI: the scale factor of a window and the system calls that depend on it.
// Lengths are designed at 96 DPI and drawn at numerator / denominator of
// that, rounded as MulDiv rounds.
#pragma once

#include <windows.h>

namespace kwz {

struct TKWZScaleFactor {
    int Numerator = 96;
    int Denominator = 96;

    int Apply(int length) const { return Numerator == Denominator ? length : MulDiv(length, Numerator, Denominator); }
    RECT Apply(const RECT& rect) const { return RECT{Apply(rect.left), Apply(rect.top), Apply(rect.right), Apply(rect.bottom)}; }
    bool operator==(const TKWZScaleFactor&) const = default;
    static TKWZScaleFactor ForDpi(unsigned dpi) { return TKWZScaleFactor{static_cast<int>(dpi), 96}; }
};

// The DPI a window is drawn at: GetDpiForWindow where the system offers it
// (Windows 10 1607 and later), else the screen's.
unsigned GetWindowDpi(HWND window);
// The window rectangle around a client rectangle at the given DPI
// (AdjustWindowRectExForDpi where offered).
RECT WindowRectForClient(const RECT& client, DWORD style, DWORD exStyle, unsigned dpi);

}  // namespace kwz
