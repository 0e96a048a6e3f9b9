/*
 * Makes a label act as a link. TKWZPressInput turns clicks, Enter and Space into Click, which
 * hands the URL to OnOpen or to OpenLink. Painting swaps the skin's default text colour for the
 * link colours, uses an underlined font while hot, and adds a focus rectangle. Screen readers see
 * a linked, hot-tracked link.
 */
#include "lib/ui/link_label.h"

#include "lib/library_texts.h"
#include "lib/ui/link_opener.h"

namespace kwz {

TKWZLinkLabel::TKWZLinkLabel(TKWZWindow* parent)
    : TKWZLabel(parent, TKWZControlParams{L"TKWZLinkLabel", true, true, false}) {}

void TKWZLinkLabel::Click() {
    if (!Enabled() || url_.empty()) return;
    if (OnOpen) {
        // A copy is called, so the handler may replace OnOpen while it runs.
        auto handler = OnOpen;
        handler(url_);
        return;
    }
    OpenLink(url_);
}

TKWZAccessibleInfo TKWZLinkLabel::AccessibleInfo() const {
    TKWZAccessibleInfo info = TKWZLabel::AccessibleInfo();
    info.Role = ROLE_SYSTEM_LINK;
    info.State = (info.State & ~STATE_SYSTEM_READONLY) | STATE_SYSTEM_LINKED;
    if (press_.Hot()) info.State |= STATE_SYSTEM_HOTTRACKED;
    info.Value = url_;
    if (!url_.empty()) info.DefaultAction = LocalText(texts::kActionJump);
    return info;
}

void TKWZLinkLabel::Paint(HDC dc, const RECT& client) {
    PaintParentBackground(dc);
    TKWZColor color = TextColor();
    // Only a label still in the skin's default text colour takes the link colours. A colour of its
    // own, or the disabled colour, is kept.
    if (Enabled() && color == Skin().Color(L"Labels.Colors.Text")) {
        color = Skin().Color(press_.Hot() ? L"LinkLabel.Colors.TextHot" : L"LinkLabel.Colors.Text");
    }
    if (press_.Hot()) {
        TKWZFontSpec underlined = Font();
        underlined.Underline = true;
        const TKWZScaleFactor scale = ScaleFactor();
        // The font is built at the current scale so the underlined text matches the normal font's
        // size.
        TFont font = CreateScaledFont(underlined, scale.Numerator, scale.Denominator);
        TSelectObject select(dc, font.Get());
        RECT rect = client;
        // PaintText selects the normal font; draw directly instead.
        std::wstring text = Caption();
        DrawTextIn(dc, text, rect, TextFormat(), color);
    } else {
        PaintText(dc, client, color);
    }
    if (Focused() && ShowFocusCues()) {
        ::SetTextColor(dc, color.Ref());
        SetBkColor(dc, Skin().Color(L"Form.Colors.Background").Ref());
        DrawFocusRect(dc, &client);
    }
}

LRESULT TKWZLinkLabel::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_GETDLGCODE:
            return press_.DialogCode(DLGC_BUTTON, lParam);
        case WM_SETCURSOR:
            // The hand cursor shows over the whole label. Returning TRUE keeps default handling
            // from setting the arrow back.
            SetCursor(LoadCursorW(nullptr, IDC_HAND));
            return TRUE;
        default:
            // Press input sees mouse and key messages first; those it leaves go to the label.
            if (const auto handled = press_.Handle(message, wParam, lParam)) return *handled;
            return TKWZLabel::HandleMessage(message, wParam, lParam);
    }
}

}  // namespace kwz
