#include "lib/ui/button.h"

#include <windowsx.h>

#include <algorithm>

namespace kwz {

TKWZButton::TKWZButton(TKWZWindow* parent)
    : TKWZCustomControl(parent, TKWZControlParams{L"TKWZButton", true, true, false}) {}

void TKWZButton::SetDefault(bool isDefault) {
    default_ = isDefault;
    Invalidate();
}

void TKWZButton::Click() {
    if (!Enabled() || !IsWindowVisible(Handle())) return;
    // The handler may destroy this button (a Finish button closes its form).
    auto handler = OnClick;
    if (handler) handler();
}

bool TKWZButton::PointInside(LPARAM point) const {
    const RECT client = ClientRect();
    const POINT p{GET_X_LPARAM(point), GET_Y_LPARAM(point)};
    return PtInRect(&client, p) != FALSE;
}

void TKWZButton::Paint(HDC dc, const RECT& client) {
    const TKWZSkin& skin = Skin();
    PaintParentBackground(dc);
    TKWZTexture texture = skin.Texture(L"Buttons.Textures.Button");
    const TKWZColor highlight = skin.Color(L"Buttons.Colors.Highlight");
    TKWZColor text = skin.Color(L"Buttons.Colors.Text");
    if (!Enabled()) {
        texture.Fill = MixColors(texture.Fill, skin.Color(L"Form.Colors.Background"), 128);
        texture.Border = MixColors(texture.Border, skin.Color(L"Form.Colors.Background"), 128);
        text = skin.Color(L"Buttons.Colors.TextDisabled");
    } else if (pressed_ || spaceDown_) {
        texture.Fill = MixColors(texture.Fill, highlight, 110);
    } else if (hot_) {
        texture.Fill = MixColors(texture.Fill, highlight, 50);
    }
    if (Enabled() && (default_ || Focused())) texture.Border = skin.Color(L"Buttons.Colors.DefaultBorder");
    const int border = std::max(1, Scale(1));
    DrawTexture(dc, client, texture, Scale(texture.Radius), border);
    if (Enabled() && default_) {
        // The default button's frame is one pixel thicker.
        RECT inner = client;
        InflateRect(&inner, -border, -border);
        TKWZTexture frame{texture.Fill, texture.Border, std::max(0, texture.Radius - 1)};
        DrawTexture(dc, inner, frame, Scale(frame.Radius), border);
    }
    RECT textRect = client;
    TSelectObject font(dc, FontHandle());
    UINT format = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
    if (SendMessageW(Handle(), WM_QUERYUISTATE, 0, 0) & UISF_HIDEACCEL) format |= DT_HIDEPREFIX;
    DrawTextIn(dc, Caption(), textRect, format, text);
    if (Focused() && ShowFocusCues()) {
        RECT focus = client;
        InflateRect(&focus, -Scale(4), -Scale(4));
        ::SetTextColor(dc, text.Ref());
        SetBkColor(dc, texture.Fill.Ref());
        DrawFocusRect(dc, &focus);
    }
}

LRESULT TKWZButton::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_GETDLGCODE: {
            LRESULT code = DLGC_BUTTON | (default_ ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
            // Enter on a focused button presses that button, not the default one.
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
            if (wParam == VK_SPACE && !spaceDown_) {
                spaceDown_ = true;
                Invalidate();
            } else if (wParam == VK_RETURN) {
                Click();
            }
            return 0;
        case WM_KEYUP:
            if (wParam == VK_SPACE && spaceDown_) {
                spaceDown_ = false;
                Invalidate();
                Click();
            }
            return 0;
        case WM_KILLFOCUS:
            spaceDown_ = false;
            return TKWZCustomControl::HandleMessage(message, wParam, lParam);
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            ::SetFocus(Handle());
            SetCapture(Handle());
            pressed_ = true;
            Invalidate();
            return 0;
        case WM_MOUSEMOVE: {
            if (!tracking_) {
                TRACKMOUSEEVENT track{sizeof(track), TME_LEAVE, Handle(), 0};
                tracking_ = TrackMouseEvent(&track) != FALSE;
            }
            const bool inside = PointInside(lParam);
            const bool pressed = GetCapture() == Handle() && inside;
            if (inside != hot_ || pressed != pressed_) {
                hot_ = inside;
                pressed_ = pressed;
                Invalidate();
            }
            return 0;
        }
        case WM_MOUSELEAVE:
            tracking_ = false;
            hot_ = false;
            Invalidate();
            return 0;
        case WM_LBUTTONUP: {
            if (GetCapture() != Handle()) return 0;
            const bool inside = PointInside(lParam);
            ReleaseCapture();
            pressed_ = false;
            Invalidate();
            if (inside) Click();
            return 0;
        }
        case WM_CAPTURECHANGED:
            pressed_ = false;
            Invalidate();
            return 0;
        default:
            return TKWZCustomControl::HandleMessage(message, wParam, lParam);
    }
}

}  // namespace kwz
