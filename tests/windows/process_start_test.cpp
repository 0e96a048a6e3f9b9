// Starting a program and waiting for it within bounds.
#include "lib/win/process_start.h"

#include <gtest/gtest.h>

#include <windows.h>

#include "wine_path.h"

#ifdef YAVO_PLAYER_EXE
// The player stand-in becomes idle and then runs until it is closed: the
// wait for its end gives up after the bound and the player runs on.
TEST(RunAndWait, WaitForTheEndIsBounded) {
    const std::wstring player = testing_support::WinePath(YAVO_PLAYER_EXE);
    kwz::TProcessWait wait;
    wait.EndMs = 300;
    ASSERT_TRUE(kwz::RunAndWait(L"\"" + player + L"\"", wait));
    HWND window = FindWindowW(L"TYAVOMainForm", nullptr);
    EXPECT_NE(window, nullptr);
    if (window) PostMessageW(window, WM_CLOSE, 0, 0);
    for (int i = 0; i < 100 && FindWindowW(L"TYAVOMainForm", nullptr); ++i) Sleep(50);
}
#endif

TEST(RunAndWait, MissingProgram) {
    EXPECT_FALSE(kwz::RunAndWait(L"\"C:\\no such folder\\Elevator.exe\" /REG=U"));
}
