#include "lib/ui/link_label.h"

#include <shellapi.h>

namespace kwz {

TKWZLinkLabel::TKWZLinkLabel(TKWZWindow* parent)
    : TKWZLabel(parent, TKWZControlParams{L"TKWZLinkLabel", true, true, false}) {}

void TKWZLinkLabel::Click() {
    if (!Enabled() || url_.empty()) return;
    if (OnOpen) {
        auto handler = OnOpen;
        handler(url_);
        return;
    }
    ShellExecuteW(Handle(), L"open", url_.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

void TKWZLinkLabel::Paint(HDC dc, const RECT& client) {
    PaintParentBackground(dc);
    TKWZColor color = TextColor();
    if (Enabled() && color == Skin().Color(L"Labels.Colors.Text")) {
        color = Skin().Color(hot_ ? L"LinkLabel.Colors.TextHot" : L"LinkLabel.Colors.Text");
    }
    if (hot_) {
        TKWZFontSpec underlined = Font();
        underlined.Underline = true;
        const TKWZScaleFactor scale = ScaleFactor();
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
        case WM_GETDLGCODE: {
            LRESULT code = DLGC_BUTTON;
            const auto* keyMessage = reinterpret_cast<const MSG*>(lParam);
            if (keyMessage && keyMessage->message == WM_KEYDOWN && keyMessage->wParam == VK_RETURN) {
                code |= DLGC_WANTMESSAGE;
            }
            return code;
        }
        case BM_CLICK:
            Click();
            return 0;
        case WM_KEYDOWN:
            if (wParam == VK_RETURN) Click();
            return 0;
        case WM_KEYUP:
            if (wParam == VK_SPACE) Click();
            return 0;
        case WM_LBUTTONDOWN:
            ::SetFocus(Handle());
            return 0;
        case WM_LBUTTONUP:
            Click();
            return 0;
        case WM_SETCURSOR:
            SetCursor(LoadCursorW(nullptr, IDC_HAND));
            return TRUE;
        case WM_MOUSEMOVE:
            if (!tracking_) {
                TRACKMOUSEEVENT track{sizeof(track), TME_LEAVE, Handle(), 0};
                tracking_ = TrackMouseEvent(&track) != FALSE;
            }
            if (!hot_) {
                hot_ = true;
                Invalidate();
            }
            return 0;
        case WM_MOUSELEAVE:
            tracking_ = false;
            hot_ = false;
            Invalidate();
            return 0;
        default:
            return TKWZLabel::HandleMessage(message, wParam, lParam);
    }
}

}  // namespace kwz
