// The destination and the command line through the real executable: every
// spelling installs into the one folder it names, with the files, the
// uninstaller, "Uninstall.ini" and the registration in agreement; unusable
// destinations and stray text are refused before anything is written.
#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include "core/application_repository.h"
#include "core/file_deletion.h"
#include "core/package/package_reader.h"
#include "e2e_support.h"
#include "lib/ini_file.h"
#include "lib/win/file_utils.h"
#include "lib/win/folder_path.h"
#include "lib/win/registry.h"
#include "lib/win/shell_folders.h"
#include "test_files.h"
#include "wizard_driver.h"

namespace {

using e2e::Outcome;
using e2e::RunSetup;

// UTF-8 for gtest messages and string comparisons.
std::string Text(const std::wstring& s) { return kwz::WideToUtf8(s); }

// A message box shows CR LF as a line break; compare without them.
std::string Flat(const std::wstring& text) {
    // E.g. "folder.\r\nA" becomes "folder.A", which is why the stray-text message below reads
    // "\".A folder".
    std::string out;
    for (char c : Text(text))
        if (c != '\r' && c != '\n') out += c;
    return out;
}

// KEY_WOW64_64KEY reads the 64-bit view of the key, whatever the bitness of the test process.
bool Registered() {
    return bool(kwz::TRegistryKey::Open(HKEY_LOCAL_MACHINE, TInstallerApplicationRepository::KeyPath(L"YAVO"),
                                        KEY_READ | KEY_WOW64_64KEY));
}

class DestinationTest : public ::testing::Test {
protected:
    // C:\Apps must exist because the relative and stray cases run with it as the current folder;
    // when it already exists the call just fails and is ignored.
    void SetUp() override {
        CreateDirectoryW(L"C:\\Apps", nullptr);
        Clean();
    }
    void TearDown() override { Clean(); }
    // Every folder a case names or could leave files in, plus the registration, so each test and
    // each case starts with nothing installed.
    void Clean() {
        // Where the faults of old put files, too.
        for (const wchar_t* folder : {L"C:\\Apps\\Fwd\\", L"C:\\AppsFwd\\", L"C:\\Apps\\Dots\\", L"C:\\Apps\\RelDir\\",
                                      L"C:\\Apps\\Quoted Whole\\", L"C:\\Program\\", L"C:\\Apps\\Stray\\",
                                      L"C:\\Apps\\Registered\\"})
            DeleteFolderTree(folder);
        TInstallerApplicationRepository::Unregister(L"YAVO");
    }

    // The uninstaller, its data package, every file "Uninstall.ini" lists and
    // the registration are all in folder.
    static void ExpectInstalledAt(const std::wstring& folder) {
        EXPECT_TRUE(kwz::FileExists(folder + L"Uninstall.exe")) << Text(folder);
        // Asserted, because the rest of the check reads from this package.
        ASSERT_TRUE(kwz::FileExists(folder + L"Uninstall.dat")) << Text(folder);
        TSetupPackageReader data(folder + L"Uninstall.dat");
        std::unique_ptr<kwz::TMemoryStream> ini;
        // The file list lies inside the data package, not on disk.
        ASSERT_TRUE(data.Extract(L"Uninstall.ini", ini));
        kwz::TKWZIniFile list;
        list.LoadFromStream(*ini);
        // Entries are keyed "0" to Count-1; more than 3 is required, so a missing or truncated
        // list fails.
        const int count = list.ReadInteger(L"Uninstall", L"Count", 0);
        EXPECT_GT(count, 3);
        for (int i = 0; i < count; ++i) {
            const std::wstring name = list.ReadString(L"Uninstall", std::to_wstring(i));
            // Each listed name is relative to the folder.
            EXPECT_TRUE(kwz::FileExists(folder + name)) << Text(folder + name);
        }
        auto key = kwz::TRegistryKey::Open(HKEY_LOCAL_MACHINE, TInstallerApplicationRepository::KeyPath(L"YAVO"),
                                           KEY_READ | KEY_WOW64_64KEY);
        ASSERT_TRUE(key);
        std::wstring value;
        key.ReadString(L"InstallPath", value);
        // The registration must name the same folder, trailing backslash included, and the
        // uninstaller inside it.
        EXPECT_EQ(Text(value), Text(folder));
        key.ReadString(L"UninstallString", value);
        EXPECT_EQ(Text(value), Text(folder + L"Uninstall.exe"));
    }

    // A run with a window says why in the "Setup" box; a silent run shows
    // nothing and only fails.
    static void ExpectRefused(const Outcome& run, const std::string& message, const std::wstring& args) {
        EXPECT_EQ(run.exitCode, 1603) << Text(args);
        EXPECT_FALSE(Registered()) << Text(args);
        // A silent run is recognised by the switch in the argument text.
        if (args.find(L"/SILENT") != std::wstring::npos) {
            EXPECT_TRUE(run.boxes.empty()) << Text(args) << "\n" << e2e::BoxTexts(run);
            return;
        }
        ASSERT_EQ(run.boxes.size(), 1u) << Text(args) << "\n" << e2e::BoxTexts(run);
        EXPECT_EQ(Text(run.boxes[0].Caption), "Setup");
        // Compared flattened, since the box may break the line anywhere.
        EXPECT_EQ(Flat(run.boxes[0].Text), message) << Text(args);
    }
};

TEST_F(DestinationTest, EverySpellingInstallsIntoTheFolderItNames) {
    struct Case {
        std::wstring args;
        std::wstring folder;
        std::wstring notCreated;  // where the spelling used to lead files
    };
    // notCreated guards against wrong resolutions, e.g. forward slashes must not yield
    // "C:\AppsFwd" and ".." must be collapsed rather than creating "Sub".
    const Case cases[] = {
        {L"/AUTO=C:/Apps/Fwd /SILENT", L"C:\\Apps\\Fwd\\", L"C:\\AppsFwd"},
        {L"/AUTO=C:\\Apps\\Dots\\Sub\\.. /SILENT", L"C:\\Apps\\Dots\\", L"C:\\Apps\\Dots\\Sub"},
        {L"/AUTO=RelDir /SILENT", L"C:\\Apps\\RelDir\\", L""},
        // One argument quoted whole, as scripting hosts pass a value with a space.
        {L"\"/AUTO=C:\\Apps\\Quoted Whole\" /SILENT", L"C:\\Apps\\Quoted Whole\\", L""},
    };
    // "RelDir" resolves against this current folder, giving C:\Apps\RelDir\.
    testing_support::TCurrentFolder apps(L"C:\\Apps");
    for (const auto& c : cases) {
        Outcome run = RunSetup(c.args);
        EXPECT_EQ(run.exitCode, 0) << Text(c.args) << "\n" << e2e::BoxTexts(run);
        EXPECT_TRUE(run.boxes.empty()) << Text(c.args) << "\n" << e2e::BoxTexts(run);
        ExpectInstalledAt(c.folder);
        if (!c.notCreated.empty()) EXPECT_FALSE(kwz::DirectoryExists(c.notCreated)) << Text(c.args);
        // Cleaned between cases, so one case's registration cannot satisfy the next.
        Clean();
    }
}

TEST_F(DestinationTest, UnusableDestinationsAreRefusedBeforeAnythingIsWritten) {
    // The trailing backslash is removed so the argument names the folder as a person would type
    // it.
    const std::wstring windows = kwz::ExcludeTrailingBackslash(kwz::GetSpecialFolder(CSIDL_WINDOWS));
    const std::wstring documents = kwz::ExcludeTrailingBackslash(kwz::GetSpecialFolder(CSIDL_PERSONAL));
    const std::string rootOfDrive =
        "\"C:\\\" cannot be the program's folder: it is the root of a drive. Choose a folder of its own for the "
        "program, such as a new folder inside it.";
    // The expected text is built from the canonical path, so its spelling matches what the setup
    // prints whatever form the shell returns.
    auto special = [](const std::wstring& folder, const std::string& name) {
        return "\"" + Text(kwz::CanonicalFolderPath(folder).Path) + "\" cannot be the program's folder: it is the " +
               "special folder " + name + ". Choose a folder of its own for the program, such as a new folder " +
               "inside it.";
    };
    struct Case {
        std::wstring args;
        std::string message;
        std::wstring untouched;  // where the uninstaller used to land
    };
    const Case cases[] = {
        {L"/AUTO=C:\\", rootOfDrive, L"C:\\"},
        {L"/AUTO=C:", rootOfDrive, L"C:\\"},
        {L"/AUTO=" + windows, special(windows, "Windows"), windows + L"\\"},
        {L"/AUTO=\"" + documents + L"\"", special(documents, "Documents"), documents + L"\\"},
        {L"/AUTO=C:\\Apps\\CON",
         "\"C:\\Apps\\CON\" cannot be the program's folder: \"CON\" is the name of a device. Choose another folder.",
         L"C:\\Apps\\"},
        {L"/AUTO=C:\\Apps\\Stray:stream",
         "\"C:\\Apps\\Stray:stream\" cannot be the program's folder: the name \"Stray:stream\" contains the "
         "character \":\". Choose another folder.",
         L"C:\\Apps\\"},
    };
    for (const auto& c : cases) {
        // Each case runs with a window and silently; ExpectRefused checks the box only for the
        // first.
        for (const std::wstring args : {c.args, c.args + L" /SILENT"}) {
            Outcome run = RunSetup(args);
            ExpectRefused(run, c.message, args);
            // Nothing was written where the uninstaller used to land, and the stream case created
            // no folder.
            EXPECT_FALSE(kwz::FileExists(c.untouched + L"Uninstall.exe")) << Text(args);
            EXPECT_FALSE(kwz::FileExists(c.untouched + L"YAVO.exe")) << Text(args);
            EXPECT_FALSE(kwz::DirectoryExists(L"C:\\Apps\\Stray")) << Text(args);
        }
    }
}

TEST_F(DestinationTest, StrayTextOnTheCommandLineIsNamed) {
    auto message = [](const std::string& stray) {
        return "The command line holds text that belongs to no switch: \"" + stray +
               "\".A folder whose name holds spaces must be quoted, for example /AUTO=\"C:\\Program Files\\My "
               "Folder\".";
    };
    struct Case {
        std::wstring args;
        std::string stray;
    };
    // An unquoted space splits the value: "Files\YAVO" is left over as stray text; the third case
    // is a bare path with no switch at all.
    const Case cases[] = {
        {L"/AUTO=C:\\Program Files\\YAVO /SILENT", "Files\\YAVO"},
        {L"/AUTO=C:\\Program Files\\YAVO", "Files\\YAVO"},  // with a window
        {L"C:\\Apps\\Stray", "C:\\Apps\\Stray"},            // interactive
    };
    for (const auto& c : cases) {
        Outcome run = RunSetup(c.args);
        ExpectRefused(run, message(c.stray), c.args);
        // C:\Program, the part before the space, must not be created.
        EXPECT_FALSE(kwz::DirectoryExists(L"C:\\Program")) << Text(c.args);
    }
}

// An installed copy registered in a folder that cannot be a destination (in
// device form): the wizard still opens, for the person to choose a folder;
// /AUTO without a folder ends with a message that says why, silent or not.
TEST_F(DestinationTest, UnusableRegisteredFolder) {
    // The folder really exists, so the refusal is about its device form, not a missing folder.
    ASSERT_TRUE(CreateDirectoryW(L"C:\\Apps\\Registered", nullptr));
    {
        const auto key = kwz::TRegistryKey::Create(
            HKEY_LOCAL_MACHINE, TInstallerApplicationRepository::KeyPath(L"YAVO"), KEY_ALL_ACCESS | KEY_WOW64_64KEY);
        ASSERT_TRUE(key);
        // The "\\?\" prefix gives the device form of an otherwise usable folder.
        ASSERT_TRUE(key.WriteString(L"InstallPath", L"\\\\?\\C:\\Apps\\Registered"));
    }
    // /AUTO without a folder takes the registered one; the box quotes it with a trailing backslash
    // added.
    const Outcome shown = RunSetup(L"/AUTO");
    EXPECT_EQ(shown.exitCode, 1603);
    ASSERT_EQ(shown.boxes.size(), 1u) << e2e::BoxTexts(shown);
    EXPECT_EQ(Flat(shown.boxes[0].Text),
              "The folder where YAVO is installed cannot be used. \"\\\\?\\C:\\Apps\\Registered\\\" cannot be the "
              "program's folder: it is a device path. Choose another folder. Name the destination with "
              "/AUTO=\"folder\".");
    // Silent: the same failure code, and no box.
    const Outcome silent = RunSetup(L"/AUTO /SILENT");
    EXPECT_EQ(silent.exitCode, 1603);
    EXPECT_TRUE(silent.boxes.empty()) << e2e::BoxTexts(silent);

    // With no arguments the wizard still opens for a folder to be chosen; it is then left through
    // the close question.
    testing_support::TestProcess wizardRun(e2e::SetupExe(), L"");
    const HWND wizard = testing_support::WaitForWizard(wizardRun.Pid(), 30000);
    ASSERT_NE(wizard, nullptr) << "no wizard";
    PostMessageW(wizard, WM_CLOSE, 0, 0);
    const auto question = testing_support::WaitForMessageBox(wizardRun.Pid(), 30000);
    ASSERT_TRUE(question) << "closing the wizard asks nothing";
    EXPECT_TRUE(testing_support::PressButton(*question, IDOK));
    EXPECT_EQ(wizardRun.WaitExitCode(30000), 1602);
}

}  // namespace
