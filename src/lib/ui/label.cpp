/*
 * Lays out and paints a label's caption and reports it to the dialog manager as static text.
 * TextFormat turns the alignment, wrapping, line-break and mnemonic settings into DrawText flags.
 * Measuring, painting and sizing all use those flags, so they agree. PreferredSize and TextExtent
 * measure on the screen DC through MeasureText, while PaintText adds the vertical offset before
 * drawing.
 */
#include "lib/ui/label.h"

namespace kwz {

TKWZLabel::TKWZLabel(TKWZWindow* parent, const TKWZControlParams& params) : TKWZCustomControl(parent, params) {}

void TKWZLabel::SetWordWrap(bool wordWrap) {
    wordWrap_ = wordWrap;
    // Wrapping changes the height the text needs, so an auto-sized label is resized. The other
    // setters only repaint.
    if (AutoSize()) ApplyBounds();
    Invalidate();
}

void TKWZLabel::SetAlignment(TKWZTextAlign alignment) {
    alignment_ = alignment;
    Invalidate();
}

void TKWZLabel::SetVerticalAlignment(TKWZVerticalAlign alignment) {
    verticalAlignment_ = alignment;
    Invalidate();
}

void TKWZLabel::SetTransparent(bool transparent) {
    transparent_ = transparent;
    Invalidate();
}

void TKWZLabel::SetShowAccelChar(bool show) {
    showAccelChar_ = show;
    Invalidate();
}

void TKWZLabel::SetTextColor(TKWZColor color) {
    textColor_ = color;
    Invalidate();
}

void TKWZLabel::ResetTextColor() {
    textColor_.reset();
    Invalidate();
}

TKWZColor TKWZLabel::TextColor() const {
    // Being disabled wins over a colour of the label's own.
    if (!Enabled()) return Skin().Color(L"Labels.Colors.TextDisabled");
    return textColor_ ? *textColor_ : Skin().Color(L"Labels.Colors.Text");
}

TKWZAccessibleInfo TKWZLabel::AccessibleInfo() const {
    TKWZAccessibleInfo info = TKWZCustomControl::AccessibleInfo();
    info.Role = ROLE_SYSTEM_STATICTEXT;
    info.State |= STATE_SYSTEM_READONLY;
    return info;
}

UINT TKWZLabel::TextFormat() const {
    UINT format = 0;
    if (alignment_ == TKWZTextAlign::Center) format |= DT_CENTER;
    if (alignment_ == TKWZTextAlign::Right) format |= DT_RIGHT;
    const std::wstring text = Caption();
    // Without wrapping, a caption containing a line feed stays multi-line and breaks only there. A
    // caption without one is drawn as a single line.
    if (wordWrap_) {
        format |= DT_WORDBREAK;
    } else if (text.find(L'\n') == std::wstring::npos) {
        format |= DT_SINGLELINE;
    }
    // With showAccelChar_ off, ampersands are drawn as they are. Otherwise, when the window's UI
    // state hides accelerators, the mnemonic still works but its underline is hidden.
    if (!showAccelChar_) format |= DT_NOPREFIX;
    else if (SendMessageW(Handle(), WM_QUERYUISTATE, 0, 0) & UISF_HIDEACCEL) format |= DT_HIDEPREFIX;
    return format;
}

namespace {

// The rectangle the text takes, from a width (0: one line as wide as it
// needs).
SIZE MeasureText(HFONT font, const std::wstring& text, int width, UINT format) {
    TScreenDC screen;
    TSelectObject select(screen.Get(), font);
    RECT rect{0, 0, width, 0};
    // An empty text is measured as one space so it still takes a line's height. Alignment flags
    // are dropped because only the size is wanted.
    DrawTextW(screen.Get(), text.empty() ? L" " : text.c_str(), text.empty() ? 1 : static_cast<int>(text.size()),
              &rect, (format & ~(DT_CENTER | DT_RIGHT)) | DT_CALCRECT);
    return SIZE{rect.right - rect.left, rect.bottom - rect.top};
}

}  // namespace

SIZE TKWZLabel::PreferredSize() {
    const RECT client = ClientRect();
    // A wrapped label is measured at its current client width, so auto-size keeps the width and
    // fits the height. Otherwise 0 measures one unbroken line as wide as it needs.
    return MeasureText(FontHandle(), Caption(), wordWrap_ ? client.right : 0, TextFormat());
}

SIZE TKWZLabel::TextExtent(int width) { return MeasureText(FontHandle(), Caption(), width, TextFormat()); }

void TKWZLabel::PaintText(HDC dc, const RECT& client, TKWZColor color) {
    const std::wstring text = Caption();
    if (text.empty()) return;
    TSelectObject font(dc, FontHandle());
    const UINT format = TextFormat();
    RECT rect = client;
    if (verticalAlignment_ != TKWZVerticalAlign::Top) {
        RECT measure = client;
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &measure, format | DT_CALCRECT);
        // This is the spare height below the text. With a client height of 40 and text of 16, free
        // is 24, so Center starts 12 lower and Bottom 24 lower.
        const int free = (client.bottom - client.top) - (measure.bottom - measure.top);
        rect.top += verticalAlignment_ == TKWZVerticalAlign::Center ? free / 2 : free;
    }
    DrawTextIn(dc, text, rect, format, color);
}

void TKWZLabel::Paint(HDC dc, const RECT& client) {
    if (transparent_) {
        PaintParentBackground(dc);
    } else {
        FillSolid(dc, client, Skin().Color(L"Form.Colors.Background"));
    }
    PaintText(dc, client, TextColor());
}

LRESULT TKWZLabel::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_GETDLGCODE) return DLGC_STATIC;
    return TKWZCustomControl::HandleMessage(message, wParam, lParam);
}

}  // namespace kwz
