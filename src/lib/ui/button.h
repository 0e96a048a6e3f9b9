// TKWZButton: a push button drawn from the skin ("Buttons.Textures.Button",
// lighter when hot, darker when pressed). Mouse, Space, Enter while focused,
// its mnemonic, and Enter anywhere on the form when it is the default button
// press it.
#pragma once

#include <functional>

#include "lib/ui/custom_control.h"

namespace kwz {

class TKWZButton : public TKWZCustomControl {
public:
    explicit TKWZButton(TKWZWindow* parent);

    bool IsDefault() const { return default_; }
    void SetDefault(bool isDefault);
    std::function<void()> OnClick;
    // Runs OnClick when the button is enabled.
    void Click() override;

protected:
    TKWZFontSpec DefaultFont() const override { return Skin().Font(L"Buttons.Fonts.Text"); }
    void Paint(HDC dc, const RECT& client) override;
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    bool PointInside(LPARAM point) const;

    bool default_ = false;
    bool hot_ = false;
    bool pressed_ = false;
    bool spaceDown_ = false;
    bool tracking_ = false;
};

}  // namespace kwz
