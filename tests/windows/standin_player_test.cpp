// The sample's stand-in player: a real process with the player's main window.
#include <gtest/gtest.h>

#include <windows.h>

#include "lib/strings.h"
#include "lib/win/file_utils.h"
#include "process_runner.h"
#include "wine_path.h"

namespace {

// The stand-in built with the sample: named by the build when it passes the
// path, else found beside this test binary's build folder.
std::wstring PlayerPath() {
#ifdef YAVO_PLAYER_EXE
    return testing_support::WinePath(YAVO_PLAYER_EXE);
#else
    return testing_support::ThisExeFolder() + L"..\\sample\\standins\\YAVO.exe";
#endif
}

// The top-level window of class "TYAVOMainForm" that belongs to the process.
HWND WaitForPlayerWindow(DWORD pid, DWORD timeoutMs) {
    for (DWORD waited = 0; waited < timeoutMs; waited += 50) {
        for (HWND window = FindWindowW(L"TYAVOMainForm", nullptr); window;
             window = FindWindowExW(nullptr, window, L"TYAVOMainForm", nullptr)) {
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            if (owner == pid) return window;
        }
        Sleep(50);
    }
    return nullptr;
}

TEST(StandInPlayer, ShowsThePlayerWindowAndEndsOnClose) {
    const std::wstring exe = kwz::ExpandFileName(PlayerPath());
    ASSERT_TRUE(kwz::FileExists(exe)) << kwz::WideToUtf8(exe);
    testing_support::TestProcess player(exe, L"");

    HWND window = WaitForPlayerWindow(player.Pid(), 15000);
    ASSERT_NE(window, nullptr);
    wchar_t title[32] = {};
    GetWindowTextW(window, title, 32);
    EXPECT_EQ(kwz::WideToUtf8(title), "YAVO");

    DWORD_PTR result = 0;
    EXPECT_NE(SendMessageTimeoutW(window, WM_CLOSE, 0, 0, SMTO_NORMAL, 10000, &result), 0);
    EXPECT_EQ(player.WaitExitCode(10000), 0);
    EXPECT_FALSE(IsWindow(window));
}

}  // namespace
