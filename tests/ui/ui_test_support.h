// Helpers of the user-interface tests: a form that counts its notifications,
// keys delivered through the message queue as a user's would be, and the
// registry value of the app theme, restored after each test.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>

#include "lib/ui/application.h"
#include "lib/ui/form.h"
#include "lib/win/registry.h"
#include "window_pixel.h"

namespace ui_test {

class TTestForm : public kwz::TKWZForm {
public:
    explicit TTestForm(int width = 640, int height = 480)
        : kwz::TKWZForm(kwz::TKWZFormParams{L"Test form", width, height}) {}
    int SchemeChanges = 0;
    int ScaleChanges = 0;

protected:
    void ColorSchemeChanged() override { ++SchemeChanges; }
    void ScaleFactorChanged() override { ++ScaleChanges; }
};

// Posts a key press (down, up) to the focused window and lets the message
// loop handle it: its dialog manager, then TranslateMessage, which makes the
// character message as the system does for a real key.
inline void PressKey(WPARAM key, bool alt = false) {
    HWND focus = GetFocus();
    const LPARAM scan = static_cast<LPARAM>(MapVirtualKeyW(static_cast<UINT>(key), MAPVK_VK_TO_VSC)) << 16;
    const LPARAM altBit = alt ? (1 << 29) : 0;
    PostMessageW(focus, alt ? WM_SYSKEYDOWN : WM_KEYDOWN, key, 1 | scan | altBit);
    PostMessageW(focus, alt ? WM_SYSKEYUP : WM_KEYUP, key,
                 static_cast<LPARAM>(1 | scan | altBit | (1u << 30) | (1u << 31)));
    kwz::ProcessMessages();
}

// Writes (or, with nullopt, deletes) "AppsUseLightTheme" for the test's
// duration and puts the earlier value back afterwards.
class TThemeSetting {
public:
    TThemeSetting();
    ~TThemeSetting();
    void Set(std::optional<uint32_t> value);

private:
    kwz::TRegistryKey key_;
    bool hadValue_ = false;
    uint32_t previous_ = 0;
};

// Sends the setting-change broadcast of an app theme change to a window.
inline void SendThemeChanged(HWND window) {
    SendMessageW(window, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"ImmersiveColorSet"));
}

using testing_support::PixelOf;

}  // namespace ui_test
