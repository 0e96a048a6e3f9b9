// Uninstalling with the installed "Uninstall.exe": what is deleted by the
// choices, what stays, the exit code, and folders that are refused.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <set>

#include "core/application_repository.h"
#include "core/file_deletion.h"
#include "core/package/package_builder.h"
#include "core/package/package_reader.h"
#include "e2e_support.h"
#include "wizard_driver.h"
#include "lib/ini_file.h"
#include "lib/strings.h"
#include "lib/win/file_utils.h"
#include "lib/win/named_mutex.h"
#include "lib/win/registry.h"
#include "lib/win/shell_folders.h"
#include "mapped_image.h"
#include "pending_renames.h"
#include "test_files.h"

using testing_support::TPendingRenames;

namespace {

std::string Text(const std::wstring& s) { return kwz::WideToUtf8(s); }

// Every file below folder (trailing backslash), relative to it, upper case.
void ListFiles(const std::wstring& folder, const std::wstring& prefix, std::set<std::wstring>& files) {
    WIN32_FIND_DATAW data{};
    HANDLE find = FindFirstFileW((folder + prefix + L"*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        const std::wstring name = data.cFileName;
        if (name == L"." || name == L"..") continue;
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            ListFiles(folder, prefix + name + L"\\", files);
        else
            files.insert(kwz::UpperCase(prefix + name));
    } while (FindNextFileW(find, &data));
    FindClose(find);
}

std::set<std::wstring> Files(const std::wstring& folder) {
    std::set<std::wstring> files;
    ListFiles(folder, L"", files);
    return files;
}

void MakeFile(const std::wstring& path) {
    const std::wstring folder = kwz::ExtractFilePath(path);
    for (size_t at = folder.find(L'\\', 3); at != std::wstring::npos; at = folder.find(L'\\', at + 1))
        CreateDirectoryW(folder.substr(0, at).c_str(), nullptr);
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
}

class UninstallTest : public ::testing::Test {
protected:
    void SetUp() override { DeleteFolderTree(dest_); }
    void TearDown() override { DeleteFolderTree(dest_); }

    void Install() {
        DeleteFolderTree(dest_);
        const e2e::Outcome install = e2e::RunSetup(L"/AUTO=\"" + dest_ + L"\" /SILENT");
        ASSERT_EQ(install.exitCode, 0) << e2e::BoxTexts(install);
        ASSERT_TRUE(kwz::FileExists(dest_ + L"Uninstall.exe"));
    }
    // The files that "Uninstall.ini" of the data package records, upper case.
    std::set<std::wstring> Recorded() const {
        TSetupPackageReader package(dest_ + L"Uninstall.dat");
        std::unique_ptr<kwz::TMemoryStream> stream;
        EXPECT_TRUE(package.Extract(L"Uninstall.ini", stream));
        kwz::TKWZIniFile ini;
        ini.LoadFromStream(*stream);
        std::set<std::wstring> recorded;
        for (int i = 0; i < ini.ReadInteger(L"Uninstall", L"Count", 0); ++i)
            recorded.insert(kwz::UpperCase(ini.ReadString(L"Uninstall", std::to_wstring(i))));
        return recorded;
    }
    // Runs an uninstaller, pressing OK in every box and taking its wizard
    // through to Finish. Both come from its copy in the temporary folder,
    // another process: any process's count.
    static e2e::Outcome Uninstall(const std::wstring& exe, const std::wstring& args) {
        e2e::Outcome outcome;
        testing_support::TestProcess program(exe, args);
        const DWORD start = GetTickCount();
        while (!program.HasEnded(outcome.exitCode)) {
            if (GetTickCount() - start > 120000) {
                outcome.exitCode = program.WaitExitCode(0);
                break;
            }
            if (auto box = testing_support::WaitForMessageBox(0, 100)) {
                outcome.boxes.push_back(*box);
                testing_support::PressButton(*box, IDOK);
                for (int i = 0; i < 50 && IsWindow(box->Window); ++i) Sleep(100);
            } else if (HWND wizard = testing_support::WaitForWizard(0, 0)) {
                if (auto errors = testing_support::StepWizard(wizard)) outcome.boxes.push_back(*errors);
                Sleep(300);
            }
        }
        e2e::WaitForRunsToEnd();
        return outcome;
    }

    std::wstring dest_ = L"C:\\Apps\\YAVO Uninstall\\";
};

// What is left after an uninstallation: everything that was not recorded,
// but "!Backup\" when the backups are removed; the emptied folder goes
// without a restart (the hand-over removes the uninstaller's own files).
TEST_F(UninstallTest, DeletesTheRecordedFilesByTheChoices) {
    TPendingRenames keep;
    struct Case {
        const char* what;
        std::wstring args;
        std::vector<std::wstring> added;  // files the user or a backup put there
        bool backupsRemoved;
    };
    const std::vector<Case> cases = {
        {"through the wizard", L"", {L"!Backup\\z Before install 5.10.zip", L"Skins\\Mine\\mine.skn"}, false},
        {"automatic", L"/AUTO /SILENT", {L"!Backup\\z Before install 5.10.zip", L"Skins\\Mine\\mine.skn"}, true},
        {"automatic, only recorded files", L"/AUTO /SILENT", {}, true},
    };
    for (const auto& c : cases) {
        Install();
        for (const auto& file : c.added) MakeFile(dest_ + file);
        const std::set<std::wstring> recorded = Recorded();
        std::set<std::wstring> expected;
        for (const auto& file : Files(dest_))
            if (!recorded.count(file) && !(c.backupsRemoved && kwz::StartsText(L"!BACKUP\\", file)))
                expected.insert(file);
        ASSERT_TRUE(recorded.count(L"UNINSTALL.EXE") && recorded.count(L"YAVO.EXE")) << c.what;

        const size_t pending = TPendingRenames::Entries().size();
        const e2e::Outcome done = Uninstall(dest_ + L"Uninstall.exe", c.args);
        EXPECT_EQ(done.exitCode, 0) << c.what << "\n" << e2e::BoxTexts(done);
        std::vector<std::string> left, want;
        for (const auto& file : Files(dest_)) left.push_back(Text(file));
        for (const auto& file : expected) want.push_back(Text(file));
        EXPECT_EQ(left, want) << c.what;
        EXPECT_EQ(kwz::DirectoryExists(dest_), !expected.empty()) << c.what;
        // Only the temporary copies (uninstaller, data package, their
        // folder) wait for a restart.
        EXPECT_EQ(TPendingRenames::Entries().size(), pending + 6) << c.what;
    }
}

// Temporary files that a killed run left in the installation go with the
// next update (without a backup too) and with the uninstallation, which then
// leaves only what it never recorded.
TEST_F(UninstallTest, LeftoversOfInterruptedWritesGoWithTheNextRun) {
    TPendingRenames keep;
    Install();
    const std::vector<std::wstring> leftovers = {L"~yp1A2B.tmp", L"Plugins\\~ypC.tmp"};
    for (const auto& file : leftovers) MakeFile(dest_ + file);
    const e2e::Outcome update = e2e::RunSetup(L"/AUTO=\"" + dest_ + L"\" /SILENT /NOBACKUP");
    ASSERT_EQ(update.exitCode, 0) << e2e::BoxTexts(update);
    for (const auto& file : leftovers) EXPECT_FALSE(kwz::FileExists(dest_ + file)) << Text(file);

    for (const auto& file : leftovers) MakeFile(dest_ + file);
    const e2e::Outcome done = Uninstall(dest_ + L"Uninstall.exe", L"/AUTO /SILENT");
    EXPECT_EQ(done.exitCode, 0) << e2e::BoxTexts(done);
    EXPECT_EQ(Files(dest_), std::set<std::wstring>{L"YAVO.INI"});
}

// A recorded file that a program holds is deleted at the next restart, and
// the run says a restart is needed.
TEST_F(UninstallTest, FileInUseEndsWithRestartRequired) {
    TPendingRenames keep;
    Install();
    std::wstring moved;
    {
        testing_support::TMappedImage player(dest_ + L"YAVO.exe");
        ASSERT_TRUE(player.IsMapped());
        const e2e::Outcome done = Uninstall(dest_ + L"Uninstall.exe", L"/AUTO /SILENT");
        EXPECT_EQ(done.exitCode, 3010) << e2e::BoxTexts(done);
        EXPECT_FALSE(kwz::FileExists(dest_ + L"YAVO.exe"));
    }
    // Only the product's configuration file, which was never recorded, stays.
    EXPECT_EQ(testing_support::Names(dest_), std::vector<std::wstring>{L"YAVO.ini"});
}

// A recorded file that another program holds open, sharing it for reading
// only, can be neither deleted nor moved: it is scheduled for deletion where
// it stands, and the run ends with 3010. So also for the data package, which
// the hand-over's clean-up deletes after the run: the first process, which
// whoever started the uninstaller waits for, reports 3010 too.
TEST_F(UninstallTest, FileHeldOpenIsDeletedWhereItStandsAtTheRestart) {
    for (const wchar_t* name : {L"Readme.txt", L"Uninstall.dat"}) {
        SCOPED_TRACE(Text(name));
        TPendingRenames keep;
        Install();
        ASSERT_TRUE(Recorded().count(kwz::UpperCase(name)));
        const std::wstring path = dest_ + name;
        const size_t before = TPendingRenames::Entries().size();
        {
            HANDLE held = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
            ASSERT_NE(held, INVALID_HANDLE_VALUE);
            const e2e::Outcome done = Uninstall(dest_ + L"Uninstall.exe", L"/AUTO /SILENT");
            CloseHandle(held);
            EXPECT_EQ(done.exitCode, 3010) << e2e::BoxTexts(done);
        }
        std::vector<std::wstring> scheduled;
        const std::vector<std::wstring> entries = TPendingRenames::Entries();
        for (size_t i = before; i + 1 < entries.size(); i += 2)
            if (entries[i + 1].empty()) scheduled.push_back(kwz::UpperCase(entries[i]));
        EXPECT_TRUE(std::count(scheduled.begin(), scheduled.end(), kwz::UpperCase(L"\\??\\" + path)) == 1);
        // The folder still holds the configuration file: it is not scheduled.
        EXPECT_TRUE(std::count(scheduled.begin(), scheduled.end(),
                               kwz::UpperCase(L"\\??\\" + kwz::ExcludeTrailingBackslash(dest_))) == 0);
        EXPECT_EQ(Files(dest_), (std::set<std::wstring>{kwz::UpperCase(name), L"YAVO.INI"}));
    }
}

// An uninstaller copied into a folder that is not the product's own (a drive
// root, the user's documents) refuses: nothing there is deleted and the run
// fails, silent or not.
TEST_F(UninstallTest, RefusesAFolderThatIsNotTheProductsOwn) {
    TPendingRenames keep;
    Install();
    const std::wstring documents = kwz::GetSpecialFolder(0x0005);
    ASSERT_FALSE(documents.empty());
    for (const std::wstring& folder : {std::wstring(L"C:\\"), documents}) {
        const std::wstring exe = folder + L"Uninstall.exe";
        const std::wstring marker = folder + L"yavo-marker.txt";
        ASSERT_TRUE(CopyFileW((dest_ + L"Uninstall.exe").c_str(), exe.c_str(), FALSE));
        ASSERT_TRUE(CopyFileW((dest_ + L"Uninstall.dat").c_str(), (folder + L"Uninstall.dat").c_str(), FALSE));
        MakeFile(marker);

        const e2e::Outcome silent = Uninstall(exe, L"/AUTO /SILENT");
        EXPECT_EQ(silent.exitCode, 1603) << Text(folder);
        EXPECT_TRUE(silent.boxes.empty()) << e2e::BoxTexts(silent);
        const e2e::Outcome shown = Uninstall(exe, L"/AUTO");
        EXPECT_EQ(shown.exitCode, 1603) << Text(folder);
        ASSERT_EQ(shown.boxes.size(), 1u) << e2e::BoxTexts(shown);
        EXPECT_EQ(Text(shown.boxes[0].Text).rfind("Cannot uninstall from \"" + Text(folder) + "\": it is ", 0), 0u)
            << e2e::BoxTexts(shown);
        EXPECT_NE(Text(shown.boxes[0].Text).find("Nothing was removed."), std::string::npos);

        for (const std::wstring& file : {marker, exe, folder + L"Uninstall.dat"}) {
            EXPECT_TRUE(kwz::FileExists(file)) << Text(file);
            DeleteFileW(file.c_str());
        }
    }
    EXPECT_TRUE(kwz::FileExists(dest_ + L"YAVO.exe"));
}

// A data package whose list cannot be what the installation wrote (random
// bytes, UTF-16 without its mark, a count far beyond its records) is refused
// as damaged before anything happens: the registration, the uninstaller and
// every product file stay, and the run fails, with a box or without.
TEST_F(UninstallTest, UnreadableListIsRefusedBeforeAnythingIsRemoved) {
    TPendingRenames keep;
    Install();
    const std::set<std::wstring> before = Files(dest_);
    std::string random(2048, '\0');
    uint32_t state = 7;
    for (char& c : random) {
        state = state * 1103515245u + 12345u;
        c = static_cast<char>(state >> 16);
    }
    const std::wstring list = L"[Uninstall]\r\n0=YAVO.exe\r\nCount=2147483647\r\n";
    std::string hugeCount = "\xFF\xFE", noMark;
    for (wchar_t c : list) {
        hugeCount += {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
        noMark += {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
    }
    const struct {
        const char* name;
        std::string ini;
    } cases[] = {{"random bytes", random}, {"UTF-16 without mark", noMark}, {"count beyond the records", hugeCount}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TSetupPackageBuilder builder(SetupPackageSeed());
        kwz::TMemoryStream ini(std::vector<uint8_t>(c.ini.begin(), c.ini.end()));
        builder.Add(ini, L"Uninstall.ini");
        builder.Commit(dest_ + L"Uninstall.dat", 4);

        const e2e::Outcome silent = Uninstall(dest_ + L"Uninstall.exe", L"/AUTO /SILENT");
        EXPECT_EQ(silent.exitCode, 1603);
        EXPECT_TRUE(silent.boxes.empty()) << e2e::BoxTexts(silent);
        const e2e::Outcome shown = Uninstall(dest_ + L"Uninstall.exe", L"/AUTO");
        EXPECT_EQ(shown.exitCode, 1603);
        ASSERT_EQ(shown.boxes.size(), 1u) << e2e::BoxTexts(shown);
        EXPECT_EQ(Text(shown.boxes[0].Text), "Package was corrupted");

        EXPECT_EQ(Files(dest_), before);
        EXPECT_TRUE(bool(kwz::TRegistryKey::Open(
            HKEY_LOCAL_MACHINE, TInstallerApplicationRepository::KeyPath(L"YAVO"), KEY_READ | KEY_WOW64_64KEY)));
    }
}

}  // namespace
