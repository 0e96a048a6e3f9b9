/*
 * Subclasses a system edit window and supplies the sizing, framing and accessibility answers
 * shared by controls that hold one. The edit's own window procedure is kept in a window property,
 * so EditProc finds it for whichever window it serves. EditProc answers client-object queries for
 * the owner and trims the keys the edit claims from the dialog manager. It also puts the original
 * procedure back when the window is destroyed.
 */
#include "lib/ui/inner_edit.h"

#include <algorithm>

#include "lib/ui/custom_control.h"
#include "lib/ui/gdi.h"

namespace kwz {

namespace {

const wchar_t kOriginalProc[] = L"KWZ.EditProc";

LRESULT CALLBACK EditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
    auto original = reinterpret_cast<WNDPROC>(GetPropW(edit, kOriginalProc));
    // Without the property, as after WM_NCDESTROY removed it, only default handling is left.
    if (original == nullptr) return DefWindowProcW(edit, message, wParam, lParam);
    // WM_NCDESTROY is the last message. The original procedure is restored and the property
    // removed before that procedure runs its own cleanup.
    if (message == WM_NCDESTROY) {
        RemovePropW(edit, kOriginalProc);
        SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original));
        return CallWindowProcW(original, edit, message, wParam, lParam);
    }
    if (message == WM_GETOBJECT && AsksForClientObject(lParam)) {
        // A zero answer falls through to the edit's own handling.
        if (const LRESULT object = AnswerClientObject(edit, wParam)) return object;
    }
    LRESULT result = CallWindowProcW(original, edit, message, wParam, lParam);
    // The edit's own answer is taken first and only narrowed here.
    if (message == WM_GETDLGCODE) {
        const auto* key = reinterpret_cast<const MSG*>(lParam);
        const bool readOnly = (GetWindowLongPtrW(edit, GWL_STYLE) & ES_READONLY) != 0;
        // Return, Tab and Escape belong to the window (the default button,
        // the next control, the close question), not to the text.
        const bool navigation = key != nullptr && key->message == WM_KEYDOWN &&
                                (key->wParam == VK_RETURN || key->wParam == VK_TAB || key->wParam == VK_ESCAPE);
        // Asked with no message, a read-only edit wants no keys at all.
        if (navigation || (key == nullptr && readOnly))
            result &= ~(DLGC_WANTALLKEYS | DLGC_WANTMESSAGE | DLGC_WANTTAB);
        // Tabbing into a text to read selects nothing and keeps its place.
        if (readOnly) result &= ~DLGC_HASSETSEL;
    }
    return result;
}

}  // namespace

void RouteNavigationKeys(HWND edit) {
    // The property is set before the procedure is replaced, so EditProc always finds it.
    SetPropW(edit, kOriginalProc, reinterpret_cast<HANDLE>(GetWindowLongPtrW(edit, GWLP_WNDPROC)));
    SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&EditProc));
}

TKWZAccessibleInfo InnerEditInfo(HWND edit, const TKWZCustomControl& owner) {
    TKWZAccessibleInfo info;
    info.Role = ROLE_SYSTEM_TEXT;
    info.Name = owner.AccessibleName();
    info.KeyboardShortcut = owner.AccessibleShortcut();
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(edit)) + 1, L'\0');
    // One extra character holds the terminating null; the string is then cut to what was copied.
    text.resize(static_cast<size_t>(GetWindowTextW(edit, text.data(), static_cast<int>(text.size()))));
    info.Value = text;
    if (GetWindowLongPtrW(edit, GWL_STYLE) & ES_READONLY) info.State |= STATE_SYSTEM_READONLY;
    return info;
}

RECT InnerEditBounds(const RECT& client, const TKWZScaleFactor& scale, int leftPadding) {
    const int border = std::max(1, scale.Apply(1));
    const int left = border + scale.Apply(leftPadding);
    // The max calls keep the rectangle from turning inside out when the client is smaller than the
    // insets. At scale 1 with padding 3, client (0,0,100,20) gives (4,1,99,19).
    return RECT{client.left + left, client.top + border, std::max(client.left + left, client.right - border),
                std::max(client.top + border, client.bottom - border)};
}

void PaintEditFrame(HDC dc, const RECT& client, TKWZColor content, TKWZColor border, const TKWZScaleFactor& scale) {
    // This passes the same scaled width, at least one pixel, that InnerEditBounds leaves for the
    // border.
    DrawTexture(dc, client, TKWZTexture{content, border, 0}, 0, std::max(1, scale.Apply(1)));
}

}  // namespace kwz
