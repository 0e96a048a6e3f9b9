// TKWZPressInput: the keyboard and mouse handling that the library's
// clickable controls share. A press begins with the left mouse button (the
// control takes the focus and the mouse) or with Space, and clicks when the
// button is released over the control or Space is released; Enter clicks at
// once where the control asks for it. The pointer over the control makes it
// hot. BM_CLICK clicks as the system's buttons do.
#pragma once

#include <windows.h>

#include <optional>

namespace kwz {

class TKWZCustomControl;

class TKWZPressInput {
public:
    TKWZPressInput(TKWZCustomControl& control, bool enterClicks) : control_(control), enterClicks_(enterClicks) {}

    // The result of a message that the press handling takes; nothing for any
    // other message (WM_KILLFOCUS is seen but left to the control as well).
    std::optional<LRESULT> Handle(UINT message, WPARAM wParam, LPARAM lParam);
    // The dialog code of a clickable control: base, and with Enter clicking,
    // the wish to receive Enter itself rather than leave it to the default
    // button.
    LRESULT DialogCode(LRESULT base, LPARAM lParam) const;

    bool Hot() const { return hot_; }
    // Held down by the mouse over the control, or by Space.
    bool Pressed() const { return mouseInside_ || spaceDown_; }

private:
    bool Inside(LPARAM point) const;
    void Update(bool hot, bool mouseInside);

    TKWZCustomControl& control_;
    bool enterClicks_;
    bool hot_ = false;
    bool mouseInside_ = false;
    bool spaceDown_ = false;
    bool tracking_ = false;
};

}  // namespace kwz
