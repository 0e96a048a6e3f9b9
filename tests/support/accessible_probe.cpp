/*
 * Reads the accessibility attributes a window's client area reports, and can trigger its default
 * action, the way a screen reader would. Each public call obtains the client object on its own and
 * always addresses the object itself with CHILDID_SELF, not one of its children. Each attribute is
 * read independently, so one that fails keeps its default of 0 or an empty string while the others
 * are still filled in.
 */
#include "accessible_probe.h"

#include <oleacc.h>

#include "lib/win/com.h"

namespace testing_support {

namespace {

// Copies the full BSTR length rather than stopping at the first null, then frees it so callers own
// nothing. A null BSTR gives an empty string.
std::wstring Take(BSTR text) {
    std::wstring result = text ? std::wstring(text, SysStringLen(text)) : std::wstring();
    SysFreeString(text);
    return result;
}

// True only when the call succeeds and really hands back an object, so callers can treat any false
// as "no accessible object".
bool ClientObject(HWND window, kwz::TComPtr<IAccessible>& object) {
    if (SUCCEEDED(AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                                             reinterpret_cast<void**>(object.Out()))))
        return object.Get() != nullptr;
    *object.Out() = nullptr;
    return false;
}

}  // namespace

std::optional<TAccessibleReading> ReadAccessible(HWND window) {
    kwz::TComScope com;
    kwz::TComPtr<IAccessible> object;
    if (!ClientObject(window, object)) return std::nullopt;
    VARIANT self;
    VariantInit(&self);
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    TAccessibleReading reading;
    VARIANT value;
    VariantInit(&value);
    // Role and state count only as VT_I4 values; any other variant type leaves the field at 0.
    if (SUCCEEDED(object->get_accRole(self, &value)) && value.vt == VT_I4) reading.Role = value.lVal;
    VariantClear(&value);
    if (SUCCEEDED(object->get_accState(self, &value)) && value.vt == VT_I4) reading.State = value.lVal;
    VariantClear(&value);
    // Reset before each call, so the pointer never holds a string that Take has already freed.
    BSTR text = nullptr;
    if (SUCCEEDED(object->get_accName(self, &text))) reading.Name = Take(text);
    text = nullptr;
    if (SUCCEEDED(object->get_accValue(self, &text))) reading.Value = Take(text);
    text = nullptr;
    if (SUCCEEDED(object->get_accDescription(self, &text))) reading.Description = Take(text);
    text = nullptr;
    if (SUCCEEDED(object->get_accDefaultAction(self, &text))) reading.DefaultAction = Take(text);
    text = nullptr;
    if (SUCCEEDED(object->get_accKeyboardShortcut(self, &text))) reading.Shortcut = Take(text);
    // The window is left null when the object cannot name one.
    if (FAILED(WindowFromAccessibleObject(object.Get(), &reading.Window))) reading.Window = nullptr;
    return reading;
}

bool DoAccessibleDefaultAction(HWND window) {
    kwz::TComScope com;
    kwz::TComPtr<IAccessible> object;
    if (!ClientObject(window, object)) return false;
    VARIANT self;
    VariantInit(&self);
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    // Only S_OK counts as accepted; any other success code returns false.
    return object->accDoDefaultAction(self) == S_OK;
}

std::wstring RoleText(long role) {
    wchar_t text[128] = {};
    // The role name is cut to fit a buffer of 128 characters.
    GetRoleTextW(static_cast<DWORD>(role), text, 128);
    return text;
}

}  // namespace testing_support
