/*
 * Implements the skinned check box and the base for other controls that pair a mark with a
 * caption. Skin item names are built from the virtual SkinPrefix, the mark is drawn by the virtual
 * PaintMark, clicks change state through the virtual Toggle, and WM_GETDLGCODE answers from the
 * virtual DialogCode. Paint centres the mark box vertically at the left, draws the caption after a
 * skin spacing, and frames the measured caption when focused. SetChecked redraws and notifies
 * screen readers only when the state actually changes.
 */
#include "lib/ui/check_box.h"

#include <algorithm>
#include <string>

#include "lib/library_texts.h"

namespace kwz {

TKWZCheckBox::TKWZCheckBox(TKWZWindow* parent) : TKWZCheckBox(parent, L"TKWZCheckBox") {}

// Derived controls pass their own window class name here.
TKWZCheckBox::TKWZCheckBox(TKWZWindow* parent, const wchar_t* className)
    : TKWZCustomControl(parent, TKWZControlParams{className, true, true, false}) {}

void TKWZCheckBox::SetChecked(bool checked) {
    if (checked == checked_) return;
    checked_ = checked;
    Invalidate();
    NotifyAccessible(EVENT_OBJECT_STATECHANGE);
}

TKWZAccessibleInfo TKWZCheckBox::AccessibleInfo() const {
    TKWZAccessibleInfo info = TKWZCustomControl::AccessibleInfo();
    info.Role = ROLE_SYSTEM_CHECKBUTTON;
    // The default action names what activating will do next: Uncheck when checked, Check
    // otherwise.
    info.DefaultAction = LocalText(checked_ ? texts::kActionUncheck : texts::kActionCheck);
    if (checked_) info.State |= STATE_SYSTEM_CHECKED;
    if (press_.Pressed()) info.State |= STATE_SYSTEM_PRESSED;
    if (press_.Hot()) info.State |= STATE_SYSTEM_HOTTRACKED;
    return info;
}

void TKWZCheckBox::Click() {
    if (!Enabled()) return;
    // Toggle runs before the handler, so OnClick already sees the new state; the handler is copied
    // first because it may destroy the control.
    Toggle();
    // The handler may destroy this control.
    auto handler = OnClick;
    if (handler) handler();
}

TKWZColor TKWZCheckBox::SkinColor(const wchar_t* name) const {
    // For example, prefix CheckBox and name Text give the item CheckBox.Colors.Text.
    return Skin().Color(std::wstring(SkinPrefix()) + L".Colors." + name);
}

TKWZFontSpec TKWZCheckBox::DefaultFont() const { return Skin().Font(std::wstring(SkinPrefix()) + L".Fonts.Text"); }

// The box size and the spacing always come from the CheckBox.Integers items, whatever SkinPrefix
// returns.
int TKWZCheckBox::BoxSize() const { return Scale(Skin().Integer(L"CheckBox.Integers.BoxSize")); }

SIZE TKWZCheckBox::PreferredSize() {
    TScreenDC screen;
    TSelectObject font(screen.Get(), FontHandle());
    RECT rect{0, 0, 0, 0};
    const std::wstring text = Caption();
    // DT_CALCRECT only measures the caption in the control's font, so rect.right and rect.bottom
    // become its width and height.
    DrawTextW(screen.Get(), text.c_str(), static_cast<int>(text.size()), &rect, DT_SINGLELINE | DT_CALCRECT);
    const int spacing = Scale(Skin().Integer(L"CheckBox.Integers.Spacing"));
    // The width adds box, spacing, text and two scaled pixels; the height is the larger of box and
    // text. With box 13, spacing 4 and text 60x15 at scale 1, the result is 79x15.
    return SIZE{BoxSize() + spacing + rect.right + Scale(2), std::max<LONG>(BoxSize(), rect.bottom)};
}

void TKWZCheckBox::PaintMark(HDC dc, const RECT& box, const TKWZTexture& texture) {
    const int border = std::max(1, Scale(1));
    DrawTexture(dc, box, texture, Scale(texture.Radius), border);
    if (!checked_) return;
    // A check mark of two strokes.
    const int size = box.right - box.left;
    // The pen is at least two pixels wide at any scale.
    TPen pen(CreatePen(PS_SOLID, std::max(2, Scale(2)), SkinColor(L"Check").Ref()));
    TSelectObject select(dc, pen.Get());
    // The points are fourteenths of the box side; a 14-pixel box gives (3,7), (6,10) and (11,4)
    // from its corner, a short stroke down and then a longer one up.
    const POINT points[3] = {{box.left + size * 3 / 14, box.top + size * 7 / 14},
                             {box.left + size * 6 / 14, box.top + size * 10 / 14},
                             {box.left + size * 11 / 14, box.top + size * 4 / 14}};
    Polyline(dc, points, 3);
}

void TKWZCheckBox::Paint(HDC dc, const RECT& client) {
    PaintParentBackground(dc);
    const TKWZSkin& skin = Skin();
    const int size = BoxSize();
    // This centres the box vertically; a 24-pixel-high client with a 14-pixel box gives a top of
    // 5.
    const int top = client.top + (client.bottom - client.top - size) / 2;
    const RECT box{client.left, top, client.left + size, top + size};
    TKWZTexture texture = skin.Texture(std::wstring(SkinPrefix()) + L".Textures.Box");
    // A checked box uses CheckedFill for both fill and border; an unchecked box changes only its
    // border, to Highlight, and only when it is hot, pressed or focused.
    if (checked_) {
        texture.Fill = SkinColor(L"CheckedFill");
        texture.Border = texture.Fill;
    } else if (press_.Hot() || press_.Pressed() || Focused()) {
        texture.Border = SkinColor(L"Highlight");
    }
    const TKWZColor background = skin.Color(L"Form.Colors.Background");
    // Disabling comes last, so it blends whichever colours were chosen above with the background.
    if (!Enabled()) {
        texture.Fill = MixColors(texture.Fill, background, 128);
        texture.Border = MixColors(texture.Border, background, 128);
    }
    PaintMark(dc, box, texture);

    RECT text = client;
    text.left = box.right + Scale(skin.Integer(L"CheckBox.Integers.Spacing"));
    TSelectObject font(dc, FontHandle());
    UINT format = DT_SINGLELINE | DT_VCENTER | DT_LEFT;
    if (SendMessageW(Handle(), WM_QUERYUISTATE, 0, 0) & UISF_HIDEACCEL) format |= DT_HIDEPREFIX;
    const std::wstring caption = Caption();
    DrawTextIn(dc, caption, text, format, Enabled() ? SkinColor(L"Text") : SkinColor(L"TextDisabled"));
    // The focus frame follows the measured caption, widened by two scaled pixels on each side and
    // kept inside the client area; no frame is drawn for an empty caption.
    if (Focused() && ShowFocusCues() && !caption.empty()) {
        RECT measure = text;
        DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &measure, format | DT_CALCRECT);
        const int height = measure.bottom - measure.top;
        // Vertically, a 24-pixel client with 16-pixel text gives top (24-16)/2-1 = 3 and bottom
        // min(3+16+2, 24) = 21.
        RECT focus{text.left - Scale(2), client.top + (client.bottom - client.top - height) / 2 - 1,
                   std::min(measure.right + Scale(2), client.right), 0};
        focus.bottom = std::min(focus.top + height + 2, client.bottom);
        focus.top = std::max(focus.top, client.top);
        ::SetTextColor(dc, SkinColor(L"Text").Ref());
        SetBkColor(dc, background.Ref());
        DrawFocusRect(dc, &focus);
    }
}

LRESULT TKWZCheckBox::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_GETDLGCODE:
            return DialogCode();
        case BM_GETCHECK:
            return checked_ ? BST_CHECKED : BST_UNCHECKED;
        default:
            if (const auto handled = press_.Handle(message, wParam, lParam)) return *handled;
            return TKWZCustomControl::HandleMessage(message, wParam, lParam);
    }
}

}  // namespace kwz
