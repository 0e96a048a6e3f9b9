// TKWZButton: a push button drawn from the skin ("Buttons.Textures.Button",
// lighter when hot, darker when pressed). Mouse, Space, Enter while focused,
// its mnemonic, and Enter anywhere on the form when it is the default button
// press it.
#pragma once

#include <functional>

#include "lib/ui/custom_control.h"
#include "lib/ui/press_input.h"

namespace kwz {

struct TKWZButtonState {
    bool Enabled = true;
    bool Hot = false;
    bool Pressed = false;
    bool Focused = false;
    bool Default = false;
    bool ShowFocus = true;
    bool HidePrefix = false;
};

// A push button's face as the skin draws it (also for the buttons of the
// library's dialogs); the background around it is the caller's.
void PaintButtonFace(HDC dc, const RECT& rect, const std::wstring& caption, HFONT font,
                     const TKWZButtonState& state, const TKWZScaleFactor& scale);

class TKWZButton : public TKWZCustomControl {
public:
    explicit TKWZButton(TKWZWindow* parent);

    bool IsDefault() const { return default_; }
    void SetDefault(bool isDefault);
    std::function<void()> OnClick;
    // Runs OnClick when the button is enabled.
    void Click() override;
    // A push button, the default one marked, pressed by its default action.
    TKWZAccessibleInfo AccessibleInfo() const override;

protected:
    TKWZFontSpec DefaultFont() const override { return Skin().Font(L"Buttons.Fonts.Text"); }
    void Paint(HDC dc, const RECT& client) override;
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    bool default_ = false;
    TKWZPressInput press_{*this, true};
};

}  // namespace kwz
