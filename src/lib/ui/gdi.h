// GDI objects and device-context states owned by scopes, and the few drawing
// steps every control shares.
#pragma once

#include <windows.h>

#include <string>

#include "lib/ui/skin.h"
#include "lib/win/handles.h"

namespace kwz {

// Pens, brushes, fonts and bitmaps, deleted with their owner.
using TFont = TGdiObject<HFONT>;
using TBitmap = TGdiObject<HBITMAP>;
using TBrush = TGdiObject<HBRUSH>;
using TPen = TGdiObject<HPEN>;

// Selects an object into a device context for the scope.
class TSelectObject {
public:
    TSelectObject(HDC dc, HGDIOBJ object) : dc_(dc), previous_(object ? SelectObject(dc, object) : nullptr) {}
    ~TSelectObject() {
        if (previous_) SelectObject(dc_, previous_);
    }
    TSelectObject(const TSelectObject&) = delete;
    TSelectObject& operator=(const TSelectObject&) = delete;

private:
    HDC dc_;
    HGDIOBJ previous_;
};

// A memory device context compatible with another, owned by the scope.
class TMemoryDC : public TDCHandle {
public:
    explicit TMemoryDC(HDC compatible) : TDCHandle(CreateCompatibleDC(compatible)) {}
};

// The screen's device context for the scope.
class TScreenDC : public TScreenDCHandle {
public:
    TScreenDC() : TScreenDCHandle(GetDC(nullptr)) {}
};

// A font of the given description at a scale of numerator / denominator
// (96 / 96 is 96 DPI).
TFont CreateScaledFont(const TKWZFontSpec& style, int numerator, int denominator);

void FillSolid(HDC dc, const RECT& rect, TKWZColor color);
// A rounded rectangle filled and outlined as the texture says; radius and
// border width are in pixels already.
void DrawTexture(HDC dc, const RECT& rect, const TKWZTexture& texture, int radius, int borderWidth);
// A colour between a and b: amount 0 is a, 255 is b.
TKWZColor MixColors(TKWZColor a, TKWZColor b, int amount);
// Draws text with DrawTextW in the colour given, transparent background.
int DrawTextIn(HDC dc, const std::wstring& text, RECT& rect, UINT format, TKWZColor color);

}  // namespace kwz
