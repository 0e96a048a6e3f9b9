/*
 * Wraps a read-only rich edit control in a skinned frame. The control is a child window that
 * receives RTF through StreamIn or plain text through EM_SETTEXTEX, and it is recoloured, rezoomed
 * and laid out again when the look changes. The zoom is kept as a percentage in zoom_ and turned
 * into the control's n/64 ratio; because replacing the content resets it, ApplyDefaultFormat sets
 * it again after every load. Link clicks arrive as EN_LINK notifications in HandleMessage and end
 * in the replaceable OpenLink function.
 */
#include "lib/ui/rich_viewer.h"

#include <richedit.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "lib/strings.h"
#include "lib/win/file_utils.h"
#include "lib/win/os_error.h"
#include "lib/ui/dark_scroll_bars.h"
#include "lib/ui/gdi.h"
#include "lib/ui/style_manager.h"
#include "lib/ui/inner_edit.h"
#include "lib/ui/link_opener.h"

namespace kwz {

namespace {

constexpr LONG RichEditLimit = 0x7FFFFFFE;
// ENM_LINK, together with EM_AUTOURLDETECT in the constructor, is what produces the EN_LINK
// notifications handled in HandleMessage.
constexpr DWORD EventMask = ENM_CHANGE | ENM_REQUESTRESIZE | ENM_SELCHANGE | ENM_PROTECTED | ENM_LINK;

// The rich edit library registers its window class when loaded; it is loaded
// once, from the system folder only, and stays for the life of the process.
// COM is initialised on the thread first (the control's embedded objects
// need it).
void LoadRichEditLibrary() {
    // The lambda runs on first use; if it throws, the static stays uninitialised and the next call
    // tries the load again.
    static const bool loaded = [] {
        (void)CoInitialize(nullptr);
        if (LoadLibraryExW(L"msftedit.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32) == nullptr)
            RaiseLastOSError(L"msftedit.dll");
        return true;
    }();
    (void)loaded;
}

// Rounds num / den (den > 0) to the nearest integer, halves to even.
int RoundHalfEven(long long num, long long den) {
    // C++ division truncates toward zero, so a negative remainder is first moved into 0..den-1: -7
    // / 2 gives q = -4, r = 1. An exact half then rounds to the even quotient, so -3.5 stays -4
    // and 5 / 2 gives 2.
    long long q = num / den, r = num % den;
    if (r < 0) {
        r += den;
        --q;
    }
    if (2 * r > den || (2 * r == den && (q % 2 != 0))) ++q;
    // Clamped so that extreme inputs still fit an int.
    return static_cast<int>(std::clamp<long long>(q, INT32_MIN, INT32_MAX));
}

// Hands the rich edit control the stream's bytes, never more than it asks
// for or than remain; reading ends at the end of the stream.
DWORD CALLBACK StreamIn(DWORD_PTR cookie, LPBYTE buffer, LONG wanted, LONG* copied) {
    auto* stream = reinterpret_cast<TStream*>(cookie);
    *copied = 0;
    try {
        // The bytes left are never negative, even with the position past the end, and a negative
        // request counts as zero.
        const int64_t left = std::max<int64_t>(0, stream->Size() - stream->Position());
        const size_t count = static_cast<size_t>(std::min<int64_t>(std::max<LONG>(wanted, 0), left));
        size_t done = 0;
        // Reads until the count is reached or a read returns nothing.
        while (done < count) {
            const size_t n = stream->Read(buffer + done, count - done);
            if (n == 0) break;
            done += n;
        }
        *copied = static_cast<LONG>(done);
    } catch (...) {
        // A stream that fails ends the text here.
    }
    // Zero reports success; the control stops asking once copied comes back zero.
    return 0;
}


}  // namespace

// The default handler for clicked links; another function can be assigned, and an empty one turns
// link opening off, since LinkClicked checks it first.
std::function<void(const std::wstring&)> TKWZRichViewer::OpenLink = [](const std::wstring& target) {
    kwz::OpenLink(target);
};

int RichZoomNumerator(int percent) {
    // Turns a percentage into the numerator of an n/64 zoom: 100% gives (6300 + 100) / 100 = 64,
    // 50% gives 32.5, rounded to 32, and 200% gives 12800 / 100 = 128. Both branches give 64 at
    // 100%.
    const int n = percent <= 100 ? RoundHalfEven(63LL * percent + 100, 100) : RoundHalfEven(64LL * percent, 100);
    // Numerators outside 2..4095 come back as 0, which SetZoom treats as a refusal.
    return n >= 2 && n <= 4095 ? n : 0;
}

int RichZoomForScale(const TKWZScaleFactor& scale, int systemDpi) {
    if (systemDpi <= 0 || scale.Denominator <= 0) return 100;
    // The zoom percentage that carries the scale factor against the screen's DPI: a scale of 3/2
    // gives 150 on a 96-DPI screen but 100 on a 144-DPI one.
    return MulDiv(100 * scale.Numerator, 96, scale.Denominator * systemDpi);
}

std::wstring LinkTarget(const std::wstring& linkText) {
    if (linkText.find(L"//") != std::wstring::npos || DirectoryExists(linkText)) return linkText;
    return L"http://" + linkText;
}

TKWZRichViewer::TKWZRichViewer(TKWZWindow* parent, TRichScrollBars scrollBars)
    : TKWZCustomControl(parent, TKWZControlParams{L"TKWZRichViewer", true, false, true}) {
    LoadRichEditLibrary();
    // ES_DISABLENOSCROLL keeps the requested scroll bars shown, disabled, when the text fits.
    DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_MULTILINE | ES_READONLY | ES_DISABLENOSCROLL;
    if (scrollBars == TRichScrollBars::Vertical || scrollBars == TRichScrollBars::Both) style |= WS_VSCROLL;
    // Without a horizontal bar the text wraps and the view scrolls only vertically.
    if (scrollBars == TRichScrollBars::Horizontal || scrollBars == TRichScrollBars::Both)
        style |= WS_HSCROLL | ES_AUTOHSCROLL;
    else
        style |= ES_AUTOVSCROLL;
    editor_ = CreateWindowExW(0, MSFTEDIT_CLASS, L"", style, 0, 0, 0, 0, Handle(), nullptr,
                              GetModuleHandleW(nullptr), nullptr);
    if (editor_ == nullptr) RaiseLastOSError(MSFTEDIT_CLASS);
    RouteNavigationKeys(editor_);
    SendMessageW(editor_, EM_SETREADONLY, TRUE, 0);
    SendMessageW(editor_, EM_SETEVENTMASK, 0, EventMask);
    SendMessageW(editor_, EM_AUTOURLDETECT, TRUE, 0);
    SendMessageW(editor_, EM_SETBKGNDCOLOR, 0, Skin().Color(L"EditBox.Colors.Content").Ref());
    SendMessageW(editor_, EM_EXLIMITTEXT, 0, RichEditLimit);
    scale_ = ScaleFactor();
    TScreenDC screen;
    // Falls back to 96 when no screen DC can be had.
    const int systemDpi = screen.Get() ? GetDeviceCaps(screen.Get(), LOGPIXELSY) : 96;
    // The zoom is fitted to the scale at creation; scale_ remembers that scale so LookChanged can
    // rescale by the ratio of new to old.
    SetZoom(RichZoomForScale(scale_, systemDpi));
    ApplyDefaultFormat();
}

void TKWZRichViewer::LoadRichText(TStream* stream) {
    if (stream == nullptr) return;
    EDITSTREAM es{};
    es.dwCookie = reinterpret_cast<DWORD_PTR>(stream);
    es.pfnCallback = StreamIn;
    // Cleared before streaming, so ApplyDefaultFormat afterwards sets only the colour and leaves
    // the RTF's own fonts.
    plainText_ = false;
    SendMessageW(editor_, EM_STREAMIN, SF_RTF, reinterpret_cast<LPARAM>(&es));
    ApplyDefaultFormat();
}

void TKWZRichViewer::SetPlainText(const std::wstring& text) {
    plainText_ = true;
    // Applied before the text goes in and again after, since replacing the content resets the
    // zoom.
    ApplyDefaultFormat();
    SETTEXTEX st{ST_DEFAULT, 1200};
    SendMessageW(editor_, EM_SETTEXTEX, reinterpret_cast<WPARAM>(&st), reinterpret_cast<LPARAM>(text.c_str()));
    ApplyDefaultFormat();
}

std::wstring TKWZRichViewer::Text() const {
    // The length in UTF-16 characters, code page 1200, not in bytes.
    GETTEXTLENGTHEX lengthInfo{GTL_DEFAULT | GTL_NUMCHARS, 1200};
    const LRESULT length = SendMessageW(editor_, EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&lengthInfo), 0);
    if (length <= 0) return std::wstring();
    // One extra character for the terminator the control writes; copied does not count it.
    std::vector<wchar_t> buffer(static_cast<size_t>(length) + 1);
    GETTEXTEX get{};
    get.cb = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
    get.flags = GT_DEFAULT;
    get.codepage = 1200;
    const LRESULT copied =
        SendMessageW(editor_, EM_GETTEXTEX, reinterpret_cast<WPARAM>(&get), reinterpret_cast<LPARAM>(buffer.data()));
    return std::wstring(buffer.data(), static_cast<size_t>(std::max<LRESULT>(copied, 0)));
}

void TKWZRichViewer::SetZoom(int percent) {
    const int n = RichZoomNumerator(percent);
    // A refused percentage leaves zoom_ and the control's zoom as they were.
    if (n == 0) return;
    zoom_ = percent;
    SendMessageW(editor_, EM_SETZOOM, static_cast<WPARAM>(n), 64);
}

void TKWZRichViewer::ScaleChanged(int numerator, int denominator) {
    if (denominator == 0) return;
    // Scales the current zoom by the ratio: 100% with 3 and 2 gives 150%.
    SetZoom(MulDiv(zoom_, numerator, denominator));
}

void TKWZRichViewer::LookChanged(TKWZChangeSet changes) {
    TKWZCustomControl::LookChanged(changes);
    if (editor_ == nullptr) return;
    const TKWZScaleFactor now = ScaleFactor();
    // Only a change of scale rescales the zoom, so repeated look changes do not compound it.
    if (!(now == scale_)) {
        // From the scale the zoom was fitted to, to the new one.
        const TKWZScaleFactor old = scale_;
        scale_ = now;
        // Passes new/old as one fraction: from 1/1 to 3/2 it passes 3 and 2.
        ScaleChanged(now.Numerator * old.Denominator, now.Denominator * old.Numerator);
    }
    SendMessageW(editor_, EM_SETBKGNDCOLOR, 0, Skin().Color(L"EditBox.Colors.Content").Ref());
    if (changes & kwzColorScheme) SetDarkScrollBars(editor_, TKWZStyleManager::Instance().IsDark());
    ApplyDefaultFormat();
    LayoutEditor();
}

bool TKWZRichViewer::InnerAccessibleInfo(HWND inner, TKWZAccessibleInfo& info) const {
    if (inner != editor_) return false;
    info = InnerEditInfo(inner, *this);
    return true;
}

void TKWZRichViewer::LayoutEditor() {
    const RECT r = InnerEditBounds(ClientRect(), ScaleFactor(), 0);
    MoveWindow(editor_, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
}

void TKWZRichViewer::Paint(HDC dc, const RECT& client) {
    PaintEditFrame(dc, client, Skin().Color(L"EditBox.Colors.Content"), Skin().Color(L"EditBox.Colors.Border"),
                   ScaleFactor());
}

// The skin's text colour for text without its own colour; for plain text
// also the control's font face and size, on all of the text (the size at 96
// DPI: the zoom scales it); the zoom again, since replacing the content
// resets it.
void TKWZRichViewer::ApplyDefaultFormat() {
    CHARFORMAT2W format{};
    format.cbSize = sizeof(format);
    format.dwMask = CFM_COLOR;
    format.crTextColor = Skin().Color(L"EditBox.Colors.Text").Ref();
    if (plainText_) {
        const TKWZFontSpec font = Font();
        format.dwMask |= CFM_FACE | CFM_SIZE | CFM_BOLD | CFM_ITALIC | CFM_CHARSET;
        // A 9-point font gives 180 twips, 20 to the point.
        format.yHeight = font.Size * 20;  // twips
        format.dwEffects = (font.Bold ? CFE_BOLD : 0) | (font.Italic ? CFE_ITALIC : 0);
        format.bCharSet = DEFAULT_CHARSET;
        lstrcpynW(format.szFaceName, font.Name.c_str(), LF_FACESIZE);
    }
    SendMessageW(editor_, EM_SETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&format));
    // SCF_ALL also reformats the plain text already in the control; for RTF only the default is
    // set, so its own fonts stay.
    if (plainText_) SendMessageW(editor_, EM_SETCHARFORMAT, SCF_ALL, reinterpret_cast<LPARAM>(&format));
    SetZoom(zoom_);
}

void TKWZRichViewer::LinkClicked(UINT mouseMessage, LONG start, LONG end) {
    if (mouseMessage != WM_LBUTTONUP) return;
    // cpMax is exclusive, so the range holds end - start characters and the extra one is for the
    // terminator EM_GETTEXTRANGE writes; a length of one or less is an empty range.
    const LONG length = end - start + 1;
    if (length <= 1) return;
    std::vector<wchar_t> buffer(static_cast<size_t>(length), L'\0');
    TEXTRANGEW range{{start, end}, buffer.data()};
    const LRESULT copied = SendMessageW(editor_, EM_GETTEXTRANGE, 0, reinterpret_cast<LPARAM>(&range));
    const std::wstring text(buffer.data(), static_cast<size_t>(std::max<LRESULT>(copied, 0)));
    if (!text.empty() && OpenLink) OpenLink(LinkTarget(text));
}

LRESULT TKWZRichViewer::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SIZE:
        LayoutEditor();
        return TKWZCustomControl::HandleMessage(message, wParam, lParam);
    case WM_SETFOCUS:
        ::SetFocus(editor_);
        return 0;
    case WM_SETFONT:
        // The rich text keeps its own fonts whatever the wizard's font is.
        return 0;
    case WM_NOTIFY: {
        // The base class sees the notification first, and its result is returned unchanged after
        // any link has been handled.
        const LRESULT result = TKWZCustomControl::HandleMessage(message, wParam, lParam);
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header != nullptr && header->hwndFrom == editor_ && header->code == EN_LINK) {
            const auto* link = reinterpret_cast<const ENLINK*>(lParam);
            // Every EN_LINK mouse message reaches LinkClicked, which opens the link only on a
            // left-button release.
            LinkClicked(link->msg, link->chrg.cpMin, link->chrg.cpMax);
        }
        return result;
    }
    default:
        return TKWZCustomControl::HandleMessage(message, wParam, lParam);
    }
}

}  // namespace kwz
