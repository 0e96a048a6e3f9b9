// The destination page of the real executable, driven as a person would
// through the language dialog and the wizard: an installation found on the
// machine is offered as an update (the page shows the update state), and the
// run backs it up and updates it.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "core/application_repository.h"
#include "core/file_deletion.h"
#include "e2e_support.h"
#include "lib/ini_file.h"
#include "lib/streams.h"
#include "lib/win/file_utils.h"
#include "test_files.h"
#include "wizard_driver.h"

namespace {

// What the destination page shows: its warnings and its check boxes' states.
struct PageState {
    std::vector<std::wstring> Warnings;
    std::vector<std::wstring> Checked;  // captions of the checked boxes
    std::vector<std::wstring> Disabled;
};

PageState ReadPage(HWND wizard) {
    PageState state;
    std::vector<HWND> children;
    EnumChildWindows(
        wizard,
        [](HWND child, LPARAM list) {
            if (IsWindowVisible(child)) reinterpret_cast<std::vector<HWND>*>(list)->push_back(child);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&children));
    for (HWND child : children) {
        const std::wstring name = testing_support::ClassName(child);
        if (name == L"TKWZValidationLabel") state.Warnings.push_back(testing_support::ControlText(child));
        if (name != L"TKWZCheckBox" && name != L"TKWZRadioBox") continue;
        if (SendMessageW(child, BM_GETCHECK, 0, 0) == BST_CHECKED) state.Checked.push_back(testing_support::ControlText(child));
        if (!IsWindowEnabled(child)) state.Disabled.push_back(testing_support::ControlText(child));
    }
    return state;
}

class SetupPageE2E : public testing::Test {
protected:
    void SetUp() override { Clean(); }
    void TearDown() override { Clean(); }
    // The prefix is shared: what a test installed is uninstalled again.
    void Clean() {
        if (kwz::FileExists(dest_ + L"Uninstall.exe")) {
            testing_support::TestProcess uninstall(dest_ + L"Uninstall.exe", L"/AUTO /SILENT");
            uninstall.WaitExitCode(60000);
            e2e::WaitForRunsToEnd();
        }
        DeleteFolderTree(dest_);
        TInstallerApplicationRepository::Unregister(L"YAVO");
    }

    std::wstring dest_ = L"C:\\Apps\\YAVO Page\\";
};

}  // namespace

TEST_F(SetupPageE2E, AnInstalledCopyIsOfferedAsAnUpdateAndTheRunBacksItUp) {
    const e2e::Outcome install = e2e::RunSetup(e2e::AutoArgs(dest_, L"/SILENT"));
    ASSERT_EQ(install.exitCode, 0) << e2e::BoxTexts(install);
    {
        kwz::TFileStream added(dest_ + L"Added.txt", kwz::FileMode::Create);
        added.WriteBuffer("mine", 4);
    }

    // Without switches the registered installation is the destination.
    testing_support::TestProcess setup(e2e::SetupExe(), L"");
    std::vector<PageState> seen;
    long code = 0;
    const DWORD start = GetTickCount();
    while (!setup.HasEnded(code)) {
        ASSERT_LT(GetTickCount() - start, 120000u) << "the wizard did not finish";
        if (auto box = testing_support::WaitForMessageBox(setup.Pid(), 0)) {
            testing_support::PressButton(*box, IDOK);
            FAIL() << kwz::WideToUtf8(box->Text);
        }
        HWND wizard = testing_support::WaitForWizard(setup.Pid(), 100);
        if (wizard == nullptr) continue;
        const PageState state = ReadPage(wizard);
        if (!state.Warnings.empty()) seen.push_back(state);
        auto errors = testing_support::StepWizard(wizard);
        ASSERT_FALSE(errors) << kwz::WideToUtf8(errors->Text);
        Sleep(400);
    }
    EXPECT_EQ(code, 0);
    ASSERT_FALSE(seen.empty()) << "no page showed a warning";
    const PageState& page = seen.front();
    EXPECT_EQ(page.Warnings, std::vector<std::wstring>{L"The installed copy in this folder will be updated."});
    const std::vector<std::wstring> checked = {L"&Update the installed copy",
                                               L"Bac&k up the installed copy before updating",
                                               L"N&ormal installation"};
    EXPECT_EQ(page.Checked, checked);
    EXPECT_EQ(page.Disabled, (std::vector<std::wstring>{L"&Portable installation", L"N&ormal installation"}));

    // Backed up, then updated: the added file is in the archive, not the folder.
    const std::vector<std::wstring> archives = testing_support::Names(dest_ + L"!Backup\\");
    ASSERT_EQ(archives.size(), 1u);
    EXPECT_EQ(archives[0].rfind(L"z Before install ", 0), 0u) << kwz::WideToUtf8(archives[0]);
    EXPECT_FALSE(kwz::FileExists(dest_ + L"Added.txt"));
    EXPECT_TRUE(kwz::FileExists(dest_ + L"YAVO.exe"));
}
