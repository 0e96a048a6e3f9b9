// An installation over a running player: its windows are closed first.
#include <gtest/gtest.h>

#include <windows.h>

#include <vector>

#include "core/application_repository.h"
#include "core/file_deletion.h"
#include "e2e_support.h"
#include "lib/win/file_utils.h"

namespace {

const std::wstring kDest = L"C:\\Apps\\YAVO Running\\";

void Clean() {
    DeleteFolderTree(kDest);
    TInstallerApplicationRepository::Unregister(L"YAVO");
}

// The silent installation into kDest.
const std::wstring kSilentArgs = e2e::AutoArgs(kDest, L"/SILENT");

// A fresh installation of the sample in kDest, which each test starts from.
e2e::Outcome InstallFresh() {
    Clean();
    return e2e::RunSetup(kSilentArgs);
}

// The window of the class that belongs to the process, waiting for it.
HWND WaitForWindow(const wchar_t* windowClass, DWORD pid) {
    for (int i = 0; i < 300; ++i, Sleep(50))
        for (HWND w = FindWindowW(windowClass, nullptr); w; w = FindWindowExW(nullptr, w, windowClass, nullptr)) {
            DWORD owner = 0;
            GetWindowThreadProcessId(w, &owner);
            if (owner == pid) return w;
        }
    return nullptr;
}

TEST(CloseApplicationsE2E, InstallOverTheRunningPlayerAndConverter) {
    e2e::Outcome first = InstallFresh();
    ASSERT_EQ(first.exitCode, 0) << e2e::BoxTexts(first);

    testing_support::TestProcess player(kDest + L"YAVO.exe", L"/CONVERTER");
    HWND main = WaitForWindow(L"TYAVOMainForm", player.Pid());
    HWND converter = WaitForWindow(L"TYAVOConverterMainForm", player.Pid());
    ASSERT_TRUE(main && converter);

    e2e::Outcome again = e2e::RunSetup(kSilentArgs);
    EXPECT_EQ(again.exitCode, 0) << e2e::BoxTexts(again);
    EXPECT_FALSE(IsWindow(main));
    EXPECT_FALSE(IsWindow(converter));
    EXPECT_EQ(player.WaitExitCode(10000), 0);
    // Closed before the files were written: the player's file was free.
    EXPECT_FALSE(kwz::FileExists(kDest + L"YAVO.exe.bak"));
    Clean();
}

// A setup program whose product package turns out damaged leaves the running
// player alone: the run ends before the first window is asked to close.
TEST(CloseApplicationsE2E, DamagedPackageLeavesThePlayerRunning) {
    e2e::Outcome first = InstallFresh();
    ASSERT_EQ(first.exitCode, 0) << e2e::BoxTexts(first);

    testing_support::TestProcess player(kDest + L"YAVO.exe", L"");
    HWND main = WaitForWindow(L"TYAVOMainForm", player.Pid());
    ASSERT_TRUE(main);
    std::vector<testing_support::MessageBoxInfo> boxes;
    EXPECT_EQ(testing_support::RunAnsweringBoxes(e2e::WinePath(YAVO_SETUP_DAMAGED_PRODUCT_EXE), kSilentArgs,
                                                 [](const testing_support::MessageBoxInfo&) { return IDOK; }, &boxes),
              1603);
    EXPECT_TRUE(IsWindow(main));
    PostMessageW(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(player.WaitExitCode(10000), 0);
    Clean();
}

// A window that never closes: the passes are bounded (15 passes of 2 s with
// the stand-in, which ignores the request at once), then the run fails with
// an error that names the window's class, before anything was backed up or
// replaced.
TEST(CloseApplicationsE2E, WindowThatNeverClosesEndsTheRunWithTheBoundedError) {
    e2e::Outcome first = InstallFresh();
    ASSERT_EQ(first.exitCode, 0) << e2e::BoxTexts(first);

    testing_support::TestProcess player(kDest + L"YAVO.exe", L"/CONVERTER /NOCLOSE");
    HWND main = WaitForWindow(L"TYAVOMainForm", player.Pid());
    HWND converter = WaitForWindow(L"TYAVOConverterMainForm", player.Pid());
    ASSERT_TRUE(main && converter);

    // A run that waited without end would be stopped by the runner (exit code -1).
    e2e::Outcome again = e2e::RunSetup(e2e::AutoArgs(kDest));
    EXPECT_EQ(again.exitCode, 1603) << e2e::BoxTexts(again);
    ASSERT_EQ(again.boxes.size(), 1u) << e2e::BoxTexts(again);
    const std::string text = kwz::WideToUtf8(again.boxes[0].Text);
    EXPECT_NE(text.find("Setup cannot continue: programs that use the product's files are still running"),
              std::string::npos) << text;
    EXPECT_NE(text.find("(windows: TYAVOMainForm)"), std::string::npos) << text;
    EXPECT_TRUE(IsWindow(main));
    EXPECT_FALSE(IsWindow(converter));  // asked in the first pass, it closed
    // The run ended before the prepare action: nothing was backed up.
    EXPECT_FALSE(kwz::DirectoryExists(kDest + L"!Backup"));
    player.WaitExitCode(0);  // ends the stand-in, so its file can go
    Clean();
}

}  // namespace
