#include "lib/ui/radio_box.h"

#include <algorithm>

namespace kwz {

TKWZRadioBox::TKWZRadioBox(TKWZWindow* parent) : TKWZCheckBox(parent, L"TKWZRadioBox") {}

TKWZAccessibleInfo TKWZRadioBox::AccessibleInfo() const {
    TKWZAccessibleInfo info = TKWZCheckBox::AccessibleInfo();
    info.Role = ROLE_SYSTEM_RADIOBUTTON;
    info.DefaultAction = L"Check";
    return info;
}

void TKWZRadioBox::Toggle() {
    HWND parent = GetParent(Handle());
    for (HWND sibling = GetWindow(parent, GW_CHILD); sibling; sibling = GetWindow(sibling, GW_HWNDNEXT)) {
        auto* radio = dynamic_cast<TKWZRadioBox*>(FromHandle(sibling));
        if (radio && radio != this) radio->SetChecked(false);
    }
    SetChecked(true);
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
    const int inset = size * 3 / 10;
    TBrush dot(CreateSolidBrush(SkinColor(L"Check").Ref()));
    TSelectObject selectDot(dc, dot.Get());
    TSelectObject noPen(dc, GetStockObject(NULL_PEN));
    Ellipse(dc, box.left + inset, box.top + inset, box.right - inset + 1, box.bottom - inset + 1);
}

}  // namespace kwz
