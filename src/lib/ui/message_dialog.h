// The library's message box: a skinned dialog (text, icon, a footer with the
// buttons) that takes the same flags and returns the same button ids as the
// system's message box. It is a dialog of the system's dialog class whose
// text control has the id 0xFFFF, as the system's message box has, so tools
// that read message boxes read it too.
#pragma once

#include <windows.h>

#include <string>

namespace kwz {

// Whether ShowMessageDialog, and kwz::ShowMessageBox with it, shows the
// library's dialog (on Windows 7 and later) or the system's message box; off
// until a program turns it on.
void SetSkinnedMessageDialogs(bool enabled);
bool SkinnedMessageDialogs();
// The caption of a button of the library's dialogs (IDOK, IDCANCEL, ...).
void SetDialogButtonCaption(int id, const std::wstring& caption);

// MB_OK, MB_OKCANCEL, MB_ABORTRETRYIGNORE, MB_YESNOCANCEL, MB_YESNO and
// MB_RETRYCANCEL; MB_ICONERROR, MB_ICONWARNING, MB_ICONINFORMATION and
// MB_ICONQUESTION; MB_DEFBUTTON1 to 3. Returns the id of the button pressed.
int ShowMessageDialog(HWND owner, const std::wstring& text, const std::wstring& caption, UINT flags);

}  // namespace kwz
