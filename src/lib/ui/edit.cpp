/*
 * Builds a one-line text box from a system edit window placed inside this control's skinned frame,
 * with owned buttons laid out at the right end. The edit is subclassed so that Enter and Tab reach
 * the dialog manager and focus changes repaint the frame. Layout runs on every resize, button
 * change and look change, and places the buttons before the edit, which takes the width they
 * leave. SetEditText raises settingText_ so the EN_CHANGE it causes does not run OnChange.
 */
#include "lib/ui/edit.h"

#include <algorithm>

#include "lib/ui/inner_edit.h"
#include "lib/win/os_error.h"

namespace kwz {

namespace {

// The property holding the edit's own window procedure, which every subclassed message is
// forwarded to.
const wchar_t kOriginalProc[] = L"KWZ.EditProc";

// Enter and Tab go to the dialog manager (Enter presses the form's default
// button, Tab moves on); focus changes repaint the frame around the edit.
LRESULT CALLBACK SingleLineEditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
    auto original = reinterpret_cast<WNDPROC>(GetPropW(edit, kOriginalProc));
    if (original == nullptr) return DefWindowProcW(edit, message, wParam, lParam);
    // The original procedure is restored and the property dropped before the last message goes on,
    // so the window no longer refers to this subclass.
    if (message == WM_NCDESTROY) {
        RemovePropW(edit, kOriginalProc);
        SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original));
        return CallWindowProcW(original, edit, message, wParam, lParam);
    }
    if (message == WM_GETOBJECT && AsksForClientObject(lParam)) {
        if (const LRESULT object = AnswerClientObject(edit, wParam)) return object;
    }
    LRESULT result = CallWindowProcW(original, edit, message, wParam, lParam);
    // Clearing these bits for Enter and Tab makes the edit refuse the key, so the dialog manager
    // presses the default button or moves the focus instead.
    if (message == WM_GETDLGCODE) {
        const auto* key = reinterpret_cast<const MSG*>(lParam);
        if (key && key->message == WM_KEYDOWN && (key->wParam == VK_RETURN || key->wParam == VK_TAB))
            result &= ~(DLGC_WANTALLKEYS | DLGC_WANTMESSAGE | DLGC_WANTTAB);
    }
    // The frame is painted by the parent, which picks the accent border from where the focus is.
    if (message == WM_SETFOCUS || message == WM_KILLFOCUS) InvalidateRect(GetParent(edit), nullptr, FALSE);
    return result;
}

}  // namespace

// Not a tab stop itself but a container, so Tab reaches the inner edit, which carries WS_TABSTOP.
TKWZEdit::TKWZEdit(TKWZWindow* parent) : TKWZCustomControl(parent, TKWZControlParams{L"TKWZEdit", true, false, true}) {
    const DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL;
    edit_ = CreateWindowExW(0, L"Edit", L"", style, 0, 0, 0, 0, Handle(), nullptr, GetModuleHandleW(nullptr), nullptr);
    if (edit_ == nullptr) RaiseLastOSError();
    SendMessageW(edit_, WM_SETFONT, reinterpret_cast<WPARAM>(FontHandle()), FALSE);
    // The original procedure is stored before the swap, so the subclass can forward from its first
    // message.
    SetPropW(edit_, kOriginalProc, reinterpret_cast<HANDLE>(GetWindowLongPtrW(edit_, GWLP_WNDPROC)));
    SetWindowLongPtrW(edit_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&SingleLineEditProc));
}

// The buttons are child windows of this one: they go before it does.
TKWZEdit::~TKWZEdit() { buttons_.clear(); }

std::wstring TKWZEdit::EditText() const {
    // One extra character for the terminator; the string is then cut to the count actually copied.
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(edit_)) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(edit_, text.data(), static_cast<int>(text.size()))));
    return text;
}

void TKWZEdit::SetEditText(const std::wstring& text) {
    // Equal text returns early, so the caret is left where it is.
    if (text == EditText()) return;
    // The flag is set around the call because EN_CHANGE arrives during SetWindowTextW.
    settingText_ = true;
    const BOOL done = SetWindowTextW(edit_, text.c_str());
    settingText_ = false;
    if (!done) RaiseLastOSError();
    const auto end = static_cast<WPARAM>(text.size());
    SendMessageW(edit_, EM_SETSEL, end, static_cast<LPARAM>(end));
}

TKWZButton& TKWZEdit::AddButton(const std::wstring& caption, int width, std::function<void()> onClick) {
    auto button = std::make_unique<TKWZButton>(this);
    button->SetCaption(caption);
    button->OnClick = std::move(onClick);
    buttons_.push_back(std::move(button));
    buttonWidths_.push_back(width);
    // Every button is placed again: earlier buttons shift left to make room for the new one at the
    // right end.
    Layout();
    return *buttons_.back();
}

void TKWZEdit::SetButtonCaption(int index, const std::wstring& caption) {
    Button(index).SetCaption(caption);
    Layout();
}

int TKWZEdit::ButtonWidth(size_t index) const {
    // The margin on each side of the caption (96 DPI).
    constexpr int CaptionMargin = 10;
    TKWZButton& button = *buttons_[index];
    const std::wstring caption = button.Caption();
    RECT text{0, 0, 0, 0};
    TScreenDC screen;
    if (!caption.empty() && screen.Get()) {
        TSelectObject font(screen.Get(), button.FontHandle());
        DrawTextW(screen.Get(), caption.c_str(), static_cast<int>(caption.size()), &text, DT_SINGLELINE | DT_CALCRECT);
    }
    // If Scale gives 120 for the width and 15 for the margin, a 60-pixel caption needs 90, so the
    // button is 120 wide.
    return std::max(Scale(buttonWidths_[index]), static_cast<int>(text.right - text.left) + 2 * Scale(CaptionMargin));
}

void TKWZEdit::Layout() {
    const RECT client = ClientRect();
    const int border = std::max(1, Scale(1));
    const int height = std::max(0L, client.bottom - client.top - 2 * border);
    // The buttons fill the edit's height inside its frame, rightmost last.
    int right = client.right - border;
    // Counts down without unsigned wrap-around; the last button sits flush against the right
    // border.
    for (size_t i = buttons_.size(); i-- > 0;) {
        const int width = ButtonWidth(i);
        MoveWindow(buttons_[i]->Handle(), right - width, client.top + border, width, height, TRUE);
        right -= width;
    }
    // The text is centred vertically on the edit's font height.
    TEXTMETRICW metrics{};
    if (HDC dc = GetDC(edit_)) {
        HGDIOBJ old = SelectObject(dc, FontHandle());
        GetTextMetricsW(dc, &metrics);
        SelectObject(dc, old);
        ReleaseDC(edit_, dc);
    }
    // Metrics stay zero when no DC is got, and the text then takes the whole inner height;
    // otherwise the font height is capped at it.
    const int textHeight = std::min<int>(height, metrics.tmHeight > 0 ? metrics.tmHeight : height);
    const int padding = border + Scale(4);
    // The edit runs from the left padding to the first button, less a small gap, and never gets a
    // negative width.
    MoveWindow(edit_, client.left + padding, client.top + border + (height - textHeight) / 2,
               std::max<int>(0, right - client.left - padding - Scale(2)), textHeight, TRUE);
}

bool TKWZEdit::InnerAccessibleInfo(HWND inner, TKWZAccessibleInfo& info) const {
    if (inner != edit_) return false;
    info = InnerEditInfo(inner, *this);
    return true;
}

void TKWZEdit::LookChanged(TKWZChangeSet changes) {
    TKWZCustomControl::LookChanged(changes);
    // The brush is dropped so the next colour message makes it again in the new skin colour.
    contentBrush_.Reset();
    SendMessageW(edit_, WM_SETFONT, reinterpret_cast<WPARAM>(FontHandle()), FALSE);
    Layout();
    InvalidateRect(edit_, nullptr, TRUE);
}

void TKWZEdit::Paint(HDC dc, const RECT& client) {
    const TKWZSkin& skin = Skin();
    TKWZTexture frame{skin.Color(L"EditBox.Colors.Content"), skin.Color(L"EditBox.Colors.Border"), 0};
    if (GetFocus() == edit_) frame.Border = skin.Color(L"Common.Colors.Accent");
    if (!Enabled()) frame.Fill = MixColors(frame.Fill, skin.Color(L"Form.Colors.Background"), 128);
    DrawTexture(dc, client, frame, 0, std::max(1, Scale(1)));
}

LRESULT TKWZEdit::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_SIZE:
            Layout();
            return TKWZCustomControl::HandleMessage(message, wParam, lParam);
        case WM_COMMAND:
            if (reinterpret_cast<HWND>(lParam) == edit_ && HIWORD(wParam) == EN_CHANGE && !settingText_) {
                // The handler may change the text again or replace this control.
                auto handler = OnChange;
                if (handler) handler();
                return 0;
            }
            return TKWZCustomControl::HandleMessage(message, wParam, lParam);
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORSTATIC: {
            const TKWZColor content = Skin().Color(L"EditBox.Colors.Content");
            // The brush is made once and kept, because the system uses the returned brush after
            // the message returns.
            if (!contentBrush_) contentBrush_.Reset(CreateSolidBrush(content.Ref()));
            HDC dc = reinterpret_cast<HDC>(wParam);
            ::SetTextColor(dc, Skin().Color(Enabled() ? L"EditBox.Colors.Text" : L"Labels.Colors.TextDisabled").Ref());
            SetBkColor(dc, content.Ref());
            return reinterpret_cast<LRESULT>(contentBrush_.Get());
        }
        // Focus given to the frame goes straight on to the inner edit.
        case WM_SETFOCUS:
            ::SetFocus(edit_);
            return 0;
        default:
            return TKWZCustomControl::HandleMessage(message, wParam, lParam);
    }
}

}  // namespace kwz
