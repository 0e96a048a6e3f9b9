// An installation over a running player: its windows are closed first.
#include <gtest/gtest.h>

#include <windows.h>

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
    Clean();
    const std::wstring args = L"/AUTO=\"" + kwz::ExcludeTrailingBackslash(kDest) + L"\" /SILENT";
    e2e::Outcome first = e2e::RunSetup(args);
    ASSERT_EQ(first.exitCode, 0) << e2e::BoxTexts(first);

    testing_support::TestProcess player(kDest + L"YAVO.exe", L"/CONVERTER");
    HWND main = WaitForWindow(L"TYAVOMainForm", player.Pid());
    HWND converter = WaitForWindow(L"TYAVOConverterMainForm", player.Pid());
    ASSERT_TRUE(main && converter);

    e2e::Outcome again = e2e::RunSetup(args);
    EXPECT_EQ(again.exitCode, 0) << e2e::BoxTexts(again);
    EXPECT_FALSE(IsWindow(main));
    EXPECT_FALSE(IsWindow(converter));
    EXPECT_EQ(player.WaitExitCode(10000), 0);
    // Closed before the files were written: the player's file was free.
    EXPECT_FALSE(kwz::FileExists(kDest + L"YAVO.exe.bak"));
    Clean();
}

}  // namespace
