#include "ui_test_support.h"

#include "lib/ui/gdi.h"

namespace ui_test {

namespace {
const wchar_t kPersonalize[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
}

TThemeSetting::TThemeSetting()
    : key_(kwz::TRegistryKey::Create(HKEY_CURRENT_USER, kPersonalize, KEY_READ | KEY_WRITE)) {
    hadValue_ = key_.ReadInteger(L"AppsUseLightTheme", previous_);
}

TThemeSetting::~TThemeSetting() {
    if (hadValue_) {
        key_.WriteInteger(L"AppsUseLightTheme", previous_);
    } else {
        key_.DeleteValue(L"AppsUseLightTheme");
    }
}

void TThemeSetting::Set(std::optional<uint32_t> value) {
    if (value) {
        key_.WriteInteger(L"AppsUseLightTheme", *value);
    } else {
        key_.DeleteValue(L"AppsUseLightTheme");
    }
}

COLORREF PixelOf(HWND window, int x, int y) {
    RECT client;
    GetClientRect(window, &client);
    kwz::TScreenDC screen;
    kwz::TMemoryDC dc(screen.Get());
    kwz::TBitmap bitmap(CreateCompatibleBitmap(screen.Get(), client.right, client.bottom));
    kwz::TSelectObject select(dc.Get(), bitmap.Get());
    SendMessageW(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc.Get()), PRF_CLIENT);
    return GetPixel(dc.Get(), x, y);
}

}  // namespace ui_test
