// The library's message box.
#pragma once

#include <windows.h>

#include <string>

namespace kwz {

// Shows a message box owned by owner (may be null); returns the button id.
int ShowMessageBox(HWND owner, const std::wstring& text, const std::wstring& caption, UINT flags);

// What ShowMessageBox shows: the system's message box until a user interface
// puts its own dialog here (null puts the system's box back). The presenter
// takes the same flags and returns the same button ids.
using TMessageBoxPresenter = int (*)(HWND owner, const std::wstring& text, const std::wstring& caption, UINT flags);
void SetMessageBoxPresenter(TMessageBoxPresenter presenter);

}  // namespace kwz
