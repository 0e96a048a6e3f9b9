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

void PaintButtonFace(HDC dc, const RECT& client, const std::wstring& caption, HFONT font,
                     const TKWZButtonState& state, const TKWZScaleFactor& scale) {
    const TKWZSkin& skin = TKWZStyleManager::Instance().Skin();
    TKWZTexture texture = skin.Texture(L"Buttons.Textures.Button");
    const TKWZColor highlight = skin.Color(L"Buttons.Colors.Highlight");
    TKWZColor text = skin.Color(L"Buttons.Colors.Text");
    if (!state.Enabled) {
        texture.Fill = MixColors(texture.Fill, skin.Color(L"Form.Colors.Background"), 128);
        texture.Border = MixColors(texture.Border, skin.Color(L"Form.Colors.Background"), 128);
        text = skin.Color(L"Buttons.Colors.TextDisabled");
    } else if (state.Pressed) {
        texture.Fill = MixColors(texture.Fill, highlight, 110);
    } else if (state.Hot) {
        texture.Fill = MixColors(texture.Fill, highlight, 50);
    }
    if (state.Enabled && (state.Default || state.Focused)) texture.Border = skin.Color(L"Buttons.Colors.DefaultBorder");
    const int border = std::max(1, scale.Apply(1));
    DrawTexture(dc, client, texture, scale.Apply(texture.Radius), border);
    if (state.Enabled && state.Default) {
        // The default button's frame is one pixel thicker.
        RECT inner = client;
        InflateRect(&inner, -border, -border);
        const TKWZTexture frame{texture.Fill, texture.Border, std::max(0, texture.Radius - 1)};
        DrawTexture(dc, inner, frame, scale.Apply(frame.Radius), border);
    }
    RECT textRect = client;
    TSelectObject selectFont(dc, font);
    UINT format = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
    if (state.HidePrefix) format |= DT_HIDEPREFIX;
    DrawTextIn(dc, caption, textRect, format, text);
    if (state.Focused && state.ShowFocus) {
        RECT focus = client;
        InflateRect(&focus, -scale.Apply(4), -scale.Apply(4));
        ::SetTextColor(dc, text.Ref());
        SetBkColor(dc, texture.Fill.Ref());
        DrawFocusRect(dc, &focus);
    }
}

void TKWZButton::Paint(HDC dc, const RECT& client) {
    PaintParentBackground(dc);
    TKWZButtonState state;
    state.Enabled = Enabled();
    state.Hot = hot_;
    state.Pressed = pressed_ || spaceDown_;
    state.Focused = Focused();
    state.Default = default_;
    state.ShowFocus = ShowFocusCues();
    state.HidePrefix = (SendMessageW(Handle(), WM_QUERYUISTATE, 0, 0) & UISF_HIDEACCEL) != 0;
    PaintButtonFace(dc, client, Caption(), FontHandle(), state, ScaleFactor());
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
