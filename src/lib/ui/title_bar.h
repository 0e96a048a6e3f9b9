// The title bar's colours: dark for the dark scheme where the system offers
// it (Windows 10 1809 and later), the system's own elsewhere.
#pragma once

#include <windows.h>

namespace kwz {

void SetDarkTitleBar(HWND window, bool dark);

}  // namespace kwz
