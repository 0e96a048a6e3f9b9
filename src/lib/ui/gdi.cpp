/*
 * Builds fonts scaled from points to pixels, fills and outlines shapes, blends colours and draws
 * text. Brushes, pens and fonts are owned by scope objects, so they are released and their
 * selections undone when each function returns.
 */
#include "lib/ui/gdi.h"

#include <algorithm>

namespace kwz {

TFont CreateScaledFont(const TKWZFontSpec& style, int numerator, int denominator) {
    LOGFONTW font{};
    // Points to pixels: size * dpi / 72, with dpi = 96 * numerator / denominator.
    font.lfHeight = -MulDiv(style.Size * 96, numerator, 72 * denominator);
    font.lfWeight = style.Bold ? FW_BOLD : FW_NORMAL;
    font.lfItalic = style.Italic ? TRUE : FALSE;
    font.lfUnderline = style.Underline ? TRUE : FALSE;
    font.lfCharSet = DEFAULT_CHARSET;
    font.lfQuality = CLEARTYPE_QUALITY;
    font.lfOutPrecision = OUT_TT_PRECIS;
    // The face name is cut short so that the last array slot stays as the zeroed terminator.
    const size_t length = std::min(style.Name.size(), static_cast<size_t>(LF_FACESIZE - 1));
    style.Name.copy(font.lfFaceName, length);
    return TFont(CreateFontIndirectW(&font));
}

void FillSolid(HDC dc, const RECT& rect, TKWZColor color) {
    TBrush brush(CreateSolidBrush(color.Ref()));
    if (brush) FillRect(dc, &rect, brush.Get());
}

void DrawTexture(HDC dc, const RECT& rect, const TKWZTexture& texture, int radius, int borderWidth) {
    TBrush brush(CreateSolidBrush(texture.Fill.Ref()));
    TPen pen(borderWidth > 0 ? CreatePen(PS_INSIDEFRAME, borderWidth, texture.Border.Ref()) : nullptr);
    TSelectObject selectBrush(dc, brush.Get());
    TSelectObject selectPen(dc, pen ? static_cast<HGDIOBJ>(pen.Get()) : GetStockObject(NULL_PEN));
    // Without a pen the shapes leave out their right and bottom edges.
    const int extra = pen ? 0 : 1;
    if (radius > 0) {
        RoundRect(dc, rect.left, rect.top, rect.right + extra, rect.bottom + extra, radius * 2, radius * 2);
    } else {
        Rectangle(dc, rect.left, rect.top, rect.right + extra, rect.bottom + extra);
    }
}

TKWZColor MixColors(TKWZColor a, TKWZColor b, int amount) {
    auto mix = [amount](uint8_t x, uint8_t y) {
        // Each channel is weighted and rounded to nearest by the +127. Amount 128 mixing 0 and 255
        // gives (32640 + 127) / 255 = 128.
        return static_cast<uint8_t>((x * (255 - amount) + y * amount + 127) / 255);
    };
    return TKWZColor{mix(a.A, b.A), mix(a.R, b.R), mix(a.G, b.G), mix(a.B, b.B)};
}

int DrawTextIn(HDC dc, const std::wstring& text, RECT& rect, UINT format, TKWZColor color) {
    // The transparent mode and the colour stay set in the device context after the call.
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, color.Ref());
    return DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &rect, format);
}

}  // namespace kwz
