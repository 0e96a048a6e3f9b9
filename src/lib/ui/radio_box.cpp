/*
 * Adds radio-box behaviour to the check box. Checking goes through Toggle, which unchecks every
 * other radio box of the same parent, and the arrow keys walk the visible, enabled members of that
 * group in window order. The mark is drawn as a circle with a dot when checked.
 */
#include "lib/ui/radio_box.h"

#include <algorithm>
#include <vector>

#include "lib/library_texts.h"

namespace kwz {

TKWZRadioBox::TKWZRadioBox(TKWZWindow* parent) : TKWZCheckBox(parent, L"TKWZRadioBox") {}

TKWZAccessibleInfo TKWZRadioBox::AccessibleInfo() const {
    TKWZAccessibleInfo info = TKWZCheckBox::AccessibleInfo();
    info.Role = ROLE_SYSTEM_RADIOBUTTON;
    info.DefaultAction = LocalText(texts::kActionCheck);
    return info;
}

void TKWZRadioBox::Toggle() {
    // Clears every radio box that shares this parent, hidden or disabled ones too; siblings that
    // are not radio boxes fail the dynamic_cast and are skipped.
    HWND parent = GetParent(Handle());
    for (HWND sibling = GetWindow(parent, GW_CHILD); sibling; sibling = GetWindow(sibling, GW_HWNDNEXT)) {
        auto* radio = dynamic_cast<TKWZRadioBox*>(FromHandle(sibling));
        if (radio && radio != this) radio->SetChecked(false);
    }
    SetChecked(true);
}

TKWZRadioBox* TKWZRadioBox::Neighbour(bool forward) const {
    std::vector<TKWZRadioBox*> group;
    size_t self = 0;
    HWND parent = GetParent(Handle());
    for (HWND sibling = GetWindow(parent, GW_CHILD); sibling; sibling = GetWindow(sibling, GW_HWNDNEXT)) {
        auto* radio = dynamic_cast<TKWZRadioBox*>(FromHandle(sibling));
        if (radio == this) self = group.size();
        // This box is kept even if hidden or disabled, so self always indexes it within group.
        if (radio == this || (radio && IsWindowVisible(sibling) && IsWindowEnabled(sibling))) group.push_back(radio);
    }
    if (group.size() < 2) return nullptr;
    // Wraps round both ends: with three boxes and self at 0, going backward gives (0 + 3 - 1) % 3
    // = 2.
    const size_t next = forward ? (self + 1) % group.size() : (self + group.size() - 1) % group.size();
    return group[next];
}

LRESULT TKWZRadioBox::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_KEYDOWN && (wParam == VK_DOWN || wParam == VK_RIGHT || wParam == VK_UP || wParam == VK_LEFT)) {
        if (TKWZRadioBox* next = Neighbour(wParam == VK_DOWN || wParam == VK_RIGHT)) {
            next->SetFocus();
            // Clicking the neighbour checks it and clears this box.
            next->Click();
        }
        // The arrow keys are consumed even when there is no other box to move to.
        return 0;
    }
    return TKWZCheckBox::HandleMessage(message, wParam, lParam);
}

void TKWZRadioBox::PaintMark(HDC dc, const RECT& box, const TKWZTexture& texture) {
    const int border = std::max(1, Scale(1));
    TBrush brush(CreateSolidBrush(texture.Fill.Ref()));
    TPen pen(CreatePen(PS_INSIDEFRAME, border, texture.Border.Ref()));
    {
        TSelectObject selectBrush(dc, brush.Get());
        TSelectObject selectPen(dc, pen.Get());
        Ellipse(dc, box.left, box.top, box.right, box.bottom);
    }
    if (!Checked()) return;
    const int size = box.right - box.left;
    // The dot is inset by 30% of the box on each side: a 13-pixel box gives 13 * 3 / 10 = 3.
    const int inset = size * 3 / 10;
    TBrush dot(CreateSolidBrush(SkinColor(L"Check").Ref()));
    TSelectObject selectDot(dc, dot.Get());
    TSelectObject noPen(dc, GetStockObject(NULL_PEN));
    Ellipse(dc, box.left + inset, box.top + inset, box.right - inset + 1, box.bottom - inset + 1);
}

}  // namespace kwz
