// Scroll bars of the system's own controls inside the library's viewers
// (edit and rich edit windows): dark in the dark scheme where the system
// offers a dark theme for them, the system's own elsewhere.
#pragma once

#include <windows.h>

#include "lib/win/system_info.h"

namespace kwz {

// Whether the system has the dark theme for a control's scroll bars: the
// "DarkMode_Explorer" theme class of Windows 10 1809 (build 17763) and
// later.
bool DarkScrollBarsOffered(const TWindowsVersion& version);

// Gives the window's scroll bars the dark theme, or its default theme back.
// Where the system does not offer it (older Windows, a theme library
// without SetWindowTheme) nothing happens and the answer is false.
bool SetDarkScrollBars(HWND window, bool dark);

}  // namespace kwz
