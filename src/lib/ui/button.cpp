/*
 * Implements the skinned push button. Paint gathers a TKWZButtonState snapshot from the window,
 * and PaintButtonFace draws from that snapshot alone, so the library's dialogs can reuse it. Mouse
 * and key presses go through the TKWZPressInput member, which also gives the hot and pressed flags
 * used for drawing and for screen readers. Click runs OnClick only for an enabled, visible button.
 */
#include "lib/ui/button.h"

#include <algorithm>

#include "lib/library_texts.h"

namespace kwz {

TKWZButton::TKWZButton(TKWZWindow* parent)
    : TKWZCustomControl(parent, TKWZControlParams{L"TKWZButton", true, true, false}) {}

void TKWZButton::SetDefault(bool isDefault) {
    // A repeated value does nothing; a change redraws the frame and tells screen readers, because
    // AccessibleInfo reports STATE_SYSTEM_DEFAULT from this flag.
    if (isDefault == default_) return;
    default_ = isDefault;
    Invalidate();
    NotifyAccessible(EVENT_OBJECT_STATECHANGE);
}

TKWZAccessibleInfo TKWZButton::AccessibleInfo() const {
    TKWZAccessibleInfo info = TKWZCustomControl::AccessibleInfo();
    info.Role = ROLE_SYSTEM_PUSHBUTTON;
    info.DefaultAction = LocalText(texts::kActionPress);
    if (default_) info.State |= STATE_SYSTEM_DEFAULT;
    if (press_.Pressed()) info.State |= STATE_SYSTEM_PRESSED;
    if (press_.Hot()) info.State |= STATE_SYSTEM_HOTTRACKED;
    return info;
}

void TKWZButton::Click() {
    if (!Enabled() || !IsWindowVisible(Handle())) return;
    // The handler may destroy this button (a Finish button closes its form).
    auto handler = OnClick;
    if (handler) handler();
}

void PaintButtonFace(HDC dc, const RECT& client, const std::wstring& caption, HFONT font,
                     const TKWZButtonState& state, const TKWZScaleFactor& scale) {
    const TKWZSkin& skin = TKWZStyleManager::Instance().Skin();
    TKWZTexture texture = skin.Texture(L"Buttons.Textures.Button");
    const TKWZColor highlight = skin.Color(L"Buttons.Colors.Highlight");
    TKWZColor text = skin.Color(L"Buttons.Colors.Text");
    if (!state.Enabled) {
        // A disabled face blends fill and border with the form background at weight 128 and uses
        // the disabled text colour; pressed and hot blend the fill with the highlight colour at
        // weights 110 and 50.
        texture.Fill = MixColors(texture.Fill, skin.Color(L"Form.Colors.Background"), 128);
        texture.Border = MixColors(texture.Border, skin.Color(L"Form.Colors.Background"), 128);
        text = skin.Color(L"Buttons.Colors.TextDisabled");
    } else if (state.Pressed) {
        texture.Fill = MixColors(texture.Fill, highlight, 110);
    } else if (state.Hot) {
        texture.Fill = MixColors(texture.Fill, highlight, 50);
    }
    // An enabled button that is the default or has the focus takes the skin's DefaultBorder colour
    // for its outer border.
    if (state.Enabled && (state.Default || state.Focused)) texture.Border = skin.Color(L"Buttons.Colors.DefaultBorder");
    // The border is at least one pixel, even at a scale that would round it to zero.
    const int border = std::max(1, scale.Apply(1));
    DrawTexture(dc, client, texture, scale.Apply(texture.Radius), border);
    if (state.Enabled && state.Default) {
        // The default button's frame is one pixel thicker.
        RECT inner = client;
        InflateRect(&inner, -border, -border);
        // The inner frame is inset by one border width, with a radius one smaller and never below
        // zero, so it follows the outer curve; for example, radius 4 gives 3.
        const TKWZTexture frame{texture.Fill, texture.Border, std::max(0, texture.Radius - 1)};
        DrawTexture(dc, inner, frame, scale.Apply(frame.Radius), border);
    }
    RECT textRect = client;
    TSelectObject selectFont(dc, font);
    UINT format = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
    // DT_HIDEPREFIX hides the mnemonic underline when the UI state hides keyboard accelerators.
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
    state.Hot = press_.Hot();
    state.Pressed = press_.Pressed();
    state.Focused = Focused();
    state.Default = default_;
    state.ShowFocus = ShowFocusCues();
    // The UISF_HIDEACCEL bit of WM_QUERYUISTATE says whether mnemonic underlines are hidden at
    // this moment.
    state.HidePrefix = (SendMessageW(Handle(), WM_QUERYUISTATE, 0, 0) & UISF_HIDEACCEL) != 0;
    PaintButtonFace(dc, client, Caption(), FontHandle(), state, ScaleFactor());
}

LRESULT TKWZButton::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    // Enter on a focused button presses that button, not the default one.
    if (message == WM_GETDLGCODE)
        return press_.DialogCode(DLGC_BUTTON | (default_ ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON), lParam);
    // press_ sees every other message first; an engaged result means it consumed the message and
    // holds the value to return.
    if (const auto handled = press_.Handle(message, wParam, lParam)) return *handled;
    return TKWZCustomControl::HandleMessage(message, wParam, lParam);
}

}  // namespace kwz
