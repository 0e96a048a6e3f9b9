/*
 * Turns the caption into formatted runs, numbers its links, lays the runs out on each paint, and
 * drives the links from the mouse and the keyboard. CaptionChanged parses the text and fills
 * runLink_, which maps each run to a link number. Paint calls Layout to rebuild pieces_, and
 * LinkAt hit-tests those pieces, so mouse hits follow the most recent painted layout. focusedLink_
 * and hotLink_ hold link numbers, not run indices. Both Click and the mouse go through Open, which
 * turns a number into an address through Links.
 */
#include "lib/ui/formatted_label.h"

#include "lib/library_texts.h"
#include "lib/ui/link_opener.h"

namespace kwz {

TKWZFormattedLabel::TKWZFormattedLabel(TKWZWindow* parent)
    : TKWZCustomControl(parent, TKWZControlParams{L"TKWZFormattedLabel", true, false, false}) {}

// Link numbers rise from 0 in run order, so the first run of each link is the one whose number
// equals the count collected so far. Example: runLink_ {-1, 0, 0, -1, 1} adds run 1's address,
// skips run 2 (0 < 1) and adds run 4's, which gives two addresses.
std::vector<std::wstring> TKWZFormattedLabel::Links() const {
    std::vector<std::wstring> links;
    for (size_t r = 0; r < runs_.size(); ++r)
        if (runLink_[r] >= static_cast<int>(links.size())) links.push_back(runs_[r].Url);
    return links;
}

void TKWZFormattedLabel::CaptionChanged() {
    runs_ = ParseFormattedText(Caption());
    // Neighbouring runs of one link (bold and plain parts) are one link.
    runLink_.assign(runs_.size(), -1);
    linkCount_ = 0;
    for (size_t r = 0; r < runs_.size(); ++r) {
        if (runs_[r].Url.empty()) continue;
        // Only the run just before counts. The same address after a plain run starts a new link,
        // so it is listed and focused twice.
        const bool continues = r > 0 && runs_[r - 1].Url == runs_[r].Url;
        runLink_[r] = continues ? runLink_[r - 1] : linkCount_++;
    }
    // Link numbers may have changed, so focus goes back to the first link and the hover is
    // dropped. The old layout is thrown away, and LinkAt finds nothing until the next paint.
    focusedLink_ = 0;
    hotLink_ = -1;
    pieces_.clear();
    // Only a label with links takes the focus.
    LONG_PTR style = GetWindowLongPtrW(Handle(), GWL_STYLE);
    style = linkCount_ > 0 ? (style | WS_TABSTOP) : (style & ~static_cast<LONG_PTR>(WS_TABSTOP));
    SetWindowLongPtrW(Handle(), GWL_STYLE, style);
    Invalidate();
}

void TKWZFormattedLabel::Layout(HDC dc) {
    const TKWZScaleFactor scale = ScaleFactor();
    const RECT client = ClientRect();
    // Measures each piece with the run's bold and italic added to the control font at the current
    // scale. This is the font Paint uses, except for the hover underline.
    pieces_ = LayoutFormattedText(runs_, client.right - client.left,
                                  [&](const TFormattedRun& run, std::wstring_view text) {
                                      TKWZFontSpec style = Font();
                                      style.Bold = style.Bold || run.Bold;
                                      style.Italic = style.Italic || run.Italic;
                                      TFont font = CreateScaledFont(style, scale.Numerator, scale.Denominator);
                                      TSelectObject select(dc, font.Get());
                                      SIZE size{0, 0};
                                      GetTextExtentPoint32W(dc, text.data(), static_cast<int>(text.size()), &size);
                                      return TTextExtent{size.cx, size.cy};
                                  });
}

TKWZColor TKWZFormattedLabel::RunColor(const TFormattedRun& run, bool hot) const {
    if (!Enabled()) return Skin().Color(L"Labels.Colors.TextDisabled");
    if (run.Url.empty()) return Skin().Color(L"Labels.Colors.Text");
    return Skin().Color(hot ? L"LinkLabel.Colors.TextHot" : L"LinkLabel.Colors.Text");
}

void TKWZFormattedLabel::Paint(HDC dc, const RECT& client) {
    PaintParentBackground(dc);
    Layout(dc);
    const TKWZScaleFactor scale = ScaleFactor();
    RECT focus{0, 0, 0, 0};
    for (const TFormattedPiece& piece : pieces_) {
        const TFormattedRun& run = runs_[piece.Run];
        const int link = runLink_[piece.Run];
        TKWZFontSpec style = Font();
        style.Bold = style.Bold || run.Bold;
        style.Italic = style.Italic || run.Italic;
        // Only the link under the mouse is underlined, and every run of that link is, since they
        // share one number.
        style.Underline = style.Underline || (link >= 0 && link == hotLink_);
        TFont font = CreateScaledFont(style, scale.Numerator, scale.Denominator);
        TSelectObject select(dc, font.Get());
        RECT rect{piece.Left, piece.Top, piece.Left + piece.Width, piece.Top + piece.Height};
        DrawTextIn(dc, piece.Text, rect, DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP, RunColor(run, link == hotLink_));
        // The focus rectangle starts at the focused link's first piece and takes its top and
        // height. Each later piece of the link widens it to that piece's right edge.
        if (link >= 0 && link == focusedLink_) {
            if (focus.right == focus.left) focus = RECT{piece.Left, piece.Top, piece.Left, piece.Top + piece.Height};
            focus.right = piece.Left + piece.Width;
        }
    }
    // Drawn only while the label has focus and the system shows focus cues. focus.right >
    // focus.left also skips it when no piece belongs to the focused link.
    if (Focused() && ShowFocusCues() && focus.right > focus.left) {
        ::SetTextColor(dc, Skin().Color(L"Labels.Colors.Text").Ref());
        SetBkColor(dc, Skin().Color(L"Form.Colors.Background").Ref());
        DrawFocusRect(dc, &focus);
    }
    (void)client;
}

int TKWZFormattedLabel::LinkAt(POINT point) const {
    for (const TFormattedPiece& piece : pieces_) {
        const RECT rect{piece.Left, piece.Top, piece.Left + piece.Width, piece.Top + piece.Height};
        // Plain pieces are skipped, so a point over ordinary text gives -1.
        if (runLink_[piece.Run] >= 0 && PtInRect(&rect, point)) return runLink_[piece.Run];
    }
    return -1;
}

void TKWZFormattedLabel::Open(int link) {
    const std::vector<std::wstring> links = Links();
    // Nothing happens while the label is disabled, or for a number outside the link list,
    // including -1 from LinkAt.
    if (!Enabled() || link < 0 || link >= static_cast<int>(links.size())) return;
    if (OnOpen) {
        // The handler is copied first, so it can reassign OnOpen while it runs without destroying
        // itself.
        auto handler = OnOpen;
        handler(links[link]);
        return;
    }
    OpenLink(links[link]);
}

void TKWZFormattedLabel::Click() { Open(focusedLink_); }

TKWZAccessibleInfo TKWZFormattedLabel::AccessibleInfo() const {
    TKWZAccessibleInfo info = TKWZCustomControl::AccessibleInfo();
    // Only a name still equal to the caption is replaced, by the runs' text joined without
    // formatting marks; any other name is kept.
    if (info.Name == StripMnemonic(Caption())) {
        info.Name.clear();
        for (const TFormattedRun& run : runs_) info.Name += run.Text;
    }
    if (linkCount_ == 0) {
        info.Role = ROLE_SYSTEM_STATICTEXT;
        info.State |= STATE_SYSTEM_READONLY;
        return info;
    }
    info.Role = ROLE_SYSTEM_LINK;
    info.State |= STATE_SYSTEM_LINKED;
    const std::vector<std::wstring> links = Links();
    if (focusedLink_ < static_cast<int>(links.size())) info.Value = links[static_cast<size_t>(focusedLink_)];
    info.DefaultAction = LocalText(texts::kActionJump);
    return info;
}

LRESULT TKWZFormattedLabel::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_SETTEXT: {
            // The base stores the text first, so CaptionChanged reads the new caption through
            // Caption().
            const LRESULT result = TKWZCustomControl::HandleMessage(message, wParam, lParam);
            CaptionChanged();
            return result;
        }
        case WM_GETDLGCODE: {
            if (linkCount_ == 0) return DLGC_STATIC;
            LRESULT code = DLGC_BUTTON | DLGC_WANTARROWS;
            const auto* keyMessage = reinterpret_cast<const MSG*>(lParam);
            // Claiming Enter keeps the dialog handling from pressing the default button, so Enter
            // reaches WM_KEYDOWN and opens the focused link.
            if (keyMessage && keyMessage->message == WM_KEYDOWN && keyMessage->wParam == VK_RETURN)
                code |= DLGC_WANTMESSAGE;
            return code;
        }
        case WM_KEYDOWN:
            if (linkCount_ > 0 && (wParam == VK_RIGHT || wParam == VK_DOWN || wParam == VK_LEFT || wParam == VK_UP)) {
                // Moving back adds linkCount_ - 1, which wraps like subtracting one. With 3 links,
                // Left from link 0 gives (0 + 2) % 3 = 2.
                const int step = (wParam == VK_RIGHT || wParam == VK_DOWN) ? 1 : linkCount_ - 1;
                focusedLink_ = (focusedLink_ + step) % linkCount_;
                Invalidate();
                NotifyAccessible(EVENT_OBJECT_VALUECHANGE);
            } else if (wParam == VK_RETURN) {
                Click();
            }
            // Every key-down is taken here, so the base class never sees it.
            return 0;
        case WM_KEYUP:
            // Space opens the link on release, while Enter opens it on press.
            if (wParam == VK_SPACE) Click();
            return 0;
        case BM_CLICK:
            Click();
            return 0;
        case WM_LBUTTONDOWN: {
            // The coordinates go through short, so points left of or above the client area stay
            // negative.
            const int link = LinkAt(POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))});
            if (link >= 0) {
                // Pressing a link focuses it. Opening waits for the release, which opens whatever
                // link is under the pointer at that moment.
                focusedLink_ = link;
                ::SetFocus(Handle());
            }
            return 0;
        }
        case WM_LBUTTONUP: {
            const int link = LinkAt(POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))});
            if (link >= 0) Open(link);
            return 0;
        }
        case WM_SETCURSOR: {
            POINT point;
            GetCursorPos(&point);
            ScreenToClient(Handle(), &point);
            // Outside links, the base handling chooses the cursor.
            if (LinkAt(point) < 0) break;
            SetCursor(LoadCursorW(nullptr, IDC_HAND));
            return TRUE;
        }
        case WM_MOUSEMOVE: {
            if (!tracking_) {
                // Tracking is asked for once per entry, so WM_MOUSELEAVE arrives to clear the
                // hover; tracking_ is cleared on each leave, so the next move asks again.
                TRACKMOUSEEVENT track{sizeof(track), TME_LEAVE, Handle(), 0};
                tracking_ = TrackMouseEvent(&track) != FALSE;
            }
            const int link = LinkAt(POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))});
            if (link != hotLink_) {
                hotLink_ = link;
                Invalidate();
            }
            return 0;
        }
        case WM_MOUSELEAVE:
            tracking_ = false;
            hotLink_ = -1;
            Invalidate();
            return 0;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            // Repaints to add or remove the focus rectangle, then lets the base handle the focus
            // change too.
            Invalidate();
            break;
        default:
            break;
    }
    return TKWZCustomControl::HandleMessage(message, wParam, lParam);
}

}  // namespace kwz
