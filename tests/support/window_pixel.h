// The colour of a pixel of a window as the window paints itself
// (WM_PRINTCLIENT: the window alone, without its children). For tests of the
// library's windows; the test links the library's user-interface layer.
#pragma once

#include <windows.h>

#include "lib/ui/gdi.h"

namespace testing_support {

inline COLORREF PixelOf(HWND window, int x, int y) {
    RECT client;
    GetClientRect(window, &client);
    kwz::TScreenDC screen;
    kwz::TMemoryDC dc(screen.Get());
    kwz::TBitmap bitmap(CreateCompatibleBitmap(screen.Get(), client.right, client.bottom));
    kwz::TSelectObject select(dc.Get(), bitmap.Get());
    SendMessageW(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc.Get()), PRF_CLIENT);
    return GetPixel(dc.Get(), x, y);
}

}  // namespace testing_support
