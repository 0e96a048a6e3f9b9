// TKWZCheckBox: a box with a check mark and its caption, drawn from the skin
// ("CheckBox.*"). A click, Space or its mnemonic toggles it and then runs
// OnClick. BM_GETCHECK answers with its state, as the system's check box does.
#pragma once

#include <functional>

#include "lib/ui/custom_control.h"
#include "lib/ui/press_input.h"

namespace kwz {

class TKWZCheckBox : public TKWZCustomControl {
public:
    explicit TKWZCheckBox(TKWZWindow* parent);

    bool Checked() const { return checked_; }
    // Sets the state without running OnClick.
    void SetChecked(bool checked);
    std::function<void()> OnClick;
    // Toggles the state (a radio box checks itself), then runs OnClick.
    void Click() override;
    // A check box, checked or not; its default action toggles it.
    TKWZAccessibleInfo AccessibleInfo() const override;

protected:
    TKWZCheckBox(TKWZWindow* parent, const wchar_t* className);
    // The skin's items of this kind of control start with this prefix.
    virtual const wchar_t* SkinPrefix() const { return L"CheckBox"; }
    virtual void Toggle() { SetChecked(!checked_); }
    // Draws the mark box (a check box's square, a radio box's circle).
    virtual void PaintMark(HDC dc, const RECT& box, const TKWZTexture& texture);
    TKWZColor SkinColor(const wchar_t* name) const;
    TKWZFontSpec DefaultFont() const override;
    SIZE PreferredSize() override;
    void Paint(HDC dc, const RECT& client) override;
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    virtual LRESULT DialogCode() const { return DLGC_BUTTON; }

private:
    int BoxSize() const;

    bool checked_ = false;
    TKWZPressInput press_{*this, false};
};

}  // namespace kwz
