/*
 * Shows a message box as a modal dialog built at run time. ShowMessageDialog fills a TDialogState
 * from the flags and passes it through an empty in-memory template to DialogProc, which keeps the
 * state pointer in the dialog's DWLP_USER slot for every later message. InitDialog creates the
 * static text and the owner-drawn buttons, then Layout measures the text and places everything.
 * PaintBackground and DrawButton paint from the current skin whenever the dialog erases or draws.
 * The button pressed ends the dialog and its id is returned; when skinning is off, the system is
 * older than Windows 7 or the dialog cannot be made, MessageBoxW answers instead.
 */
#include "lib/ui/message_dialog.h"

#include <algorithm>
#include <map>
#include <vector>

#include "lib/ui/button.h"
#include "lib/ui/dpi.h"
#include "lib/ui/gdi.h"
#include "lib/ui/style_manager.h"
#include "lib/ui/title_bar.h"
#include "lib/win/message_box.h"
#include "lib/win/system_info.h"

namespace kwz {

namespace {

// The static text's child id; it must differ from every id ButtonIds can return, since GetDlgItem
// finds controls by id.
constexpr int kTextId = 0xFFFF;

// A function-local static, so the flag exists on first use whatever the order of static
// initialisation; it starts off.
bool& SkinnedEnabled() {
    static bool enabled = false;
    return enabled;
}

// Captions by button id, changeable through SetDialogButtonCaption; the ampersand marks the
// mnemonic letter, and OK and Cancel carry none.
std::map<int, std::wstring>& ButtonCaptions() {
    static std::map<int, std::wstring> captions = {
        {IDOK, L"OK"},         {IDCANCEL, L"Cancel"}, {IDABORT, L"&Abort"}, {IDRETRY, L"&Retry"},
        {IDIGNORE, L"&Ignore"}, {IDYES, L"&Yes"},      {IDNO, L"&No"},
    };
    return captions;
}

// Button ids in left-to-right order for the MB_TYPEMASK part of the flags; any other type, MB_OK
// included, gives a lone OK, so the list is never empty, which ShowMessageDialog relies on when it
// picks the default.
std::vector<int> ButtonIds(UINT flags) {
    switch (flags & MB_TYPEMASK) {
        case MB_OKCANCEL: return {IDOK, IDCANCEL};
        case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
        case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
        case MB_YESNO: return {IDYES, IDNO};
        case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
        default: return {IDOK};
    }
}

// The system icon for the MB_ICONMASK part; nullptr means no icon, and Layout then gives the icon
// neither width nor gap.
const wchar_t* IconName(UINT flags) {
    switch (flags & MB_ICONMASK) {
        case MB_ICONERROR: return IDI_ERROR;
        case MB_ICONQUESTION: return IDI_QUESTION;
        case MB_ICONWARNING: return IDI_WARNING;
        case MB_ICONINFORMATION: return IDI_INFORMATION;
        default: return nullptr;
    }
}

// Everything one open dialog needs; lives on the stack of ShowMessageDialog.
struct TDialogState {
    std::wstring Text;
    std::wstring Caption;
    UINT Flags = 0;
    std::vector<int> Buttons;
    int DefaultId = IDOK;
    HICON Icon = nullptr;
    TKWZScaleFactor Scale;
    TFont Font;
    TBrush Background;
    RECT IconRect{};
    int FooterTop = 0;
};

// Lays the dialog out at its DPI: icon and text above, buttons right-aligned
// in the footer; sizes and centres the window.
void Layout(HWND dialog, TDialogState& state) {
    const TKWZScaleFactor& s = state.Scale;
    const int margin = s.Apply(16);
    const int iconSize = state.Icon ? s.Apply(32) : 0;
    const int iconGap = state.Icon ? s.Apply(12) : 0;
    const int buttonWidth = s.Apply(88);
    const int buttonHeight = s.Apply(26);
    const int buttonGap = s.Apply(8);
    const int footerHeight = s.Apply(46);

    // The text is measured on a screen DC with the dialog font selected: DT_CALCRECT wraps it at
    // the scaled 420-pixel width and returns its size in text.right and text.bottom without
    // drawing anything.
    TScreenDC screen;
    TSelectObject font(screen.Get(), state.Font.Get());
    RECT text{0, 0, s.Apply(420), 0};
    DrawTextW(screen.Get(), state.Text.c_str(), static_cast<int>(state.Text.size()), &text,
              DT_WORDBREAK | DT_NOPREFIX | DT_CALCRECT | DT_EXPANDTABS);
    // The width of the button row, with gaps only between buttons: two buttons unscaled give 2 *
    // (88 + 8) - 8 = 184.
    const int buttonsWidth = static_cast<int>(state.Buttons.size()) * (buttonWidth + buttonGap) - buttonGap;
    // The client is as wide as icon, gap and text between margins, or as the button row between
    // margins if that is wider: with an icon and 300-pixel text, unscaled, 16 + 32 + 12 + 300 + 16
    // = 376 against 184 + 32 = 216.
    const int clientWidth = std::max<int>(margin + iconSize + iconGap + text.right + margin, buttonsWidth + 2 * margin);
    const int bodyHeight = std::max<int>(iconSize, text.bottom);
    const int clientHeight = margin + bodyHeight + margin + footerHeight;

    state.IconRect = RECT{margin, margin, margin + iconSize, margin + iconSize};
    // Centres the text vertically beside the icon: 16-pixel-high text next to a 32-pixel icon
    // starts at 16 + (32 - 16) / 2 = 24.
    const int textTop = margin + (bodyHeight - text.bottom) / 2;
    MoveWindow(GetDlgItem(dialog, kTextId), margin + iconSize + iconGap, textTop, text.right, text.bottom, FALSE);
    // Kept for PaintBackground, which paints from here to the bottom in the footer colour.
    state.FooterTop = clientHeight - footerHeight;
    // The buttons are right-aligned: the first begins so that the row ends one margin short of the
    // right edge.
    int left = clientWidth - margin - buttonsWidth;
    for (int id : state.Buttons) {
        MoveWindow(GetDlgItem(dialog, id), left, state.FooterTop + (footerHeight - buttonHeight) / 2, buttonWidth,
                   buttonHeight, FALSE);
        left += buttonWidth + buttonGap;
    }

    const DWORD style = static_cast<DWORD>(GetWindowLongPtrW(dialog, GWL_STYLE));
    const DWORD exStyle = static_cast<DWORD>(GetWindowLongPtrW(dialog, GWL_EXSTYLE));
    // Turns the client size into a window size for this style at the dialog's DPI, so the frame
    // and caption are included.
    const RECT frame = WindowRectForClient(RECT{0, 0, clientWidth, clientHeight}, style, exStyle,
                                           static_cast<unsigned>(s.Numerator));
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    RECT area{};
    // Centres over a visible owner, otherwise in the work area of the dialog's monitor, the
    // primary one if the dialog lies on none.
    HWND owner = GetWindow(dialog, GW_OWNER);
    if (owner && IsWindowVisible(owner)) {
        GetWindowRect(owner, &area);
    } else {
        MONITORINFO info{};
        info.cbSize = sizeof(info);
        GetMonitorInfoW(MonitorFromWindow(dialog, MONITOR_DEFAULTTOPRIMARY), &info);
        area = info.rcWork;
    }
    SetWindowPos(dialog, nullptr, area.left + (area.right - area.left - width) / 2,
                 area.top + (area.bottom - area.top - height) / 2, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

// Runs at WM_INITDIALOG, before the dialog is shown. Storing the state pointer first lets
// DialogProc find it for every message that follows; the font and brush are made at the dialog's
// own DPI, and Layout runs last because it can only move controls that already exist.
BOOL InitDialog(HWND dialog, TDialogState& state) {
    SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(&state));
    SetWindowTextW(dialog, state.Caption.c_str());
    const TKWZSkin& skin = TKWZStyleManager::Instance().Skin();
    SetDarkTitleBar(dialog, TKWZStyleManager::Instance().IsDark());
    state.Scale = TKWZScaleFactor::ForDpi(GetWindowDpi(dialog));
    state.Font = CreateScaledFont(skin.Font(L"MessageBox.Fonts.Text"), state.Scale.Numerator, state.Scale.Denominator);
    state.Background.Reset(CreateSolidBrush(skin.Color(L"MessageBox.Colors.Background").Ref()));
    HINSTANCE instance = GetModuleHandleW(nullptr);
    // Created at zero size; Layout gives every control its place once all of them exist.
    HWND text = CreateWindowExW(0, L"Static", state.Text.c_str(), WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 0, 0,
                                0, 0, dialog, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kTextId)), instance, nullptr);
    SendMessageW(text, WM_SETFONT, reinterpret_cast<WPARAM>(state.Font.Get()), FALSE);
    HWND defaultButton = nullptr;
    for (int id : state.Buttons) {
        // Owner-drawn, so each button is painted by DrawButton at WM_DRAWITEM.
        // ButtonCaptions()[id] would insert an empty caption for an unknown id, but the ids come
        // only from ButtonIds, and all of those are in the map.
        HWND button = CreateWindowExW(0, L"Button", ButtonCaptions()[id].c_str(),
                                      WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW, 0, 0, 0, 0, dialog,
                                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
        SendMessageW(button, WM_SETFONT, reinterpret_cast<WPARAM>(state.Font.Get()), FALSE);
        if (id == state.DefaultId) defaultButton = button;
    }
    const bool hasCancel = std::find(state.Buttons.begin(), state.Buttons.end(), IDCANCEL) != state.Buttons.end();
    // Without a Cancel button the close box is greyed when there are several buttons, matching
    // WM_COMMAND, which ignores IDCANCEL in that case; with one button the close box stays and
    // answers with that button.
    if (!hasCancel && state.Buttons.size() > 1) EnableMenuItem(GetSystemMenu(dialog, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
    Layout(dialog, state);
    // Tells the dialog manager the default id; DM_GETDEFID below may still report the focused
    // button instead.
    SendMessageW(dialog, DM_SETDEFID, static_cast<WPARAM>(state.DefaultId), 0);
    if (defaultButton) SetFocus(defaultButton);
    return FALSE;  // the focus is set
}

// Fills the client in the background colour, repaints the strip from FooterTop down in the footer
// colour, and draws the icon at the size Layout gave IconRect, so it is stretched to the scaled
// size.
void PaintBackground(HDC dc, HWND dialog, const TDialogState& state) {
    const TKWZSkin& skin = TKWZStyleManager::Instance().Skin();
    RECT client;
    GetClientRect(dialog, &client);
    FillSolid(dc, client, skin.Color(L"MessageBox.Colors.Background"));
    RECT footer = client;
    footer.top = state.FooterTop;
    FillSolid(dc, footer, skin.Color(L"MessageBox.Colors.Footer"));
    if (state.Icon) {
        DrawIconEx(dc, state.IconRect.left, state.IconRect.top, state.Icon, state.IconRect.right - state.IconRect.left,
                   state.IconRect.bottom - state.IconRect.top, 0, nullptr, DI_NORMAL);
    }
}

// Paints an owner-drawn button over the footer colour. The caption is read back into 64
// characters, so longer captions are cut, and the default look follows the DefaultId fixed at
// creation, not the focus.
void DrawButton(const DRAWITEMSTRUCT& item, const TDialogState& state) {
    const TKWZSkin& skin = TKWZStyleManager::Instance().Skin();
    FillSolid(item.hDC, item.rcItem, skin.Color(L"MessageBox.Colors.Footer"));
    wchar_t caption[64];
    GetWindowTextW(item.hwndItem, caption, 64);
    TKWZButtonState buttonState;
    buttonState.Enabled = (item.itemState & ODS_DISABLED) == 0;
    buttonState.Pressed = (item.itemState & ODS_SELECTED) != 0;
    buttonState.Focused = (item.itemState & ODS_FOCUS) != 0;
    buttonState.Default = static_cast<int>(item.CtlID) == state.DefaultId;
    buttonState.ShowFocus = (item.itemState & ODS_NOFOCUSRECT) == 0;
    buttonState.HidePrefix = (item.itemState & ODS_NOACCEL) != 0;
    PaintButtonFace(item.hDC, item.rcItem, caption, state.Font.Get(), buttonState, state.Scale);
}

// TRUE means a message was handled, and where the message needs a value it goes in DWLP_MSGRESULT.
// Messages that arrive before WM_INITDIALOG find no state and are left to default handling.
INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    try {
        if (message == WM_INITDIALOG) return InitDialog(dialog, *reinterpret_cast<TDialogState*>(lParam));
        auto* state = reinterpret_cast<TDialogState*>(GetWindowLongPtrW(dialog, DWLP_USER));
        if (state == nullptr) return FALSE;
        switch (message) {
            case WM_ERASEBKGND:
                PaintBackground(reinterpret_cast<HDC>(wParam), dialog, *state);
                // Reports the background as erased so the system does not erase it again.
                SetWindowLongPtrW(dialog, DWLP_MSGRESULT, TRUE);
                return TRUE;
            // Returning a brush answers these colour messages directly; the static text also gets
            // the skin's text colour on the background colour.
            case WM_CTLCOLORDLG:
                return reinterpret_cast<INT_PTR>(state->Background.Get());
            case WM_CTLCOLORSTATIC: {
                const TKWZSkin& skin = TKWZStyleManager::Instance().Skin();
                HDC dc = reinterpret_cast<HDC>(wParam);
                SetTextColor(dc, skin.Color(L"MessageBox.Colors.Text").Ref());
                SetBkColor(dc, skin.Color(L"MessageBox.Colors.Background").Ref());
                return reinterpret_cast<INT_PTR>(state->Background.Get());
            }
            case WM_DRAWITEM:
                DrawButton(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam), *state);
                return TRUE;
            case DM_GETDEFID: {
                // Enter presses the button that has the focus, as in the
                // system's box: drawn buttons do not move the default with
                // the focus themselves.
                int id = state->DefaultId;
                HWND focus = GetFocus();
                if (focus != nullptr && GetParent(focus) == dialog) {
                    const int focused = GetDlgCtrlID(focus);
                    if (std::find(state->Buttons.begin(), state->Buttons.end(), focused) != state->Buttons.end())
                        id = focused;
                }
                // The low word carries the id and the high word DC_HASDEFID, so the id counts.
                SetWindowLongPtrW(dialog, DWLP_MSGRESULT, MAKELONG(id, DC_HASDEFID));
                return TRUE;
            }
            case WM_COMMAND: {
                int id = LOWORD(wParam);
                const auto& buttons = state->Buttons;
                // Escape and the close box answer Cancel; a box with one
                // button answers with that button.
                if (id == IDCANCEL && std::find(buttons.begin(), buttons.end(), IDCANCEL) == buttons.end()) {
                    // With several buttons and no Cancel among them, Escape and the close box do
                    // nothing.
                    if (buttons.size() != 1) return TRUE;
                    id = buttons.front();
                }
                // Only the ids of this dialog's buttons end it; other commands, such as those from
                // the text control, are swallowed.
                if (std::find(buttons.begin(), buttons.end(), id) != buttons.end()) EndDialog(dialog, id);
                return TRUE;
            }
            default:
                return FALSE;
        }
    } catch (...) {
        // A dialog procedure never lets an exception reach the system.
        EndDialog(dialog, IDCANCEL);
        return TRUE;
    }
}

}  // namespace

// The library's other boxes (kwz::ShowMessageBox: questions asked during a
// run, reports of faults) follow the same switch.
void SetSkinnedMessageDialogs(bool enabled) {
    // Turned off, the presenter is cleared rather than pointed at the system box.
    SkinnedEnabled() = enabled;
    SetMessageBoxPresenter(enabled ? &ShowMessageDialog : nullptr);
}
bool SkinnedMessageDialogs() { return SkinnedEnabled(); }

// Takes effect for dialogs created afterwards; any id may be set, though only the ids of ButtonIds
// are ever shown.
void SetDialogButtonCaption(int id, const std::wstring& caption) { ButtonCaptions()[id] = caption; }

int ShowMessageDialog(HWND owner, const std::wstring& text, const std::wstring& caption, UINT flags) {
    const TWindowsVersion version = GetWindowsVersion();
    // Major 6, minor 1 is Windows 7; earlier versions, and the skin when it is off, go straight to
    // the system box with MB_SETFOREGROUND added.
    const bool windows7OrLater = version.Major > 6 || (version.Major == 6 && version.Minor >= 1);
    if (!SkinnedEnabled() || !windows7OrLater) {
        return MessageBoxW(owner, text.c_str(), caption.c_str(), flags | MB_SETFOREGROUND);
    }
    TDialogState state;
    state.Text = text;
    state.Caption = caption;
    state.Flags = flags;
    state.Buttons = ButtonIds(flags);
    // Picks the default by MB_DEFMASK and clamps it to the last button: MB_DEFBUTTON3 with
    // MB_YESNO gives index min(2, 1) = 1, IDNO, and with MB_OK any choice gives IDOK. The list is
    // never empty, so size() - 1 cannot wrap.
    const size_t defaultIndex = (flags & MB_DEFMASK) == MB_DEFBUTTON3 ? 2 : (flags & MB_DEFMASK) == MB_DEFBUTTON2 ? 1 : 0;
    state.DefaultId = state.Buttons[std::min(defaultIndex, state.Buttons.size() - 1)];
    if (const wchar_t* icon = IconName(flags)) state.Icon = LoadIconW(nullptr, icon);

    // An empty template: the controls are made at WM_INITDIALOG.
    alignas(DWORD) WORD buffer[16] = {};
    // Sixteen zeroed WORDs hold the DLGTEMPLATE header and the menu, class and title words that
    // follow it, and DialogBoxIndirectParamW requires a template aligned on a DWORD. Position,
    // size and item count stay zero, since Layout sets the geometry and InitDialog makes the
    // controls.
    auto* dialogTemplate = reinterpret_cast<DLGTEMPLATE*>(buffer);
    // There is no DS_SETFONT, so no font data follows the title.
    dialogTemplate->style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFOREGROUND;
    // Menu, class and title follow as empty WORDs (already zero).
    const INT_PTR result = DialogBoxIndirectParamW(GetModuleHandleW(nullptr), dialogTemplate, owner, &DialogProc,
                                                   reinterpret_cast<LPARAM>(&state));
    // Zero or -1 is a failure of the dialog itself, not a button id, so the system box is shown
    // instead.
    if (result <= 0) return MessageBoxW(owner, text.c_str(), caption.c_str(), flags | MB_SETFOREGROUND);
    return static_cast<int>(result);
}

}  // namespace kwz
