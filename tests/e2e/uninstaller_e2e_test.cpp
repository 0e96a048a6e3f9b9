// The installed uninstaller runs from a copy in a private temporary folder;
// whoever started "Uninstall.exe" gets the copy's exit code.
#include <gtest/gtest.h>

#include <windows.h>

#include "core/file_deletion.h"
#include "e2e_support.h"
#include "lib/strings.h"
#include "lib/win/file_utils.h"
#include "lib/win/named_mutex.h"
#include "lib/win/shell_folders.h"
#include "pending_renames.h"
#include "test_files.h"

using testing_support::PressButton;
using testing_support::TestProcess;
using testing_support::TPendingRenames;
using testing_support::WaitForMessageBox;

namespace {

std::string Upper(const std::wstring& text) { return kwz::WideToUtf8(kwz::UpperCase(text)); }

std::wstring ImageOfWindow(HWND window) {
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (!process) return std::wstring();
    std::wstring path(MAX_PATH * 4, L'\0');
    DWORD size = static_cast<DWORD>(path.size());
    if (!QueryFullProcessImageNameW(process, 0, path.data(), &size)) size = 0;
    CloseHandle(process);
    path.resize(size);
    return path;
}

class UninstallerTest : public ::testing::Test {
protected:
    void SetUp() override { Install(); }
    void Install() {
        DeleteFolderTree(dest_);
        e2e::Outcome install = e2e::RunSetup(L"/AUTO=\"" + dest_ + L"\" /PORTABLE /SILENT");
        ASSERT_EQ(install.exitCode, 0) << e2e::BoxTexts(install);
        ASSERT_TRUE(kwz::FileExists(Uninstaller()));
    }
    void TearDown() override { DeleteFolderTree(dest_); }

    std::wstring Uninstaller() const { return dest_ + L"Uninstall.exe"; }
    e2e::Outcome Run(const std::wstring& args) const {
        e2e::Outcome outcome;
        outcome.exitCode = testing_support::RunAnsweringBoxes(
            Uninstaller(), args, [](const testing_support::MessageBoxInfo&) { return IDOK; }, &outcome.boxes);
        return outcome;
    }

    // The copies of the run that scheduled these entries: the uninstaller,
    // its data package, then their folder, each deleted at restart.
    static void ExpectCopiesDeletedAtRestart(const std::vector<std::wstring>& entries, size_t before) {
        ASSERT_EQ(entries.size(), before + 6);
        for (size_t i = before + 1; i < entries.size(); i += 2) EXPECT_TRUE(entries[i].empty());
        const std::string folder = Upper(entries[before + 4].substr(4));
        EXPECT_EQ(folder.rfind(Upper(kwz::GetTempFolder() + L"YAVO-"), 0), 0u) << folder;
        EXPECT_EQ(Upper(entries[before].substr(4)), folder + "\\UNINSTALL.EXE");
        EXPECT_EQ(Upper(entries[before + 2].substr(4)), folder + "\\UNINSTALL.DAT");
        for (size_t i : {before, before + 2}) DeleteFileW(entries[i].substr(4).c_str());
        RemoveDirectoryW(entries[before + 4].substr(4).c_str());
    }

    std::wstring dest_ = L"C:\\Apps\\YAVO Relaunch\\";
};

TEST_F(UninstallerTest, RunsFromAPrivateCopyAndReportsItsExitCode) {
    TPendingRenames keep;
    const std::wstring fixedCopy = kwz::GetTempFolder() + L"Uninstall.exe";
    DeleteFileW(fixedCopy.c_str());

    size_t before = TPendingRenames::Entries().size();
    e2e::Outcome done = Run(L"/AUTO /SILENT");
    // The first process ends before its copy deletes the uninstaller's files.
    e2e::WaitForRunsToEnd();
    EXPECT_EQ(done.exitCode, 0) << e2e::BoxTexts(done);
    EXPECT_TRUE(done.boxes.empty()) << e2e::BoxTexts(done);
    ExpectCopiesDeletedAtRestart(TPendingRenames::Entries(), before);
    EXPECT_FALSE(kwz::FileExists(fixedCopy));

    // Started from its folder, a PATH naming another existing folder does not
    // make it work on that folder in place: it still runs from a copy, which
    // removes its own installation and nothing of the other folder. The
    // product's configuration file was never recorded: it stays, like the
    // users' profiles.
    EXPECT_EQ(testing_support::Names(dest_), std::vector<std::wstring>{L"YAVO.ini"});
    Install();
    const std::wstring other = L"C:\\Apps\\YAVO Other\\";
    CreateDirectoryW(other.c_str(), nullptr);
    ASSERT_TRUE(CopyFileW((dest_ + L"YAVO.exe").c_str(), (other + L"YAVO.exe").c_str(), FALSE));
    before = TPendingRenames::Entries().size();
    e2e::Outcome elsewhere = Run(L"/AUTO /SILENT /PATH=\"" + other + L"\"");
    e2e::WaitForRunsToEnd();
    EXPECT_EQ(elsewhere.exitCode, 0) << e2e::BoxTexts(elsewhere);
    ExpectCopiesDeletedAtRestart(TPendingRenames::Entries(), before);
    EXPECT_EQ(testing_support::Names(dest_), std::vector<std::wstring>{L"YAVO.ini"});
    EXPECT_TRUE(kwz::FileExists(other + L"YAVO.exe"));
    DeleteFolderTree(other);
    Install();

    // While another run holds the product's lock the copy fails: the process
    // that was started reports it, silent or not.
    auto held = kwz::TNamedMutex::TryCreate(L"Global\\YAVO Setup is running");
    ASSERT_TRUE(held);
    before = TPendingRenames::Entries().size();
    e2e::Outcome silent = Run(L"/AUTO /SILENT /PATH=C:\\nope");
    EXPECT_EQ(silent.exitCode, 1603);
    EXPECT_TRUE(silent.boxes.empty()) << e2e::BoxTexts(silent);
    ExpectCopiesDeletedAtRestart(TPendingRenames::Entries(), before);

    // With a window the copy says why, from its private folder: it was given
    // the real installation folder before the PATH of the original arguments
    // (else it would say "Cannot Start the Uninstaller").
    before = TPendingRenames::Entries().size();
    TestProcess first(Uninstaller(), L"/AUTO /PATH=C:\\nope");
    auto box = WaitForMessageBox(0, 30000);
    ASSERT_TRUE(box);
    EXPECT_EQ(kwz::WideToUtf8(box->Text),
              "Setup of YAVO is already running. Wait until it has finished, then start it again.");
    const std::wstring image = ImageOfWindow(box->Window);
    EXPECT_EQ(Upper(image).rfind(Upper(kwz::GetTempFolder() + L"YAVO-"), 0), 0u) << kwz::WideToUtf8(image);
    EXPECT_TRUE(PressButton(*box, IDOK));
    EXPECT_EQ(first.WaitExitCode(30000), 1603);
    ExpectCopiesDeletedAtRestart(TPendingRenames::Entries(), before);
}

// Without its data package the uninstaller cannot start: the message names
// the ".dat" path; a silent run shows nothing and ends with 1603.
TEST_F(UninstallerTest, MissingDataPackage) {
    ASSERT_TRUE(DeleteFileW((dest_ + L"Uninstall.dat").c_str()));
    e2e::Outcome shown = Run(L"");
    EXPECT_EQ(shown.exitCode, 1603);
    ASSERT_EQ(shown.boxes.size(), 1u) << e2e::BoxTexts(shown);
    EXPECT_EQ(kwz::WideToUtf8(shown.boxes[0].Caption), "Setup");
    EXPECT_NE(Upper(shown.boxes[0].Text).find(Upper(dest_ + L"Uninstall.dat")), std::string::npos)
        << e2e::BoxTexts(shown);

    e2e::Outcome silent = Run(L"/AUTO /SILENT");
    EXPECT_EQ(silent.exitCode, 1603);
    EXPECT_TRUE(silent.boxes.empty()) << e2e::BoxTexts(silent);
}

}  // namespace
