#include "lib/ui/validation_label.h"

#include <algorithm>

namespace kwz {

TKWZValidationLabel::TKWZValidationLabel(TKWZWindow* parent)
    : TKWZLabel(parent, TKWZControlParams{L"TKWZValidationLabel"}) {
    SetWordWrap(true);
    SetShowAccelChar(false);
    SetAutoSize(true);
}

int TKWZValidationLabel::IconSize() const { return Scale(16); }

int TKWZValidationLabel::TextLeft() const { return IconSize() + Scale(6); }

SIZE TKWZValidationLabel::PreferredSize() {
    TScreenDC screen;
    TSelectObject font(screen.Get(), FontHandle());
    const std::wstring text = Caption();
    // Wrapped at the width it was given, or that its parent gives it when
    // aligned; on one line before it has any.
    const RECT client = ClientRect();
    const RECT design = DesignBounds();
    const int given = Align() == TKWZAlign::None ? Scale(design.right - design.left) : client.right;
    const int width = given - TextLeft();
    RECT rect{0, 0, std::max(width, 1), 0};
    const UINT format = DT_NOPREFIX | (width > 0 ? DT_WORDBREAK : DT_SINGLELINE) | DT_CALCRECT;
    DrawTextW(screen.Get(), text.empty() ? L" " : text.c_str(), text.empty() ? 1 : static_cast<int>(text.size()),
              &rect, format);
    const LONG natural = TextLeft() + rect.right;
    return SIZE{given > 0 ? std::min<LONG>(natural, given) : natural, std::max<LONG>(IconSize(), rect.bottom)};
}

void TKWZValidationLabel::Paint(HDC dc, const RECT& client) {
    PaintParentBackground(dc);
    const int size = IconSize();
    const TKWZColor fill = Skin().Color(L"ValidationLabel.Colors.Icon");
    {
        TBrush brush(CreateSolidBrush(fill.Ref()));
        TPen pen(CreatePen(PS_SOLID, 1, fill.Ref()));
        TSelectObject selectBrush(dc, brush.Get());
        TSelectObject selectPen(dc, pen.Get());
        const POINT triangle[3] = {{client.left + size / 2, client.top + Scale(1)},
                                   {client.left + size - 1, client.top + size - 1},
                                   {client.left, client.top + size - 1}};
        Polygon(dc, triangle, 3);
    }
    // The exclamation mark: a bar and a dot in the sign's contrasting colour.
    const TKWZColor mark = Skin().Color(L"ValidationLabel.Colors.Mark");
    const int barWidth = std::max(2, Scale(2));
    const int x = client.left + (size - barWidth) / 2;
    FillSolid(dc, RECT{x, client.top + size * 5 / 16, x + barWidth, client.top + size * 10 / 16}, mark);
    FillSolid(dc, RECT{x, client.top + size * 11 / 16, x + barWidth, client.top + size * 11 / 16 + barWidth}, mark);

    RECT text = client;
    text.left += TextLeft();
    TSelectObject font(dc, FontHandle());
    DrawTextIn(dc, Caption(), text, DT_NOPREFIX | DT_WORDBREAK, TextColor());
}

LRESULT TKWZValidationLabel::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    const LRESULT result = TKWZLabel::HandleMessage(message, wParam, lParam);
    // Aligned, the label learns its width only when its parent places it:
    // the parent lays out again when the text wraps to another height there.
    if (message == WM_SIZE && Align() != TKWZAlign::None && PreferredSize().cy != ClientRect().bottom)
        RequestParentLayout();
    return result;
}

}  // namespace kwz
