/*
 * Binds each TKWZWindow object to the Win32 window it creates and routes that window's messages to
 * the object's virtual HandleMessage. CreateHandle registers the class once with WindowProc and
 * passes the object as creation data. WindowProc stores the object in GWLP_USERDATA on WM_NCCREATE
 * and clears it on WM_NCDESTROY; the destructor also clears it before destroying the window.
 * Painting goes through an off-screen bitmap, and children draw their parent's background by
 * asking the parent to paint into their device context.
 */
#include "lib/ui/window.h"

#include <set>
#include <vector>

#include "lib/ui/application.h"
#include "lib/ui/gdi.h"
#include "lib/win/os_error.h"

namespace kwz {

namespace {

void RegisterClassOnce(const wchar_t* className, WNDPROC procedure) {
    // Names are remembered for the process, so later windows of a class skip registration. A class
    // that other code already registered under that name is accepted. CS_DBLCLKS lets these
    // windows receive double-click messages.
    static std::set<std::wstring> registered;
    if (registered.contains(className)) return;
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.style = CS_DBLCLKS;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = className;
    if (!RegisterClassExW(&windowClass) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) RaiseLastOSError();
    registered.insert(className);
}

}  // namespace

TKWZWindow::~TKWZWindow() {
    if (handle_) {
        // No message reaches this half-destroyed object any more.
        SetWindowLongPtrW(handle_, GWLP_USERDATA, 0);
        DestroyWindow(handle_);
        handle_ = nullptr;
    }
}

TKWZWindow* TKWZWindow::FromHandle(HWND window) {
    // Checking the procedure keeps windows of other classes from having their user data read as an
    // object.
    if (window == nullptr || GetWindowLongPtrW(window, GWLP_WNDPROC) != reinterpret_cast<LONG_PTR>(&WindowProc)) {
        return nullptr;
    }
    return reinterpret_cast<TKWZWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

void TKWZWindow::CreateHandle(const wchar_t* className, DWORD style, DWORD exStyle, HWND parent,
                              const std::wstring& text, const RECT& bounds, HMENU menuOrId) {
    RegisterClassOnce(className, &WindowProc);
    // The object goes in as creation data, so WindowProc sets handle_ on WM_NCCREATE and the
    // messages sent during creation already reach HandleMessage. A message arriving before
    // WM_NCCREATE finds no object and gets default handling.
    HWND window = CreateWindowExW(exStyle, className, text.c_str(), style, bounds.left, bounds.top,
                                  bounds.right - bounds.left, bounds.bottom - bounds.top, parent, menuOrId,
                                  GetModuleHandleW(nullptr), this);
    if (window == nullptr) RaiseLastOSError();
}

std::wstring TKWZWindow::Text() const {
    // The extra character holds the terminating zero that GetWindowTextW writes. The string is
    // then cut to the count actually copied, which can be smaller than the reported length.
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(handle_)) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(handle_, text.data(), static_cast<int>(text.size()))));
    return text;
}

void TKWZWindow::Invalidate() const {
    if (handle_) InvalidateRect(handle_, nullptr, FALSE);
}

RECT TKWZWindow::ClientRect() const {
    RECT rect{};
    if (handle_) GetClientRect(handle_, &rect);
    return rect;
}

void TKWZWindow::LookChanged(TKWZChangeSet) { Invalidate(); }

TKWZAccessibleInfo TKWZWindow::AccessibleInfo() const {
    TKWZAccessibleInfo info;
    info.Name = StripMnemonic(Text());
    return info;
}

bool TKWZWindow::InnerAccessibleInfo(HWND, TKWZAccessibleInfo&) const { return false; }

LRESULT TKWZWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_ERASEBKGND:
            return 1;  // WM_PAINT covers everything
        case WM_PAINT:
            PaintBuffered();
            return 0;
        case WM_GETOBJECT:
            if (AsksForClientObject(lParam)) {
                if (const LRESULT object = AnswerClientObject(handle_, wParam)) return object;
            }
            return DefaultHandler(message, wParam, lParam);
        case WM_PRINTCLIENT: {
            // This answers PaintParentBackground: the whole client area is drawn into the given
            // device context, without BeginPaint.
            const RECT client = ClientRect();
            Paint(reinterpret_cast<HDC>(wParam), client);
            return 0;
        }
        default:
            return DefaultHandler(message, wParam, lParam);
    }
}

LRESULT TKWZWindow::DefaultHandler(UINT message, WPARAM wParam, LPARAM lParam) {
    // A child control is never closed: a multi-line edit inside one posts
    // WM_CLOSE to it on Escape, which would destroy the control under the
    // window that still uses it. Closing is the top-level window's matter.
    if (message == WM_CLOSE && (GetWindowLongPtrW(handle_, GWL_STYLE) & WS_CHILD)) return 0;
    return DefWindowProcW(handle_, message, wParam, lParam);
}

void TKWZWindow::PaintBuffered() {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(handle_, &paint);
    if (dc == nullptr) return;
    const RECT client = ClientRect();
    const int width = client.right - client.left;
    const int height = client.bottom - client.top;
    // A zero-sized client paints nothing, but EndPaint still pairs with BeginPaint.
    if (width > 0 && height > 0) {
        // The whole client area is drawn into a bitmap of its size, and only the update rectangle
        // is copied out, so no half-drawn state reaches the screen. If the memory DC or the bitmap
        // cannot be made, painting goes straight to the screen.
        TMemoryDC buffer(dc);
        TBitmap bitmap(CreateCompatibleBitmap(dc, width, height));
        if (buffer.Get() && bitmap) {
            TSelectObject select(buffer.Get(), bitmap.Get());
            Paint(buffer.Get(), client);
            BitBlt(dc, paint.rcPaint.left, paint.rcPaint.top, paint.rcPaint.right - paint.rcPaint.left,
                   paint.rcPaint.bottom - paint.rcPaint.top, buffer.Get(), paint.rcPaint.left, paint.rcPaint.top,
                   SRCCOPY);
        } else {
            Paint(dc, client);
        }
    }
    EndPaint(handle_, &paint);
}

void TKWZWindow::PaintParentBackground(HDC dc) const {
    HWND parent = GetParent(handle_);
    if (parent == nullptr) return;
    // The viewport origin moves by minus the child's offset in the parent, so the parent's drawing
    // lands in place. For a child at (10, 20), the parent's point (10, 20) comes out at the
    // child's (0, 0). The old origin is restored afterwards.
    POINT origin{0, 0};
    MapWindowPoints(handle_, parent, &origin, 1);
    POINT previous;
    OffsetViewportOrgEx(dc, -origin.x, -origin.y, &previous);
    SendMessageW(parent, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
    SetViewportOrgEx(dc, previous.x, previous.y, nullptr);
}

LRESULT CALLBACK TKWZWindow::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* self = static_cast<TKWZWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        self->handle_ = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<TKWZWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self == nullptr) return DefWindowProcW(window, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        // Destroyed with its parent: the object lives on without a window.
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        self->handle_ = nullptr;
        return DefWindowProcW(window, message, wParam, lParam);
    }
    // Exceptions stop here so they never unwind through the system's message dispatch. They go to
    // HandleWindowException, and the message then gets default handling.
    try {
        return self->HandleMessage(message, wParam, lParam);
    } catch (...) {
        HandleWindowException(std::current_exception());
        if (message == WM_PAINT) {
            // A paint that failed must not be asked for again at once.
            ValidateRect(window, nullptr);
            return 0;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace kwz
