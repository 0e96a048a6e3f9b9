// Finds the wizard window of the program under test and moves it on the way
// a user would: the licence's accept box, then Next (Install, Uninstall,
// Finish) on each page; the errors listed on the finish page are read first.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "message_box_driver.h"

namespace testing_support {

// The visible, enabled wizard window of process pid (of any process when pid
// is 0; a window with a box open
// over it is disabled and not returned), waited for up to timeoutMs. A
// language dialog met on the way is closed with its default choice (OK).
HWND WaitForWizard(DWORD pid, DWORD timeoutMs);

// A window's class name.
std::wstring ClassName(HWND window);
// A control's text asked of the control itself (another process's
// GetWindowText does not reach an edit control's text); empty when it hangs.
std::wstring ControlText(HWND control);

// Takes one step in the wizard: checks an unchecked box while Next is
// unavailable (the licence), else presses the default button when it is
// available. When the finish page lists errors, returns them in the shape of
// a box (the window's caption and the list's text) before Finish is pressed.
std::optional<MessageBoxInfo> StepWizard(HWND wizard);

}  // namespace testing_support
