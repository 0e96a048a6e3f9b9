// TKWZRadioBox: one choice of a group, the radio boxes of one parent. A
// click, Space or its mnemonic checks it, clears the others of the group and
// runs OnClick.
#pragma once

#include "lib/ui/check_box.h"

namespace kwz {

class TKWZRadioBox : public TKWZCheckBox {
public:
    explicit TKWZRadioBox(TKWZWindow* parent);
    // A radio button, checked when it is the group's choice; its default
    // action chooses it.
    TKWZAccessibleInfo AccessibleInfo() const override;

protected:
    const wchar_t* SkinPrefix() const override { return L"RadioBox"; }
    void Toggle() override;
    void PaintMark(HDC dc, const RECT& box, const TKWZTexture& texture) override;
    LRESULT DialogCode() const override { return DLGC_BUTTON | DLGC_RADIOBUTTON; }
};

}  // namespace kwz
