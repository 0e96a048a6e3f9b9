// Reads what a window tells screen readers, as a screen reader does: through
// AccessibleObjectFromWindow for the window's client area (the window may
// belong to another process).
#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace testing_support {

struct TAccessibleReading {
    long Role = 0;
    std::wstring Name;
    long State = 0;
    std::wstring Value;
    std::wstring Description;
    std::wstring DefaultAction;
    std::wstring Shortcut;
    // The window of the object, as WindowFromAccessibleObject finds it.
    HWND Window = nullptr;
};

// Nothing when the window gives no accessible object.
std::optional<TAccessibleReading> ReadAccessible(HWND window);
// Carries out the object's default action; whether it was accepted.
bool DoAccessibleDefaultAction(HWND window);

// The role's name as the system spells it ("check button"), for messages.
std::wstring RoleText(long role);

}  // namespace testing_support
