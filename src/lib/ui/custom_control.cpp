/*
 * Base of the library's owner-drawn child controls. Each control creates its window at
 * construction, under its parent's handle or, with no parent, under a hidden shared parking popup,
 * and SetParent moves it between them. Bounds are kept as an unscaled design rectangle that
 * ApplyBounds scales, may resize to PreferredSize, and applies; aligned controls are instead
 * placed by their parent's Realign when the parent resizes or an aligned child changes. Font
 * handles are made lazily for the current scale and dropped on look changes. Accessible names come
 * from a linked label window, then an explicit name, then the caption.
 */
#include "lib/ui/custom_control.h"

#include <algorithm>
#include <vector>

#include "lib/ui/form.h"
#include "lib/win/os_error.h"

namespace kwz {

namespace {

// Ids tell controls apart for the dialog manager (default button, WM_COMMAND).
HMENU NextControlId() {
    // Ids start at 1000 and go up by one for each control created in the process.
    static UINT_PTR next = 1000;
    return reinterpret_cast<HMENU>(next++);
}

std::vector<HWND> ChildWindows(HWND parent) {
    std::vector<HWND> children;
    // This collects direct children only, in z-order, which is also the order the dialog manager
    // tabs through.
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        children.push_back(child);
    }
    return children;
}

}  // namespace

HWND TKWZCustomControl::ParkingWindow() {
    // The parking window is created once, on first use; if creation fails, the last OS error is
    // raised.
    static HWND parking = [] {
        HWND window = CreateWindowExW(WS_EX_CONTROLPARENT | WS_EX_TOOLWINDOW, L"Static", L"", WS_POPUP, 0, 0, 0, 0,
                                      nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        if (window == nullptr) RaiseLastOSError();
        return window;
    }();
    return parking;
}

TKWZCustomControl::TKWZCustomControl(TKWZWindow* parent, const TKWZControlParams& params) : parent_(parent) {
    DWORD style = WS_CHILD | WS_CLIPSIBLINGS;
    if (params.Visible) style |= WS_VISIBLE;
    if (params.TabStop) style |= WS_TABSTOP;
    if (params.Container) style |= WS_CLIPCHILDREN;
    const DWORD exStyle = params.Container ? WS_EX_CONTROLPARENT : 0;
    // A WS_CHILD window needs a parent, so an unparented control is created under the parking
    // window; its rectangle stays empty until SetBounds or alignment places it.
    CreateHandle(params.ClassName, style, exStyle, parent ? parent->Handle() : ParkingWindow(), L"", RECT{0, 0, 0, 0},
                 NextControlId());
}

void TKWZCustomControl::SetParent(TKWZWindow* parent) {
    parent_ = parent;
    ::SetParent(Handle(), parent ? parent->Handle() : ParkingWindow());
    // The new parent may be on a form of another scale.
    const TKWZChangeSet all = kwzColorScheme | kwzScaleFactor;
    // EnumChildWindows reaches all descendants, not only direct children, and each one that is a
    // library window refreshes its font and bounds.
    LookChanged(all);
    std::vector<HWND> descendants;
    EnumChildWindows(
        Handle(),
        [](HWND window, LPARAM list) {
            reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&descendants));
    for (HWND window : descendants) {
        if (TKWZWindow* control = FromHandle(window)) control->LookChanged(all);
    }
}

TKWZForm* TKWZCustomControl::Form() const {
    // The walk climbs through custom-control parents until it reaches a TKWZForm; any other kind
    // of parent ends it with null.
    TKWZWindow* window = parent_;
    while (window) {
        if (auto* form = dynamic_cast<TKWZForm*>(window)) return form;
        auto* control = dynamic_cast<TKWZCustomControl*>(window);
        window = control ? control->parent_ : nullptr;
    }
    return nullptr;
}

TKWZScaleFactor TKWZCustomControl::ScaleFactor() const {
    // An unparented control uses a default-constructed scale.
    if (parent_) return parent_->ScaleFactor();
    return TKWZScaleFactor();
}

void TKWZCustomControl::SetCaption(const std::wstring& caption) {
    // An unchanged caption does nothing; otherwise an auto-sized control is resized to fit the new
    // text.
    if (caption == Caption()) return;
    SetWindowTextW(Handle(), caption.c_str());
    if (autoSize_) ApplyBounds();
    Invalidate();
    NotifyAccessible(EVENT_OBJECT_NAMECHANGE);
}

void TKWZCustomControl::SetAccessibleName(const std::wstring& name) {
    if (name == accessibleName_) return;
    accessibleName_ = name;
    NotifyAccessible(EVENT_OBJECT_NAMECHANGE);
}

std::wstring TKWZCustomControl::AccessibleName() const {
    return StripMnemonic(NamingText());
}

std::wstring TKWZCustomControl::NamingText() const {
    // A label window that still exists takes precedence over the explicit name, and the explicit
    // name over the caption; a destroyed label's handle is skipped.
    if (accessibleLabel_ != nullptr && IsWindow(accessibleLabel_)) {
        // The buffer has room for the terminator, and resize trims it to the count GetWindowTextW
        // actually copied.
        std::wstring text(static_cast<size_t>(GetWindowTextLengthW(accessibleLabel_)) + 1, L'\0');
        text.resize(static_cast<size_t>(GetWindowTextW(accessibleLabel_, text.data(), static_cast<int>(text.size()))));
        return text;
    }
    if (!accessibleName_.empty()) return accessibleName_;
    return Caption();
}

void TKWZCustomControl::NotifyAccessible(DWORD event) const {
    NotifyClientEvent(event, Handle());
    // Name changes are also raised for each child that is not a library window and for which
    // InnerAccessibleInfo returns true.
    if (event != EVENT_OBJECT_NAMECHANGE) return;
    for (HWND child : ChildWindows(Handle())) {
        TKWZAccessibleInfo inner;
        if (FromHandle(child) == nullptr && InnerAccessibleInfo(child, inner)) NotifyClientEvent(event, child);
    }
}

TKWZAccessibleInfo TKWZCustomControl::AccessibleInfo() const {
    TKWZAccessibleInfo info;
    info.Name = AccessibleName();
    // Only tab stops report a keyboard shortcut.
    if (GetWindowLongPtrW(Handle(), GWL_STYLE) & WS_TABSTOP) info.KeyboardShortcut = AccessibleShortcut();
    return info;
}

void TKWZCustomControl::SetBounds(int left, int top, int width, int height) {
    // The design rectangle is in unscaled units; ApplyBounds scales it each time it runs.
    design_ = RECT{left, top, left + width, top + height};
    hasDesign_ = true;
    ApplyBounds();
}

void TKWZCustomControl::SetAlign(TKWZAlign align, const TKWZMargins& margins) {
    align_ = align;
    margins_ = margins;
    RequestParentLayout();
}

void TKWZCustomControl::SetAutoSize(bool autoSize) {
    autoSize_ = autoSize;
    ApplyBounds();
}

void TKWZCustomControl::ApplyBounds() {
    if (Handle() == nullptr) return;
    // An aligned control ignores its design position; its parent's Realign places it.
    if (align_ != TKWZAlign::None) {
        RequestParentLayout();
        return;
    }
    // Before the first SetBounds there is nothing to apply.
    if (!hasDesign_) return;
    RECT rect = ScaleFactor().Apply(design_);
    // Auto-size keeps the scaled top-left corner and replaces the size with PreferredSize.
    if (autoSize_) {
        const SIZE size = PreferredSize();
        rect.right = rect.left + size.cx;
        rect.bottom = rect.top + size.cy;
    }
    MoveWindow(Handle(), rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, TRUE);
}

void TKWZCustomControl::RequestParentLayout() {
    // Nothing happens when the parent is not a TKWZCustomControl.
    if (auto* parent = dynamic_cast<TKWZCustomControl*>(parent_)) parent->Realign();
}

void TKWZCustomControl::Realign() {
    RECT area = ClientRect();
    std::vector<TKWZCustomControl*> aligned;
    for (HWND child : ChildWindows(Handle())) {
        auto* control = dynamic_cast<TKWZCustomControl*>(FromHandle(child));
        // Hidden aligned children take no space.
        if (control && control->align_ != TKWZAlign::None && control->Visible()) aligned.push_back(control);
    }
    const TKWZScaleFactor scale = ScaleFactor();
    auto place = [](TKWZCustomControl* control, const RECT& rect) {
        // Sizes made negative by large margins are clamped to zero.
        MoveWindow(control->Handle(), rect.left, rect.top, std::max(0L, rect.right - rect.left),
                   std::max(0L, rect.bottom - rect.top), TRUE);
    };
    auto height = [&scale](TKWZCustomControl* control) {
        // Auto-sized children use their preferred height; all others use their design height,
        // scaled.
        return control->autoSize_ ? control->PreferredSize().cy
                                  : scale.Apply(control->design_.bottom - control->design_.top);
    };
    // Top first, then bottom, then the client area takes what is left.
    for (TKWZAlign pass : {TKWZAlign::Top, TKWZAlign::Bottom, TKWZAlign::Client}) {
        for (TKWZCustomControl* control : aligned) {
            if (control->align_ != pass) continue;
            const RECT m = scale.Apply(RECT{control->margins_.Left, control->margins_.Top, control->margins_.Right,
                                            control->margins_.Bottom});
            // Each rectangle starts as the remaining area inset by the control's scaled margins.
            RECT rect{area.left + m.left, area.top + m.top, area.right - m.right, area.bottom - m.bottom};
            if (pass == TKWZAlign::Top) {
                rect.bottom = rect.top + height(control);
                // With area top 0, margins of 2 on every side and height 20, the child spans 2 to
                // 22 and the area's top becomes 24, so the next Top child starts there plus its
                // own top margin.
                area.top = rect.bottom + m.bottom;
            } else if (pass == TKWZAlign::Bottom) {
                rect.top = rect.bottom - height(control);
                // Every Client child gets the same remaining area less its own margins.
                area.bottom = rect.top - m.top;
            }
            place(control, rect);
        }
    }
}

bool TKWZCustomControl::Visible() const { return (GetWindowLongPtrW(Handle(), GWL_STYLE) & WS_VISIBLE) != 0; }

void TKWZCustomControl::SetVisible(bool visible) {
    if (visible == Visible()) return;
    // SW_SHOWNA shows the window without activating it.
    ShowWindow(Handle(), visible ? SW_SHOWNA : SW_HIDE);
    if (align_ != TKWZAlign::None) RequestParentLayout();
}

bool TKWZCustomControl::Enabled() const { return IsWindowEnabled(Handle()) != FALSE; }

void TKWZCustomControl::SetEnabled(bool enabled) {
    EnableWindow(Handle(), enabled ? TRUE : FALSE);
    Invalidate();
    NotifyAccessible(EVENT_OBJECT_STATECHANGE);
}

bool TKWZCustomControl::Focused() const { return GetFocus() == Handle(); }

void TKWZCustomControl::SetFocus() { ::SetFocus(Handle()); }

bool TKWZCustomControl::CanFocus() const { return IsWindowVisible(Handle()) && IsWindowEnabled(Handle()); }

void TKWZCustomControl::SetTabOrder(int order) {
    // The order is a position among siblings in z-order: 0 or less puts the control first, and n
    // places it after the n-th other sibling, clamped to the last one.
    HWND parent = GetParent(Handle());
    std::vector<HWND> siblings = ChildWindows(parent);
    siblings.erase(std::remove(siblings.begin(), siblings.end(), Handle()), siblings.end());
    HWND after = HWND_TOP;
    if (order > 0 && !siblings.empty()) after = siblings[std::min<size_t>(static_cast<size_t>(order), siblings.size()) - 1];
    SetWindowPos(Handle(), after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

// An explicit font overrides the subclass's DefaultFont.
TKWZFontSpec TKWZCustomControl::Font() const { return font_ ? *font_ : DefaultFont(); }

void TKWZCustomControl::SetFont(const TKWZFontSpec& font) {
    font_ = font;
    // Dropping the handle makes FontHandle build the new font on its next call.
    fontHandle_.Reset();
    if (autoSize_) ApplyBounds();
    Invalidate();
}

HFONT TKWZCustomControl::FontHandle() {
    const TKWZScaleFactor scale = ScaleFactor();
    // The font is rebuilt when none exists or when the scale differs from the one it was built
    // for, so moving to a form of another scale resizes the text.
    if (!fontHandle_ || !(fontScale_ == scale)) {
        fontHandle_ = CreateScaledFont(Font(), scale.Numerator, scale.Denominator);
        fontScale_ = scale;
    }
    return fontHandle_.Get();
}

void TKWZCustomControl::LookChanged(TKWZChangeSet changes) {
    fontHandle_.Reset();
    // Only a scale change moves the window; other changes just drop the font and repaint.
    if (changes & kwzScaleFactor) ApplyBounds();
    Invalidate();
}

SIZE TKWZCustomControl::PreferredSize() {
    // By default the preferred size is the current client size, so auto-size keeps the size unless
    // a subclass overrides this.
    const RECT client = ClientRect();
    return SIZE{client.right - client.left, client.bottom - client.top};
}

bool TKWZCustomControl::ShowFocusCues() const {
    return (SendMessageW(Handle(), WM_QUERYUISTATE, 0, 0) & UISF_HIDEFOCUS) == 0;
}

void TKWZCustomControl::Paint(HDC dc, const RECT& client) {
    FillSolid(dc, client, Skin().Color(L"Form.Colors.Background"));
}

LRESULT TKWZCustomControl::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_SIZE:
            // The aligned children are placed again whenever this control is resized.
            Realign();
            return 0;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
        case WM_ENABLE:
            Invalidate();
            return 0;
        case WM_UPDATEUISTATE:
        case WM_SETTEXT: {
            // The default handler stores the text or UI state first, and the repaint then shows
            // it.
            const LRESULT result = DefaultHandler(message, wParam, lParam);
            Invalidate();
            return result;
        }
        case WM_GETFONT:
            // Code that asks for the font gets the scaled handle the control draws with.
            return reinterpret_cast<LRESULT>(FontHandle());
        default:
            return TKWZWindow::HandleMessage(message, wParam, lParam);
    }
}

}  // namespace kwz
