/*
 * Tracks the pressed and hover state of one custom control from the messages the control passes to
 * Handle. Handle updates hot_, mouseInside_ and spaceDown_, invalidates the control when they
 * change and calls Click when a press is released. Mouse presses rely on capture, so WM_LBUTTONUP
 * and WM_CAPTURECHANGED are what end them.
 */
#include "lib/ui/press_input.h"

#include <windowsx.h>

#include "lib/ui/custom_control.h"

namespace kwz {

bool TKWZPressInput::Inside(LPARAM point) const {
    const RECT client = control_.ClientRect();
    const POINT p{GET_X_LPARAM(point), GET_Y_LPARAM(point)};
    return PtInRect(&client, p) != FALSE;
}

// Invalidates only when either flag changes, so mouse moves over a control whose state stays the
// same cause no repaint.
void TKWZPressInput::Update(bool hot, bool mouseInside) {
    if (hot == hot_ && mouseInside == mouseInside_) return;
    hot_ = hot;
    mouseInside_ = mouseInside;
    control_.Invalidate();
}

// lParam is the MSG the dialog manager asks about, and it may be null.
LRESULT TKWZPressInput::DialogCode(LRESULT base, LPARAM lParam) const {
    const auto* key = reinterpret_cast<const MSG*>(lParam);
    if (enterClicks_ && key != nullptr && key->message == WM_KEYDOWN && key->wParam == VK_RETURN)
        return base | DLGC_WANTMESSAGE;
    return base;
}

std::optional<LRESULT> TKWZPressInput::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    HWND window = control_.Handle();
    switch (message) {
        case BM_CLICK:
            control_.Click();
            return 0;
        case WM_KEYDOWN:
            // The guard ignores auto-repeat, which sends more WM_KEYDOWN messages while Space is
            // held.
            if (wParam == VK_SPACE && !spaceDown_) {
                spaceDown_ = true;
                control_.Invalidate();
            } else if (wParam == VK_RETURN && enterClicks_) {
                control_.Click();
            }
            return 0;
        case WM_KEYUP:
            if (wParam == VK_SPACE && spaceDown_) {
                spaceDown_ = false;
                control_.Invalidate();
                // The click may destroy the control: nothing after it.
                control_.Click();
            }
            return 0;
        case WM_KILLFOCUS:
            // Losing the focus during a Space press cancels it without a click.
            if (spaceDown_) {
                spaceDown_ = false;
                control_.Invalidate();
            }
            return std::nullopt;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            ::SetFocus(window);
            SetCapture(window);
            Update(hot_, true);
            return 0;
        case WM_MOUSEMOVE: {
            if (!tracking_) {
                // One TrackMouseEvent request delivers a single WM_MOUSELEAVE, so tracking is
                // started again on the first move after each leave.
                TRACKMOUSEEVENT track{sizeof(track), TME_LEAVE, window, 0};
                tracking_ = TrackMouseEvent(&track) != FALSE;
            }
            const bool inside = Inside(lParam);
            // The control looks pressed only while it holds the capture and the pointer is over
            // it: dragging out unpresses it, and coming back presses it again.
            Update(inside, GetCapture() == window && inside);
            return 0;
        }
        case WM_MOUSELEAVE:
            tracking_ = false;
            Update(false, mouseInside_);
            return 0;
        case WM_LBUTTONUP: {
            // A release with no press begun on this control is ignored.
            if (GetCapture() != window) return 0;
            const bool inside = Inside(lParam);
            // The capture is released before the click, which may destroy the control.
            ReleaseCapture();
            Update(hot_, false);
            if (inside) control_.Click();
            return 0;
        }
        case WM_CAPTURECHANGED:
            Update(hot_, false);
            return 0;
        default:
            return std::nullopt;
    }
}

}  // namespace kwz
