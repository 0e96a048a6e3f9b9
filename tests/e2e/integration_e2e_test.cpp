// Shortcuts and shell integration made by the real setup program, and undone
// by its uninstaller: the Windows version that Wine reports decides which
// shortcuts are made, the registration stand-in records its command lines
// and keeps what it registered under HKCU\Software\YAVO\Registrations.
#include <gtest/gtest.h>

#include <windows.h>

#include "core/application_repository.h"
#include "core/file_deletion.h"
#include "e2e_support.h"
#include "lib/streams.h"
#include "lib/win/file_utils.h"
#include "lib/win/shell_folders.h"
#include "lib/win/shell_links.h"
#include "pending_renames.h"
#include "process_runner.h"
#include "standin_log.h"
#include "test_files.h"

using testing_support::Registrations;
using testing_support::TStandinLog;

namespace {

// The Windows version Wine reports to the setup program alone ("win7",
// "win10"), for the scope.
class TWineVersionOfSetup {
public:
    explicit TWineVersionOfSetup(const wchar_t* version) {
        HKEY key = nullptr;
        if (RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) !=
            ERROR_SUCCESS)
            return;
        RegSetValueExW(key, L"Version", 0, REG_SZ, reinterpret_cast<const BYTE*>(version),
                       static_cast<DWORD>((wcslen(version) + 1) * sizeof(wchar_t)));
        RegCloseKey(key);
    }
    ~TWineVersionOfSetup() { RegDeleteTreeW(HKEY_CURRENT_USER, kKey); }
    TWineVersionOfSetup(const TWineVersionOfSetup&) = delete;
    TWineVersionOfSetup& operator=(const TWineVersionOfSetup&) = delete;

private:
    static constexpr wchar_t kKey[] = L"Software\\Wine\\AppDefaults\\YAVO-Setup.exe";
};

class IntegrationTest : public ::testing::Test {
protected:
    void SetUp() override { Clean(); }
    void TearDown() override { Clean(); }
    void Clean() {
        DeleteFolderTree(dest_);
        TInstallerApplicationRepository::Unregister(L"YAVO");
        DeleteFileW(DesktopLink().c_str());
        DeleteFolderTree(MenuFolder());
        testing_support::ClearRegistrations();
    }
    static std::wstring DesktopLink() { return kwz::GetSpecialFolder(kwz::CSIDL_CommonDesktop) + L"YAVO.lnk"; }
    static std::wstring MenuFolder() { return kwz::GetSpecialFolder(kwz::CSIDL_CommonPrograms) + L"YAVO\\"; }
    std::wstring Args(const std::wstring& more = L"/SILENT") const { return e2e::AutoArgs(dest_, more); }
    // The links of the sample's script that exist.
    static std::vector<std::string> Links() {
        std::vector<std::string> links;
        if (kwz::FileExists(DesktopLink())) links.push_back("desktop");
        if (kwz::FileExists(MenuFolder() + L"YAVO.lnk")) links.push_back("menu");
        if (kwz::FileExists(MenuFolder() + L"Read Me.lnk")) links.push_back("readme");
        return links;
    }
    std::string Recorded(const std::string& switches) const {
        return "Elevator.exe: \"" + kwz::WideToUtf8(dest_) + "Elevator.exe\"" + switches;
    }
    long Uninstall() const {
        const long code = testing_support::RunAnsweringBoxes(
            dest_ + L"Uninstall.exe", L"/AUTO /SILENT", [](const testing_support::MessageBoxInfo&) { return IDOK; }, nullptr);
        e2e::WaitForRunsToEnd();
        return code;
    }

    std::wstring dest_ = L"C:\\Apps\\YAVO Test\\";
};

}  // namespace

TEST_F(IntegrationTest, FreshInstallAndUninstallPerWindowsVersion) {
    struct Case {
        const wchar_t* version;
        std::vector<std::string> links;
    };
    for (const Case& c : {Case{L"win7", {"desktop", "menu", "readme"}}, Case{L"win10", {"desktop", "menu"}}}) {
        const std::string what = kwz::WideToUtf8(c.version);
        const TWineVersionOfSetup version(c.version);
        TStandinLog log(kwz::GetTempFolder() + L"yavo-e2e-standin.log");

        const e2e::Outcome run = e2e::RunSetup(Args());
        ASSERT_EQ(run.exitCode, 0) << what << e2e::BoxTexts(run);
        EXPECT_EQ(Links(), c.links) << what;
        std::wstring target;
        EXPECT_TRUE(kwz::ReadShellLinkTarget(DesktopLink(), target));
        EXPECT_EQ(kwz::WideToUtf8(target), kwz::WideToUtf8(dest_ + L"YAVO.exe"));
        // An automatic run never asks the person for file associations.
        EXPECT_EQ(log.Take(), (std::vector<std::string>{Recorded(" /REG=L1 /REG=D1 /REG=R1 /REG=M1 /REG=R2")})) << what;
        EXPECT_EQ(Registrations(), (std::vector<std::string>{"D1", "L1", "M1", "R1", "R2"})) << what;

        EXPECT_EQ(Uninstall(), 0) << what;
        EXPECT_EQ(log.Take(), (std::vector<std::string>{Recorded(" /REG=U")})) << what;
        EXPECT_TRUE(Registrations().empty()) << what;
        EXPECT_TRUE(Links().empty()) << what;
        EXPECT_FALSE(kwz::DirectoryExists(MenuFolder())) << what;
        std::wstring path;
        EXPECT_FALSE(TInstallerApplicationRepository::GetInstallPath(L"YAVO", path)) << what;
        Clean();
    }
}

// An update of a version-3 installation makes the shortcuts its
// "Integration" choices ask for; an update of a later version makes none
// (it keeps the ones it has) and neither starts the registration program.
TEST_F(IntegrationTest, UpdatesMakeShortcutsOnlyOverVersion3) {
    struct Case {
        const char* file;
        const char* config;
        std::vector<std::string> links;
    };
    const Case cases[] = {
        {"YAVO3.ini", "[System]\r\nVersion=3900\r\n[Integration]\r\nShortcutStartMenu=0\r\n", {"desktop"}},
        {"YAVO.ini", "[System]\r\nVersion=5000\r\n", {}},
    };
    const TWineVersionOfSetup version(L"win10");
    for (const Case& c : cases) {
        CreateDirectoryW(L"C:\\Apps", nullptr);
        CreateDirectoryW(dest_.c_str(), nullptr);
        {
            kwz::TFileStream config(dest_ + kwz::Utf8ToWide(c.file), kwz::FileMode::Create);
            config.WriteBuffer(c.config, strlen(c.config));
        }
        TStandinLog log(kwz::GetTempFolder() + L"yavo-e2e-standin.log");
        const e2e::Outcome run = e2e::RunSetup(Args());
        ASSERT_EQ(run.exitCode, 0) << c.file << e2e::BoxTexts(run);
        EXPECT_EQ(Links(), c.links) << c.file;
        EXPECT_TRUE(log.Take().empty()) << c.file;
        Clean();
    }
}

namespace {

// Uninstallers that are not the installation's own remove nothing of it, and
// undo no registration: a portable copy's beside it (it made no shortcuts and
// registered nothing), one copied with its data package into another folder
// that holds the user's file of a recorded name, and a temporary copy of the
// relaunch started by hand.
TEST_F(IntegrationTest, OnlyItsOwnInstallationIsUninstalled) {
    testing_support::TPendingRenames keep;
    TStandinLog log(kwz::GetTempFolder() + L"yavo-e2e-standin.log");
    const e2e::Outcome run = e2e::RunSetup(Args());
    ASSERT_EQ(run.exitCode, 0) << e2e::BoxTexts(run);
    const std::vector<std::string> links = Links(), registrations = Registrations();
    ASSERT_FALSE(links.empty());
    ASSERT_FALSE(registrations.empty());
    log.Take();

    const std::wstring portable = L"C:\\Apps\\YAVO Portable\\", copied = L"C:\\Apps\\YAVO Copied\\";
    const std::wstring temporary = kwz::GetTempFolder() + L"YAVO-00000000DEADBEEF\\";
    DeleteFolderTree(portable);
    const e2e::Outcome portableRun =
        e2e::RunSetup(e2e::AutoArgs(portable, L"/PORTABLE /SILENT"));
    ASSERT_EQ(portableRun.exitCode, 0) << e2e::BoxTexts(portableRun);
    log.Take();
    for (const std::wstring& folder : {copied, temporary}) {
        CreateDirectoryW(folder.c_str(), nullptr);
        for (const wchar_t* name : {L"Uninstall.exe", L"Uninstall.dat"})
            ASSERT_TRUE(CopyFileW((dest_ + name).c_str(), (folder + name).c_str(), FALSE));
    }
    {
        kwz::TFileStream mine(copied + L"Readme.txt", kwz::FileMode::Create);
        mine.WriteBuffer("the user's own", 14);
    }

    struct Case {
        const char* what;
        std::wstring exe;
        std::wstring args;
        long code;
    };
    const Case cases[] = {
        {"portable copy", portable + L"Uninstall.exe", L"/AUTO /SILENT", 0},
        {"copied uninstaller", copied + L"Uninstall.exe", L"/AUTO /SILENT", 1603},
        {"temporary copy started by hand", temporary + L"Uninstall.exe",
         L"/AUTO /SILENT /PATH=\"" + kwz::ExcludeTrailingBackslash(dest_) + L"\"", 1603},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const long code = testing_support::RunAnsweringBoxes(
            c.exe, c.args, [](const testing_support::MessageBoxInfo&) { return IDOK; }, nullptr);
        e2e::WaitForRunsToEnd();
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(Links(), links);
        EXPECT_EQ(Registrations(), registrations);
        EXPECT_TRUE(log.Take().empty());
        std::wstring registered;
        EXPECT_TRUE(TInstallerApplicationRepository::GetInstallPath(L"YAVO", registered));
        EXPECT_EQ(kwz::WideToUtf8(registered), kwz::WideToUtf8(dest_));
        EXPECT_TRUE(kwz::FileExists(dest_ + L"YAVO.exe"));
    }
    EXPECT_FALSE(kwz::FileExists(portable + L"YAVO.exe"));
    EXPECT_EQ(testing_support::ReadAll(copied + L"Readme.txt"), "the user's own");
    for (const std::wstring& folder : {portable, copied, temporary}) DeleteFolderTree(folder);
}

}  // namespace
