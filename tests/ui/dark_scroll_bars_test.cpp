// The dark theme for the scroll bars of the system's controls inside the
// viewers, asked for only where the system has it.
#include <gtest/gtest.h>

#include "lib/ui/dark_scroll_bars.h"
#include "lib/win/system_info.h"

using namespace kwz;

TEST(DarkScrollBars, OfferedFromWindows10Build17763On) {
    const struct {
        TWindowsVersion version;
        bool offered;
    } cases[] = {{{6, 1, 7601}, false},   {{6, 3, 9600}, false},   {{10, 0, 17134}, false},
                 {{10, 0, 17763}, true},  {{10, 0, 19045}, true},  {{10, 0, 22631}, true},
                 {{11, 0, 0}, true}};
    for (const auto& c : cases)
        EXPECT_EQ(DarkScrollBarsOffered(c.version), c.offered)
            << c.version.Major << "." << c.version.Minor << "." << c.version.Build;
}

TEST(DarkScrollBars, TheThemeIsSetWhereOfferedAndNothingHappensElsewhere) {
    // Under Wine the prefix reports Windows 10 (build 19043 by default), so
    // the theme is asked for and the call succeeds; Wine draws scroll bars
    // without a visual style, and with none installed they stay the classic
    // light grey in the dark scheme (the wizard's screenshots show it). On
    // Windows 10 1809 and later they turn dark.
    HWND edit = CreateWindowExW(0, L"Edit", L"", WS_POPUP | WS_VSCROLL | ES_MULTILINE, 0, 0, 100, 100, nullptr,
                                nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(edit, nullptr);
    const bool offered = DarkScrollBarsOffered(GetWindowsVersion());
    EXPECT_EQ(SetDarkScrollBars(edit, true), offered);
    EXPECT_EQ(SetDarkScrollBars(edit, false), offered);
    EXPECT_FALSE(SetDarkScrollBars(nullptr, true));
    DestroyWindow(edit);
}
