// Finds a message box shown by the program under test, reads it and presses
// one of its buttons, the way a user would.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace testing_support {

struct MessageBoxInfo {
    HWND Window = nullptr;
    std::wstring Caption;
    std::wstring Text;
    std::vector<std::wstring> Buttons;  // texts of the push buttons, in order
};

// Waits up to timeoutMs for a visible dialog-like top-level window of process
// pid (any process when pid is 0) that carries a static text; returns it.
std::optional<MessageBoxInfo> WaitForMessageBox(DWORD pid, DWORD timeoutMs);

// Presses the button with the given command id (IDOK, IDABORT, IDRETRY ...).
// Returns false when the box has no such button.
bool PressButton(const MessageBoxInfo& box, int commandId);

}  // namespace testing_support
