// What the library's memo and rich text viewer share about the system edit
// window (plain or rich) that each holds inside its skinned frame.
#pragma once

#include <windows.h>

#include "lib/ui/accessible.h"
#include "lib/ui/dpi.h"
#include "lib/ui/skin.h"

namespace kwz {

class TKWZCustomControl;

// Subclasses the edit window so that Tab and Enter go to the dialog manager:
// Tab moves on and Enter presses the form's default button, as in a dialog.
// A read-only edit window wants no keys of its own even when asked without
// a message. Screen readers asking the edit window about itself are answered
// by the control that holds it (InnerAccessibleInfo).
void RouteNavigationKeys(HWND edit);

// What screen readers learn about an edit window inside a library control:
// editable (or read-only) text, named as the control is, its text the value.
TKWZAccessibleInfo InnerEditInfo(HWND edit, const TKWZCustomControl& owner);

// The edit window's place inside the frame's border (one pixel, scaled), with
// the scaled padding more on its left.
RECT InnerEditBounds(const RECT& client, const TKWZScaleFactor& scale, int leftPadding);

// The frame around the edit window: the content colour inside a border.
void PaintEditFrame(HDC dc, const RECT& client, TKWZColor content, TKWZColor border, const TKWZScaleFactor& scale);

}  // namespace kwz
