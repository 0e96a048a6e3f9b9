// TKWZRadioBox: one choice of a group, the radio boxes of one parent. A
// click, Space or its mnemonic checks it, clears the others of the group and
// runs OnClick. The arrow keys move to the next (Down, Right) or previous
// (Up, Left) radio box of the group that can be chosen, round the end, and
// choose it, as in the system's dialogs.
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
    LRESULT DialogCode() const override { return DLGC_BUTTON | DLGC_RADIOBUTTON | DLGC_WANTARROWS; }
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // The radio box of the group after (or before) this one in window order
    // that is shown and enabled; nullptr when there is none but this one.
    TKWZRadioBox* Neighbour(bool forward) const;
};

}  // namespace kwz
