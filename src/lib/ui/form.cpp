#include "lib/ui/form.h"

#include <string>
#include <vector>

#include "lib/ui/button.h"
#include "lib/ui/custom_control.h"
#include "lib/ui/gdi.h"
#include "lib/ui/title_bar.h"

namespace kwz {

namespace {

constexpr DWORD kFormStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
constexpr DWORD kFormExStyle = WS_EX_CONTROLPARENT | WS_EX_DLGMODALFRAME;

BOOL CALLBACK CollectDescendant(HWND window, LPARAM list) {
    reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
    return TRUE;
}

// Every descendant window, parents before their children.
std::vector<HWND> Descendants(HWND window) {
    std::vector<HWND> windows;
    EnumChildWindows(window, &CollectDescendant, reinterpret_cast<LPARAM>(&windows));
    return windows;
}

}  // namespace

TKWZForm::TKWZForm(const TKWZFormParams& params) : params_(params) {
    CreateHandle(L"TKWZForm", kFormStyle, kFormExStyle, params.Owner, params.Caption,
                 RECT{CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT}, nullptr);
    scale_ = TKWZScaleFactor::ForDpi(GetWindowDpi(Handle()));
    ApplySize(nullptr);
    ApplyTitleBarScheme();
    TKWZStyleManager::Instance().AddListener(this);
}

TKWZForm::~TKWZForm() { TKWZStyleManager::Instance().RemoveListener(this); }

void TKWZForm::SetCaption(const std::wstring& caption) { SetWindowTextW(Handle(), caption.c_str()); }

void TKWZForm::Show() {
    ShowWindow(Handle(), SW_SHOW);
    SetForegroundWindow(Handle());
}

void TKWZForm::Close() {
    if (Handle()) SendMessageW(Handle(), WM_CLOSE, 0, 0);
}

TKWZButton* TKWZForm::DefaultButton() const {
    for (HWND window : Descendants(Handle())) {
        auto* button = dynamic_cast<TKWZButton*>(FromHandle(window));
        if (button && button->IsDefault() && IsWindowVisible(window)) return button;
    }
    return nullptr;
}

HWND TKWZForm::ActiveControl() const {
    HWND focus = GetFocus();
    return focus && IsChild(Handle(), focus) ? focus : nullptr;
}

namespace {

// Whether the window menu's close command is enabled (SetCloseEnabled).
bool CloseCommandEnabled(HWND form) {
    HMENU menu = GetSystemMenu(form, FALSE);
    if (!menu) return true;
    const UINT state = GetMenuState(menu, SC_CLOSE, MF_BYCOMMAND);
    return state == static_cast<UINT>(-1) || (state & (MF_GRAYED | MF_DISABLED)) == 0;
}

}  // namespace

void TKWZForm::SetCloseEnabled(bool enabled) {
    HMENU menu = GetSystemMenu(Handle(), FALSE);
    if (menu) EnableMenuItem(menu, SC_CLOSE, MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
}

int TKWZForm::AddChangeListener(std::function<void(TKWZChangeSet)> listener) {
    listeners_[nextListener_] = std::move(listener);
    return nextListener_++;
}

void TKWZForm::RemoveChangeListener(int token) { listeners_.erase(token); }

void TKWZForm::NotifyChange(TKWZChangeSet changes) {
    if (changes & kwzColorScheme) ApplyTitleBarScheme();
    for (HWND window : Descendants(Handle())) {
        // A control may be destroyed by an earlier one's handling.
        if (TKWZWindow* control = FromHandle(window)) control->LookChanged(changes);
    }
    if (changes & kwzColorScheme) ColorSchemeChanged();
    if (changes & kwzScaleFactor) ScaleFactorChanged();
    const auto listeners = listeners_;
    for (const auto& [token, listener] : listeners) {
        if (listeners_.contains(token)) listener(changes);
    }
    RedrawWindow(Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_FRAME);
}

void TKWZForm::Paint(HDC dc, const RECT& client) { FillSolid(dc, client, Skin().Color(L"Form.Colors.Background")); }

void TKWZForm::ApplySize(const RECT* suggested) {
    const RECT client{0, 0, scale_.Apply(params_.ClientWidth), scale_.Apply(params_.ClientHeight)};
    const RECT frame = WindowRectForClient(client, kFormStyle, kFormExStyle, static_cast<unsigned>(scale_.Numerator));
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    int left = 0;
    int top = 0;
    if (suggested) {
        left = suggested->left;
        top = suggested->top;
    } else {
        // Centred on the monitor of the owner, else the primary one.
        HMONITOR monitor = params_.Owner ? MonitorFromWindow(params_.Owner, MONITOR_DEFAULTTONEAREST)
                                         : MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
        MONITORINFO info{};
        info.cbSize = sizeof(info);
        if (monitor && GetMonitorInfoW(monitor, &info)) {
            left = info.rcWork.left + (info.rcWork.right - info.rcWork.left - width) / 2;
            top = info.rcWork.top + (info.rcWork.bottom - info.rcWork.top - height) / 2;
        }
    }
    SetWindowPos(Handle(), nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    // The frame the system draws may differ from its own estimate (a frame
    // still drawn at the old DPI): correct by what the client area became.
    const RECT actual = ClientRect();
    const int dx = client.right - actual.right;
    const int dy = client.bottom - actual.bottom;
    if (dx != 0 || dy != 0) {
        SetWindowPos(Handle(), nullptr, 0, 0, width + dx, height + dy, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
    }
}

void TKWZForm::ApplyTitleBarScheme() { SetDarkTitleBar(Handle(), TKWZStyleManager::Instance().IsDark()); }

void TKWZForm::OnDpiChanged(unsigned dpi, const RECT& suggested) {
    const TKWZScaleFactor scale = TKWZScaleFactor::ForDpi(dpi);
    if (scale == scale_) return;
    scale_ = scale;
    // The suggested rectangle places the window; its size comes from the
    // client size at the new scale, so the client area stays exactly the
    // designed size in scaled units.
    ApplySize(&suggested);
    NotifyChange(kwzScaleFactor);
}

HWND TKWZForm::FindDescendant(int id) const {
    for (HWND window : Descendants(Handle())) {
        if (GetDlgCtrlID(window) == id) return window;
    }
    return nullptr;
}

bool TKWZForm::ClickButton(HWND button) {
    if (button == nullptr) return false;
    auto* control = dynamic_cast<TKWZCustomControl*>(FromHandle(button));
    if (control == nullptr) return false;
    control->Click();
    return true;
}

TKWZAccessibleInfo TKWZForm::AccessibleInfo() const {
    TKWZAccessibleInfo info = TKWZWindow::AccessibleInfo();
    info.Role = ROLE_SYSTEM_DIALOG;
    return info;
}

LRESULT TKWZForm::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_DPICHANGED:
            OnDpiChanged(LOWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
            return 0;
        case WM_SETTINGCHANGE:
            if (lParam != 0 && lstrcmpiW(reinterpret_cast<const wchar_t*>(lParam), L"ImmersiveColorSet") == 0) {
                TKWZStyleManager::Instance().Refresh();
            }
            return DefaultHandler(message, wParam, lParam);
        case DM_GETDEFID: {
            TKWZButton* button = DefaultButton();
            if (button == nullptr) return 0;
            return MAKELRESULT(GetDlgCtrlID(button->Handle()), DC_HASDEFID);
        }
        case WM_COMMAND:
            // Escape reaches the form as IDCANCEL from the dialog manager
            // (no control has that id): it closes the form as Alt+F4 does,
            // through the system's close command, which asks CloseQuery and
            // does nothing while closing is switched off.
            if (LOWORD(wParam) == IDCANCEL && HIWORD(wParam) == BN_CLICKED && FindDescendant(IDCANCEL) == nullptr) {
                if (CloseCommandEnabled(Handle())) SendMessageW(Handle(), WM_SYSCOMMAND, SC_CLOSE, 0);
                return 0;
            }
            // The dialog manager presses the default button this way (Enter).
            // (An edit control that asked for the default button's id names it
            // by id only.)
            if (HIWORD(wParam) == BN_CLICKED &&
                ClickButton(lParam ? reinterpret_cast<HWND>(lParam) : FindDescendant(LOWORD(wParam)))) {
                return 0;
            }
            return DefaultHandler(message, wParam, lParam);
        case WM_NEXTDLGCTL: {
            // As a dialog does: the next (or, with wParam, previous) control
            // that Tab reaches, or the control given with lParam's low word set.
            HWND target = LOWORD(lParam) ? reinterpret_cast<HWND>(wParam)
                                         : GetNextDlgTabItem(Handle(), GetFocus(), wParam != 0);
            if (target) ::SetFocus(target);
            return 0;
        }
        case WM_ACTIVATE:
            if (LOWORD(wParam) == WA_INACTIVE) {
                savedFocus_ = ActiveControl();
            } else if (savedFocus_ && IsWindow(savedFocus_) && IsChild(Handle(), savedFocus_)) {
                SetFocus(savedFocus_);
                return 0;
            }
            return DefaultHandler(message, wParam, lParam);
        case WM_CLOSE:
            if (CloseQuery()) DestroyWindow(Handle());
            return 0;
        case WM_DESTROY:
            if (params_.QuitOnDestroy) PostQuitMessage(0);
            return 0;
        default:
            return TKWZWindow::HandleMessage(message, wParam, lParam);
    }
}

}  // namespace kwz
