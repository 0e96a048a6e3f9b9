/*
 * Wraps a system drop-down-list combo box that draws its own items, and adds an icon and an
 * integer to each entry. The item texts live in the combo, while items_ holds the icon and the
 * data at the same indices, so an insert must keep both lists aligned. The combo is a child of
 * this control's window, which therefore receives its measure, draw, command and colour messages
 * and answers them from the skin. LookChanged reapplies the font, the item heights and the content
 * brush after a skin or scale change.
 */
#include "lib/ui/image_combo_box.h"

#include <algorithm>

#include "lib/win/os_error.h"

namespace kwz {

TKWZImageComboBox::TKWZImageComboBox(TKWZWindow* parent)
    : TKWZCustomControl(parent, TKWZControlParams{L"TKWZImageComboBox", true, false, true}) {
    // The combo is created with zero size; WM_SIZE later gives it its bounds.
    const DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED |
                        CBS_HASSTRINGS;
    combo_ = CreateWindowExW(0, L"ComboBox", L"", style, 0, 0, 0, 0, Handle(), nullptr, GetModuleHandleW(nullptr),
                             nullptr);
    if (combo_ == nullptr) RaiseLastOSError();
    AnswerThroughParent(combo_);
    // Applies the font and the item heights once, before any item exists.
    LookChanged(kwzScaleFactor);
    SetAutoSize(true);
}

int TKWZImageComboBox::InsertItem(int index, const std::wstring& text, TIcon icon, intptr_t data) {
    // Positions out of range are clamped: -1 inserts at the front, and anything past the end
    // appends.
    index = std::clamp(index, 0, Count());
    const LRESULT at = SendMessageW(combo_, CB_INSERTSTRING, static_cast<WPARAM>(index),
                                    reinterpret_cast<LPARAM>(text.c_str()));
    // CB_ERR and CB_ERRSPACE are both negative, so a failed insert throws before items_ changes.
    if (at < 0) throw EOSError(ERROR_NOT_ENOUGH_MEMORY, L"The list cannot take another item.");
    // The returned position, not the requested one, places the icon and the data, so they match
    // the combo's list.
    items_.insert(items_.begin() + at, TItem{std::move(icon), data});
    return static_cast<int>(at);
}

int TKWZImageComboBox::Count() const { return static_cast<int>(SendMessageW(combo_, CB_GETCOUNT, 0, 0)); }

std::wstring TKWZImageComboBox::ItemText(int index) const {
    // Read back from the system's list: what it shows.
    const LRESULT length = SendMessageW(combo_, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
    // An invalid index gives a negative length, and the result is then empty.
    if (length < 0) return std::wstring();
    // One extra character holds the terminator that CB_GETLBTEXT writes; it is cut off afterwards.
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    SendMessageW(combo_, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(length));
    return text;
}

intptr_t TKWZImageComboBox::ItemData(int index) const {
    // Indices outside items_ give 0 here, just as HasImage gives false for them.
    return index >= 0 && static_cast<size_t>(index) < items_.size() ? items_[static_cast<size_t>(index)].Data : 0;
}

bool TKWZImageComboBox::HasImage(int index) const {
    return index >= 0 && static_cast<size_t>(index) < items_.size() && items_[static_cast<size_t>(index)].Image;
}

// Gives -1 when nothing is selected.
int TKWZImageComboBox::ItemIndex() const { return static_cast<int>(SendMessageW(combo_, CB_GETCURSEL, 0, 0)); }

void TKWZImageComboBox::SetItemIndex(int index) { SendMessageW(combo_, CB_SETCURSEL, static_cast<WPARAM>(index), 0); }

int TKWZImageComboBox::ItemHeight() {
    TScreenDC screen;
    TSelectObject font(screen.Get(), FontHandle());
    TEXTMETRICW metrics{};
    GetTextMetricsW(screen.Get(), &metrics);
    // Rows fit the taller of the scaled icon and the font's line height, plus a small scaled
    // margin.
    return std::max<int>(Scale(kImageSize), metrics.tmHeight) + Scale(4);
}

void TKWZImageComboBox::LookChanged(TKWZChangeSet changes) {
    TKWZCustomControl::LookChanged(changes);
    // Dropping the brush makes the next colour message create one in the new skin colour.
    contentBrush_.Reset();
    SendMessageW(combo_, WM_SETFONT, reinterpret_cast<WPARAM>(FontHandle()), FALSE);
    const int height = ItemHeight();
    SendMessageW(combo_, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), height);  // the closed box
    SendMessageW(combo_, CB_SETITEMHEIGHT, 0, height);                        // the list's items
    InvalidateRect(combo_, nullptr, TRUE);
    if (AutoSize()) ApplyBounds();
}

void TKWZImageComboBox::DrawItem(const DRAWITEMSTRUCT& item) {
    const TKWZSkin& skin = Skin();
    // The highlight is for the dropped list only; the closed box (ODS_COMBOBOXEDIT) is drawn
    // unselected.
    const bool selected = (item.itemState & ODS_SELECTED) && !(item.itemState & ODS_COMBOBOXEDIT);
    const TKWZColor back = selected ? skin.Color(L"Common.Colors.Accent") : skin.Color(L"EditBox.Colors.Content");
    const TKWZColor text = selected ? skin.Color(L"CheckBox.Colors.Check") : skin.Color(L"EditBox.Colors.Text");
    FillSolid(item.hDC, item.rcItem, back);
    // An itemID of -1 means there is no item, so only the background is painted.
    if (item.itemID == static_cast<UINT>(-1)) return;
    const int index = static_cast<int>(item.itemID);
    const int size = Scale(kImageSize);
    RECT rect = item.rcItem;
    rect.left += Scale(3);
    if (HasImage(index)) {
        // Centres the icon vertically in the row.
        const int top = rect.top + (rect.bottom - rect.top - size) / 2;
        DrawIconEx(item.hDC, rect.left, top, items_[static_cast<size_t>(index)].Image.Get(), size, size, 0, nullptr, DI_NORMAL);
    }
    rect.left += size + Scale(6);
    TSelectObject font(item.hDC, FontHandle());
    DrawTextIn(item.hDC, ItemText(index), rect, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS, text);
    // A focus rectangle is drawn only on the closed box, and not while the system hides focus
    // cues.
    if ((item.itemState & ODS_FOCUS) && (item.itemState & ODS_COMBOBOXEDIT) && !(item.itemState & ODS_NOFOCUSRECT)) {
        RECT focus = item.rcItem;
        ::SetTextColor(item.hDC, text.Ref());
        SetBkColor(item.hDC, back.Ref());
        DrawFocusRect(item.hDC, &focus);
    }
}

bool TKWZImageComboBox::InnerAccessibleInfo(HWND inner, TKWZAccessibleInfo& info) const {
    // Only the inner combo is described; for any other window the caller gets false.
    if (inner != combo_) return false;
    info.Role = ROLE_SYSTEM_COMBOBOX;
    info.Name = AccessibleName();
    info.KeyboardShortcut = AccessibleShortcut();
    const int index = ItemIndex();
    if (index >= 0) info.Value = ItemText(index);
    info.State |= SendMessageW(combo_, CB_GETDROPPEDSTATE, 0, 0) ? STATE_SYSTEM_EXPANDED : STATE_SYSTEM_COLLAPSED;
    return true;
}

SIZE TKWZImageComboBox::PreferredSize() {
    // The closed box: the system sizes it to the item height.
    RECT box{};
    GetWindowRect(combo_, &box);
    const RECT design = DesignBounds();
    // An unaligned control keeps its design width at the current scale; an aligned one keeps its
    // present client width.
    const LONG width = Align() == TKWZAlign::None ? Scale(design.right - design.left) : ClientRect().right;
    return SIZE{width, box.bottom - box.top};
}

void TKWZImageComboBox::Paint(HDC dc, const RECT&) { PaintParentBackground(dc); }

LRESULT TKWZImageComboBox::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_SIZE: {
            // The combo's height is its closed box; the list drops below it.
            const RECT client = ClientRect();
            // The extra 200 scaled pixels give the dropped list its height.
            MoveWindow(combo_, 0, 0, client.right, client.bottom + Scale(200), TRUE);
            return TKWZCustomControl::HandleMessage(message, wParam, lParam);
        }
        case WM_MEASUREITEM: {
            auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
            // Every row gets the same height, matching the heights that LookChanged set.
            measure->itemHeight = static_cast<UINT>(ItemHeight());
            return TRUE;
        }
        case WM_DRAWITEM:
            DrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
            return TRUE;
        case WM_COMMAND:
            if (reinterpret_cast<HWND>(lParam) == combo_ && HIWORD(wParam) == CBN_SELCHANGE) {
                NotifyClientEvent(EVENT_OBJECT_VALUECHANGE, combo_);
                // Copied before the call, so the handler may replace OnChange.
                auto handler = OnChange;
                if (handler) handler();
                return 0;
            }
            return TKWZCustomControl::HandleMessage(message, wParam, lParam);
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORSTATIC: {
            const TKWZColor content = Skin().Color(L"EditBox.Colors.Content");
            // The brush is kept for reuse and owned by contentBrush_; the returned handle is only
            // lent to the system.
            if (!contentBrush_) contentBrush_.Reset(CreateSolidBrush(content.Ref()));
            HDC dc = reinterpret_cast<HDC>(wParam);
            ::SetTextColor(dc, Skin().Color(L"EditBox.Colors.Text").Ref());
            SetBkColor(dc, content.Ref());
            return reinterpret_cast<LRESULT>(contentBrush_.Get());
        }
        case WM_SETFOCUS:
            ::SetFocus(combo_);
            return 0;
        default:
            return TKWZCustomControl::HandleMessage(message, wParam, lParam);
    }
}

}  // namespace kwz
