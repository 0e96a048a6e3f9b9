/*
 * Builds a memo as a system multi-line edit window inside a frame the control draws itself. The
 * edit is created at zero size and placed by LayoutEdit, inside the border and padding from
 * InnerEditBounds, on each WM_SIZE and look change. Its colours come from answering its colour
 * messages with the skin's content brush, cached in contentBrush_ until the look changes. Lines
 * and SetLines convert between CRLF-joined text and a vector of lines.
 */
#include "lib/ui/memo.h"

#include <algorithm>

#include "lib/ui/dark_scroll_bars.h"
#include "lib/ui/inner_edit.h"
#include "lib/ui/style_manager.h"
#include "lib/win/os_error.h"

namespace kwz {

TKWZMemo::TKWZMemo(TKWZWindow* parent, bool verticalScrollBar, bool readOnly)
    : TKWZCustomControl(parent, TKWZControlParams{L"TKWZMemo", true, false, true}) {
    // ES_NOHIDESEL keeps the selection shown while another control has the focus.
    DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_MULTILINE | ES_AUTOVSCROLL | ES_NOHIDESEL;
    if (verticalScrollBar) style |= WS_VSCROLL;
    if (readOnly) style |= ES_READONLY;
    edit_ = CreateWindowExW(0, L"Edit", L"", style, 0, 0, 0, 0, Handle(), nullptr, GetModuleHandleW(nullptr), nullptr);
    if (edit_ == nullptr) RaiseLastOSError();
    SendMessageW(edit_, WM_SETFONT, reinterpret_cast<WPARAM>(FontHandle()), FALSE);
    RouteNavigationKeys(edit_);
}

void TKWZMemo::SetLines(const std::vector<std::wstring>& lines) {
    std::wstring text;
    for (size_t i = 0; i < lines.size(); ++i) {
        // Lines are joined with CRLF and no trailing break; an empty vector clears the text.
        if (i) text += L"\r\n";
        text += lines[i];
    }
    SetWindowTextW(edit_, text.c_str());
}

std::vector<std::wstring> TKWZMemo::Lines() const {
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(edit_)) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(edit_, text.data(), static_cast<int>(text.size()))));
    std::vector<std::wstring> lines;
    size_t start = 0;
    // Empty text gives no lines. A text ending in CRLF gives a final empty line, because start
    // lands on the end and takes the empty rest.
    while (start <= text.size() && !text.empty()) {
        size_t end = text.find(L"\r\n", start);
        if (end == std::wstring::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

bool TKWZMemo::InnerAccessibleInfo(HWND inner, TKWZAccessibleInfo& info) const {
    if (inner != edit_) return false;
    info = InnerEditInfo(inner, *this);
    return true;
}

void TKWZMemo::LookChanged(TKWZChangeSet changes) {
    TKWZCustomControl::LookChanged(changes);
    // The brush is dropped so the next colour message builds it from the new skin colour.
    contentBrush_.Reset();
    if (changes & kwzColorScheme) SetDarkScrollBars(edit_, TKWZStyleManager::Instance().IsDark());
    // The font and the layout can change with the scale, so both are applied again.
    SendMessageW(edit_, WM_SETFONT, reinterpret_cast<WPARAM>(FontHandle()), FALSE);
    LayoutEdit();
    InvalidateRect(edit_, nullptr, TRUE);
}

void TKWZMemo::LayoutEdit() {
    const RECT r = InnerEditBounds(ClientRect(), ScaleFactor(), 3);
    MoveWindow(edit_, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
}

void TKWZMemo::Paint(HDC dc, const RECT& client) {
    PaintEditFrame(dc, client, Skin().Color(L"Memo.Colors.Content"), Skin().Color(L"Memo.Colors.Border"), ScaleFactor());
}

LRESULT TKWZMemo::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_SIZE:
            LayoutEdit();
            return TKWZCustomControl::HandleMessage(message, wParam, lParam);
        case WM_CTLCOLOREDIT:
        // Read-only and disabled edit windows ask through WM_CTLCOLORSTATIC, so both messages get
        // the skin's colours.
        case WM_CTLCOLORSTATIC: {
            const TKWZColor content = Skin().Color(L"Memo.Colors.Content");
            if (!contentBrush_) contentBrush_.Reset(CreateSolidBrush(content.Ref()));
            HDC dc = reinterpret_cast<HDC>(wParam);
            ::SetTextColor(dc, Skin().Color(Enabled() ? L"Memo.Colors.Text" : L"Labels.Colors.TextDisabled").Ref());
            SetBkColor(dc, content.Ref());
            return reinterpret_cast<LRESULT>(contentBrush_.Get());
        }
        case WM_SETFOCUS:
            ::SetFocus(edit_);
            return 0;
        default:
            return TKWZCustomControl::HandleMessage(message, wParam, lParam);
    }
}

}  // namespace kwz
