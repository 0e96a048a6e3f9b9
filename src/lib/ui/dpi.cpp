/*
 * Finds a window's DPI and the window rectangle around a client rectangle. Each uses the DPI-aware
 * user32 function where the system exports it, else the system-wide value.
 */
#include "lib/ui/dpi.h"

#include "lib/ui/gdi.h"

namespace kwz {

namespace {

// user32 is always loaded; its newer functions are looked up, never imported,
// so the program still starts on systems without them.
template <class F>
F User32Function(const char* name) {
    HMODULE user32 = GetModuleHandleW(L"user32.dll");
    return user32 ? reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(user32, name))) : nullptr;
}

}  // namespace

unsigned GetWindowDpi(HWND window) {
    using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
    static const auto getDpiForWindow = User32Function<GetDpiForWindowFn>("GetDpiForWindow");
    if (getDpiForWindow && window) {
        const UINT dpi = getDpiForWindow(window);
        // A zero answer falls through to the screen's DPI, as a missing function does.
        if (dpi != 0) return dpi;
    }
    TScreenDC screen;
    const int dpi = screen.Get() ? GetDeviceCaps(screen.Get(), LOGPIXELSY) : 96;
    // A missing screen DC or a non-positive answer gives 96, so scaling never divides by zero.
    return dpi > 0 ? static_cast<unsigned>(dpi) : 96;
}

RECT WindowRectForClient(const RECT& client, DWORD style, DWORD exStyle, unsigned dpi) {
    using AdjustForDpiFn = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
    static const auto adjustForDpi = User32Function<AdjustForDpiFn>("AdjustWindowRectExForDpi");
    RECT rect = client;
    const bool adjusted = adjustForDpi ? adjustForDpi(&rect, style, FALSE, exStyle, dpi) != FALSE : false;
    // The rectangle is reset before the plain call in case the failed call altered it; if both
    // fail, the client rectangle comes back unchanged.
    if (!adjusted) {
        rect = client;
        if (!AdjustWindowRectEx(&rect, style, FALSE, exStyle)) rect = client;
    }
    return rect;
}

}  // namespace kwz
