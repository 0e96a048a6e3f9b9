// The library's message box.
#pragma once

#include <windows.h>

#include <string>

namespace kwz {

// Shows a message box owned by owner (may be null); returns the button id.
int ShowMessageBox(HWND owner, const std::wstring& text, const std::wstring& caption, UINT flags);

}  // namespace kwz
