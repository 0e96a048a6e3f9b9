// Updates by the real executable: the backup archive (checked by other ZIP
// readers too), what an update keeps, the migration of version-3
// installations, old archives, NOBACKUP and a file in use.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <regex>

#include "core/application_repository.h"
#include "core/file_deletion.h"
#include "e2e_support.h"
#include "folder_link.h"
#include "lib/exceptions.h"
#include "lib/ini_file.h"
#include "lib/streams.h"
#include "lib/win/file_utils.h"
#include "lib/win/shell_folders.h"
#include "pending_renames.h"
#include "process_runner.h"
#include "test_files.h"
#include "zip_entries.h"

namespace {

using e2e::Outcome;
using e2e::HeldFile;
using e2e::RunSetup;
using testing_support::Names;
using testing_support::ReadAll;

void WriteAll(const std::wstring& path, const std::string& bytes) {
    for (size_t pos = path.find(L'\\', 3); pos != std::wstring::npos; pos = path.find(L'\\', pos + 1))
        CreateDirectoryW(path.substr(0, pos).c_str(), nullptr);
    kwz::TFileStream file(path, kwz::FileMode::Create);
    file.WriteBuffer(bytes.data(), bytes.size());
}

std::wstring UserName() {
    wchar_t name[256] = {};
    DWORD size = 256;
    GetUserNameW(name, &size);
    return name;
}

// Runs a shell command of the host (Wine starts Unix programs, but does not
// pass their exit code on); returns its exit code, -1 when it did not finish.
int RunHost(const std::string& command) {
    const std::string marker = std::string(YAVO_BUILD_DIR) + "/e2e-host-exit";
    const std::wstring markerPath = testing_support::WinePath(marker);
    DeleteFileW(markerPath.c_str());
    testing_support::TestProcess shell(L"/bin/sh", L"-c \"" + kwz::Utf8ToWide(command) + L"; echo $? > '" +
                                                       kwz::Utf8ToWide(marker) + L"'\"");
    shell.WaitExitCode(60000);
    for (int i = 0; i < 600 && ReadAll(markerPath) == "<missing>"; ++i) Sleep(100);
    const std::string code = ReadAll(markerPath);
    return code == "<missing>" ? -1 : std::atoi(code.c_str());
}

// Checks that the host's unzip, 7z and Python's zipfile accept the archive at
// the Unix path; pythonFails is a Python condition on z (the open archive)
// that is true when its content is wrong.
void ExpectReadersAccept(const std::string& path, const std::string& pythonFails) {
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(RunHost("unzip -tqq '" + path + "' >/dev/null 2>&1"), 0);
    EXPECT_EQ(RunHost("7z t '" + path + "' >/dev/null 2>&1"), 0);
    EXPECT_EQ(RunHost("/usr/bin/python3 -c \\\"import sys, zipfile; z = zipfile.ZipFile(sys.argv[1]); "
                      "sys.exit(1 if z.testzip() or " +
                      pythonFails + " else 0)\\\" '" + path + "'"),
              0);
}

// The Unix path of a file on a drive of the prefix.
std::string UnixPath(const std::wstring& path) {
    using UnixName = char*(CDECL*)(const wchar_t*);
    auto unixName = reinterpret_cast<UnixName>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (!unixName) return std::string();
    char* name = unixName(path.c_str());
    std::string result = name ? name : "";
    HeapFree(GetProcessHeap(), 0, name);
    return result;
}

class UpdateTest : public ::testing::Test {
protected:
    void SetUp() override { Clean(); }
    void TearDown() override {
        Clean();
        // A test that closed a handle it does not own may have closed this
        // process's key of the machine root: the tests after it would read
        // nothing there.
        EXPECT_TRUE(testing_support::TPendingRenames::KeyOpens()) << "HKEY_LOCAL_MACHINE no longer opens";
    }
    void Clean() {
        DeleteFolderTree(dest_);
        DeleteFolderTree(elsewhere_);
        DeleteFolderTree(AppData() + L"YAVO\\");
        DeleteFolderTree(AppData() + L"YAVO3\\");
        for (const wchar_t* key : {L"YAVO", L"YAVO3"}) TInstallerApplicationRepository::Unregister(key);
    }
    static std::wstring AppData() { return kwz::GetSpecialFolder(0x001a); }  // the roaming application data
    std::wstring Args(const std::wstring& more = L"/SILENT") const { return e2e::AutoArgs(dest_, more); }
    void Install(const std::wstring& more = L"/SILENT") {
        Outcome run = RunSetup(Args(more));
        ASSERT_EQ(run.exitCode, 0) << e2e::BoxTexts(run);
    }
    std::vector<std::wstring> Archives() const {
        std::vector<std::wstring> names = Names(dest_ + L"!Backup\\");
        std::sort(names.begin(), names.end());
        return names;
    }
    bool Exists(const std::wstring& relative) const { return kwz::FileExists(dest_ + relative); }
    std::wstring Sample(const std::wstring& relative) const {
        return e2e::SourceDir() + L"sample\\product\\" + relative;
    }

    std::wstring dest_ = L"C:\\Apps\\YAVO Update\\";
    std::wstring elsewhere_ = L"C:\\Apps\\YAVO Elsewhere\\";
};

// An update over an installation the program made: everything is archived
// under "Program/" and "Profiles/<user>/" (readable by unzip, 7-Zip and
// Python), the user's folders and the configuration's sections stay, the
// rest of the old files go and the new ones are in place.
TEST_F(UpdateTest, UpdateOverItsOwnInstallation) {
    Install();
    {
        kwz::TKWZIniFile config(dest_ + L"YAVO.ini", true);
        ASSERT_EQ(config.ReadInteger(L"System", L"Version", 0), 5109);
        config.WriteString(L"Player", L"Volume", L"7");
    }
    WriteAll(dest_ + L"Skins\\Mine.yskin", "mine");
    WriteAll(dest_ + L"Icons\\i.ico", "icon");
    WriteAll(dest_ + L"Other\\o.txt", "other");
    WriteAll(dest_ + L"UpdateInstaller.exe", "updater");
    WriteAll(dest_ + L"YAVO.exe", "old player");
    WriteAll(AppData() + L"YAVO\\YAVO.ini", "[Player]\r\nVolume=7\r\n");
    WriteAll(AppData() + L"YAVO\\Playlists\\Rock \u00E9t\u00E9.ypl", "list");
    // A known time: 2021-03-04 05:06:08 local time.
    {
        SYSTEMTIME local{2021, 3, 0, 4, 5, 6, 8, 0};
        FILETIME localTime{}, utc{};
        SystemTimeToFileTime(&local, &localTime);
        LocalFileTimeToFileTime(&localTime, &utc);
        HANDLE icon = CreateFileW((dest_ + L"Icons\\i.ico").c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING,
                                  0, nullptr);
        ASSERT_NE(icon, INVALID_HANDLE_VALUE);
        SetFileTime(icon, nullptr, nullptr, &utc);
        CloseHandle(icon);
    }

    Outcome run = RunSetup(Args(L"/UPDATE"));
    ASSERT_EQ(run.exitCode, 0) << e2e::BoxTexts(run);

    const std::vector<std::wstring> archives = Archives();
    ASSERT_EQ(archives.size(), 1u);
    const std::string name = kwz::WideToUtf8(archives[0]);
    EXPECT_TRUE(std::regex_match(name, std::regex(R"(z Before install 5\.10 \[\d{4}\.\d\d\.\d\d \d\d-\d\d-\d\d\]\.zip)")))
        << name;
    const std::wstring archive = dest_ + L"!Backup\\" + archives[0];
    const auto entries = testing_support::ZipEntries(ReadAll(archive));
    std::vector<std::string> names;
    for (const auto& e : entries) names.push_back(e.name);
    const std::string user = "Profiles/" + kwz::WideToUtf8(UserName()) + "/";
    for (const std::string& expected :
         {std::string("Program/YAVO.exe"), std::string("Program/YAVO.ini"), std::string("Program/Skins/Mine.yskin"),
          std::string("Program/Plugins/yavo_flac.dll"), std::string("Program/Uninstall.exe"), user + "YAVO.ini",
          user + "Playlists/Rock \xC3\xA9t\xC3\xA9.ypl"})
        EXPECT_NE(std::find(names.begin(), names.end(), expected), names.end()) << expected;
    for (const auto& e : entries) {
        EXPECT_EQ(e.name.find('\\'), std::string::npos) << e.name;
        EXPECT_TRUE(e.name.rfind("Program/", 0) == 0 || e.name.rfind(user, 0) == 0) << e.name;
        EXPECT_NE(e.name, "Program/UpdateInstaller.exe");
        if (e.name == "Program/Icons/i.ico")
            EXPECT_EQ(e.dosTime, uint32_t{(41u << 9 | 3u << 5 | 4u) << 16 | (5u << 11 | 6u << 5 | 4u)});
    }

    // Other readers accept the archive.
    ExpectReadersAccept(UnixPath(archive), "'Program/YAVO.exe' not in z.namelist()");

    EXPECT_EQ(ReadAll(dest_ + L"Skins\\Mine.yskin"), "mine");
    EXPECT_EQ(ReadAll(dest_ + L"Icons\\i.ico"), "icon");
    EXPECT_FALSE(Exists(L"Other\\o.txt"));
    EXPECT_FALSE(kwz::DirectoryExists(dest_ + L"Other"));
    EXPECT_FALSE(Exists(L"UpdateInstaller.exe"));
    EXPECT_NE(ReadAll(dest_ + L"YAVO.exe"), "old player");
    EXPECT_EQ(ReadAll(dest_ + L"Readme.txt"), ReadAll(Sample(L"Readme.txt")));
    EXPECT_EQ(ReadAll(AppData() + L"YAVO\\Playlists\\Rock \u00E9t\u00E9.ypl"), "list");
    kwz::TKWZIniFile config(dest_ + L"YAVO.ini");
    EXPECT_EQ(config.ReadString(L"Player", L"Volume"), L"7");
    EXPECT_EQ(config.ReadInteger(L"System", L"Version", 0), 5109);
}

// Updates of version-3 installations: per-user profiles move to the new
// folder and are renamed there, portable ones are renamed in place; the old
// configuration file becomes "YAVO.ini" with its sections; an old
// registration goes only when it names this folder.
TEST_F(UpdateTest, UpdatesOfVersion3Installations) {
    struct Case {
        const char* what;
        bool portable;
        bool registeredHere;  // "YAVO3" registered for this folder, else for another one
    };
    for (const Case c : {Case{"per-user, registered here", false, true}, Case{"per-user, registered elsewhere", false, false},
                         Case{"portable", true, true}}) {
        SCOPED_TRACE(c.what);
        Clean();
        WriteAll(dest_ + L"YAVO3.ini", std::string("[System]\r\nVersion=3600\r\nUserMode=") + (c.portable ? "0" : "1") +
                                           "\r\nSkin=Old\r\n[Integration]\r\nShortcutDesktop=0\r\n[Player]\r\nVolume=3\r\n");
        WriteAll(dest_ + L"YAVO.exe", "old player");
        WriteAll(dest_ + L"Plugins\\old.dll", "old plug-in");
        WriteAll(dest_ + L"Uninstall.exe", "old uninstaller");
        const std::wstring oldProfile = c.portable ? dest_ + L"Profile\\" : AppData() + L"YAVO3\\";
        const std::wstring newProfile = c.portable ? dest_ + L"Profile\\" : AppData() + L"YAVO\\";
        for (const wchar_t* file : {L"YAVO3.ini", L"YAVO3-cat.db", L"YAVO3ac.ini", L"YAVO3.bak", L"AlbumArtsForURLs.db"})
            WriteAll(oldProfile + file, kwz::WideToUtf8(file));
        WriteAll(elsewhere_ + L"Uninstall.exe", "another");
        TInstallerApplicationRepository::Register(L"YAVO3", (c.registeredHere ? dest_ : elsewhere_) + L"Uninstall.exe",
                                                  L"3.60", L"", L"");

        Outcome run = RunSetup(Args());
        ASSERT_EQ(run.exitCode, 0) << e2e::BoxTexts(run);

        EXPECT_FALSE(Exists(L"YAVO3.ini"));
        kwz::TKWZIniFile config(dest_ + L"YAVO.ini");
        EXPECT_EQ(config.ReadSectionText(L"System"), std::wstring(L"UserMode=") + (c.portable ? L"0" : L"1") +
                                                         L"\r\nDefaultLang=English.lng\r\nVersion=5109\r\n");
        EXPECT_EQ(config.ReadSectionText(L"Integration"), L"ShortcutDesktop=0\r\n");
        EXPECT_EQ(config.ReadSectionText(L"Player"), L"Volume=3\r\n");
        EXPECT_EQ(ReadAll(dest_ + L"Plugins\\old.dll"), "old plug-in");  // kept from 3600 on
        EXPECT_NE(ReadAll(dest_ + L"YAVO.exe"), "old player");

        EXPECT_EQ(ReadAll(newProfile + L"YAVO.ini"), "YAVO3.ini");
        EXPECT_EQ(ReadAll(newProfile + L"YAVO-cat.db"), "YAVO3-cat.db");
        EXPECT_EQ(ReadAll(newProfile + L"YAVOac.ini"), "YAVO3ac.ini");
        EXPECT_EQ(ReadAll(newProfile + L"AlbumArts.Custom.db"), "AlbumArtsForURLs.db");
        EXPECT_FALSE(kwz::FileExists(newProfile + L"YAVO3.bak"));
        // The old profile folder was archived; it was emptied unless another
        // version-3 copy, which still uses it, stays installed.
        if (!c.portable) EXPECT_EQ(kwz::DirectoryExists(oldProfile), !c.registeredHere);

        const auto archives = Archives();
        ASSERT_EQ(archives.size(), 1u);
        std::vector<std::string> names;
        for (const auto& e : testing_support::ZipEntries(ReadAll(dest_ + L"!Backup\\" + archives[0])))
            names.push_back(e.name);
        const std::string prefix = c.portable ? "" : "Program/";
        const std::string profile = c.portable ? "Profile/" : "Profiles/" + kwz::WideToUtf8(UserName()) + "/";
        for (const std::string& expected : {prefix + "YAVO3.ini", prefix + "Plugins/old.dll", profile + "YAVO3.ini",
                                            profile + "YAVO3.bak"})
            EXPECT_NE(std::find(names.begin(), names.end(), expected), names.end()) << expected;

        // A portable update removes no registration; per-user ones only this folder's.
        std::wstring path;
        EXPECT_EQ(TInstallerApplicationRepository::GetInstallPath(L"YAVO3", path), c.portable || !c.registeredHere);
        EXPECT_EQ(TInstallerApplicationRepository::GetInstallPath(L"YAVO", path), !c.portable);
    }
}

// Five earlier archives and the new one leave the three newest; NOBACKUP
// makes none (and the three stay).
TEST_F(UpdateTest, OldArchivesAndNoBackup) {
    Install();
    const std::string emptyArchive("PK\x05\x06" + std::string(18, '\0'));  // the end record alone
    for (int day = 1; day <= 5; ++day)
        WriteAll(dest_ + L"!Backup\\z Before install 5.00 [2020.01.0" + std::to_wstring(day) + L" 10-00-00].zip",
                 emptyArchive);
    Install();
    std::vector<std::wstring> archives = Archives();
    ASSERT_EQ(archives.size(), 3u);
    EXPECT_EQ(archives[0], L"z Before install 5.00 [2020.01.04 10-00-00].zip");
    EXPECT_EQ(archives[1], L"z Before install 5.00 [2020.01.05 10-00-00].zip");
    EXPECT_EQ(archives[2].rfind(L"z Before install 5.10 [", 0), 0u);

    WriteAll(dest_ + L"Other\\o.txt", "other");
    Install(L"/SILENT /NOBACKUP");
    EXPECT_EQ(Archives(), archives);
    EXPECT_EQ(ReadAll(dest_ + L"Other\\o.txt"), "other");
}

// Links that a user made where the run works lead to files that are not the
// installation's: an install, an update and an uninstallation by the real
// program neither archive, change nor delete anything behind them; a linked
// backup folder stops the update before anything is deleted.
TEST_F(UpdateTest, NothingBehindALinkIsTouched) {
    const std::wstring victim = L"C:\\Apps\\Victim\\";
    struct Case {
        const char* what;
        bool installed;
        std::wstring link;
        bool uninstall;
        long exitCode;
    };
    const Case cases[] = {
        {"old profile folder, fresh install", false, AppData() + L"YAVO3", false, 0},
        {"profile folder, update", true, AppData() + L"YAVO", false, 0},
        {"obsolete plug-in folder, update", true, dest_ + L"Plugins\\yavo_scrobbler", false, 0},
        {"backup folder, update", true, dest_ + L"!Backup", false, 1603},
        {"folder of recorded files, uninstallation", true, dest_ + L"Plugins", true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Clean();
        DeleteFolderTree(victim);
        const std::vector<std::wstring> theirs = {victim + L"important.doc", victim + L"Nested\\deep.txt",
                                                  victim + L"yavo_flac.dll"};
        for (const std::wstring& file : theirs) WriteAll(file, "theirs");
        for (int day = 1; day <= 4; ++day)
            WriteAll(victim + L"z Before install 5.00 [2020.01.0" + std::to_wstring(day) + L" 10-00-00].zip", "theirs");
        if (c.installed) Install();
        DeleteFolderTree(c.link + L"\\");
        const testing_support::TFolderLink link(c.link, kwz::ExcludeTrailingBackslash(victim));
        ASSERT_TRUE(link.Made());

        const Outcome run = c.uninstall ? Outcome{testing_support::RunAnsweringBoxes(
                                              dest_ + L"Uninstall.exe", L"/AUTO /SILENT",
                                              [](const testing_support::MessageBoxInfo&) { return IDOK; }, nullptr)}
                                        : RunSetup(Args());
        EXPECT_EQ(run.exitCode, c.exitCode) << e2e::BoxTexts(run);
        EXPECT_EQ(Names(victim).size(), 7u);  // three entries and four archives
        for (const std::wstring& file : theirs) EXPECT_EQ(ReadAll(file), "theirs") << kwz::WideToUtf8(file);
        if (c.exitCode != 0) EXPECT_TRUE(Exists(L"YAVO.exe"));
        if (c.uninstall || c.exitCode != 0) continue;
        for (const std::wstring& archive : Archives())
            for (const auto& entry : testing_support::ZipEntries(ReadAll(dest_ + L"!Backup\\" + archive)))
                for (const char* name : {"important.doc", "deep.txt", "z Before"})
                    EXPECT_EQ(entry.name.find(name), std::string::npos) << entry.name;
    }
    DeleteFolderTree(victim);
}

// A file that another program holds without sharing its deletion is deleted
// at the next restart; the update completes and asks for the restart.
TEST_F(UpdateTest, FileInUseIsDeletedAtRestart) {
    testing_support::TPendingRenames pending;
    Install();
    WriteAll(dest_ + L"Plugins\\yavo_scrobbler\\old.dll", "old");
    const size_t before = testing_support::TPendingRenames::Entries().size();
    {
        HeldFile held(dest_ + L"Plugins\\yavo_scrobbler\\old.dll", FILE_SHARE_READ);
        ASSERT_TRUE(held.Held());
        Outcome run = RunSetup(Args());
        EXPECT_EQ(run.exitCode, 3010) << e2e::BoxTexts(run);
        EXPECT_TRUE(run.boxes.empty()) << e2e::BoxTexts(run);
    }
    const std::vector<std::wstring> entries = testing_support::TPendingRenames::Entries();
    ASSERT_EQ(entries.size(), before + 2);
    EXPECT_EQ(kwz::WideToUtf8(kwz::UpperCase(entries[before])),
              kwz::WideToUtf8(kwz::UpperCase(L"\\??\\" + dest_ + L"Plugins\\yavo_scrobbler\\old.dll")));
    EXPECT_TRUE(entries[before + 1].empty());
    EXPECT_EQ(ReadAll(dest_ + L"Readme.txt"), ReadAll(Sample(L"Readme.txt")));
}

// Profile folders through runs that are not updates, a portable copy under
// Program Files, and a failed migration run again.
class ProfileTest : public UpdateTest {
protected:
    void SetUp() override {
        UpdateTest::SetUp();
        CleanMore();
    }
    void TearDown() override {
        UpdateTest::TearDown();
        CleanMore();
    }
    void CleanMore() {
        DeleteFolderTree(portable_);
        DeleteFolderTree(L"C:\\users\\old\\");
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, kListedAccount);
    }
    // A second account of the current user's name, listed with its profile
    // folder "C:\users\old\<name>\"; its application-data folder.
    std::wstring ListOldAccountOfTheSameName() {
        const std::wstring profile = L"C:\\users\\old\\" + UserName();
        WriteAll(profile + L"\\AppData\\Roaming\\desktop.ini", "");
        HKEY key = nullptr;
        EXPECT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kListedAccount, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        RegSetValueExW(key, L"ProfileImagePath", 0, REG_EXPAND_SZ, reinterpret_cast<const BYTE*>(profile.c_str()),
                       static_cast<DWORD>((profile.size() + 1) * sizeof(wchar_t)));
        RegCloseKey(key);
        return profile + L"\\AppData\\Roaming\\";
    }

    static constexpr const wchar_t* kListedAccount =
        L"Software\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList\\S-1-5-21-0-0-0-1999";
    std::wstring portable_ = kwz::GetSpecialFolder(kwz::CSIDL_ProgramFiles) + L"YAVO Portable Test\\";
};

// A fresh install beside a version-3 copy and an install over a copy that
// cannot be updated leave every user's profile folders as they are.
TEST_F(ProfileTest, RunsThatAreNotUpdatesLeaveProfiles) {
    struct Case {
        const char* what;
        const char* installedHere;  // "YAVO.ini" in the destination, or nullptr
    };
    const std::vector<std::pair<std::wstring, std::string>> profiles = {
        {AppData() + L"YAVO3\\YAVO3.ini", "version 3"}, {AppData() + L"YAVO\\Playlists\\mine.ypl", "playlist"}};
    for (const Case c : {Case{"fresh install beside a version-3 copy", nullptr},
                         Case{"over a copy it cannot update", "[System]\r\nVersion=5200\r\nUserMode=1\r\n"}}) {
        SCOPED_TRACE(c.what);
        Clean();
        WriteAll(elsewhere_ + L"YAVO3.ini", "[System]\r\nVersion=3600\r\nUserMode=1\r\n");
        WriteAll(elsewhere_ + L"Uninstall.exe", "old uninstaller");
        TInstallerApplicationRepository::Register(L"YAVO3", elsewhere_ + L"Uninstall.exe", L"3.60", L"", L"");
        for (const auto& [file, content] : profiles) WriteAll(file, content);
        if (c.installedHere) {
            WriteAll(dest_ + L"YAVO.ini", c.installedHere);
            WriteAll(dest_ + L"YAVO.exe", "newer player");
        }

        Install();
        for (const auto& [file, content] : profiles) EXPECT_EQ(ReadAll(file), content) << kwz::WideToUtf8(file);
        for (const std::wstring& archive : Archives())
            for (const auto& entry : testing_support::ZipEntries(ReadAll(dest_ + L"!Backup\\" + archive)))
                EXPECT_NE(entry.name.rfind("Profiles/", 0), 0u) << entry.name;
        EXPECT_EQ(Archives().size(), c.installedHere ? 1u : 0u);
        EXPECT_EQ(ReadAll(elsewhere_ + L"YAVO3.ini"), "[System]\r\nVersion=3600\r\nUserMode=1\r\n");
    }
}

// A portable copy under Program Files stays portable when it is updated:
// the player finds its settings where "UserMode" says, and the update
// registers nothing and makes no per-user profile.
TEST_F(ProfileTest, PortableCopyUnderProgramFilesStaysPortable) {
    DeleteFolderTree(portable_);
    WriteAll(portable_ + L"YAVO.ini", "[System]\r\nVersion=5000\r\nUserMode=0\r\n");
    WriteAll(portable_ + L"YAVO.exe", "old player");
    WriteAll(portable_ + L"Profile\\YAVO.ini", "[Player]\r\nVolume=7\r\n");
    const Outcome run = RunSetup(e2e::AutoArgs(portable_, L"/UPDATE"));
    ASSERT_EQ(run.exitCode, 0) << e2e::BoxTexts(run);
    kwz::TKWZIniFile config(portable_ + L"YAVO.ini");
    EXPECT_EQ(config.ReadString(L"System", L"UserMode"), L"0");
    EXPECT_EQ(config.ReadInteger(L"System", L"Version", 0), 5109);
    EXPECT_EQ(ReadAll(portable_ + L"Profile\\YAVO.ini"), "[Player]\r\nVolume=7\r\n");
    EXPECT_NE(ReadAll(portable_ + L"YAVO.exe"), "old player");
    EXPECT_FALSE(kwz::DirectoryExists(AppData() + L"YAVO"));
    std::wstring path;
    EXPECT_FALSE(TInstallerApplicationRepository::GetInstallPath(L"YAVO", path));
}

// A version-3 migration stopped by a file in the way of one user's new
// profile folder deletes nothing; with the obstacle gone the same command
// completes. The two accounts of one name keep apart in the archive.
TEST_F(ProfileTest, FailedMigrationCompletesWhenRunAgain) {
    const std::wstring oldAccount = ListOldAccountOfTheSameName();
    WriteAll(dest_ + L"YAVO3.ini", "[System]\r\nVersion=3600\r\nUserMode=1\r\n");
    WriteAll(dest_ + L"YAVO.exe", "old player");
    WriteAll(AppData() + L"YAVO3\\YAVO3.ini", "mine");
    WriteAll(oldAccount + L"YAVO3\\YAVO3.ini", "the old account's");
    WriteAll(oldAccount + L"YAVO", "in the way");

    Outcome run = RunSetup(Args(L"/UPDATE"));
    EXPECT_EQ(run.exitCode, 1603);
    ASSERT_EQ(run.boxes.size(), 1u) << e2e::BoxTexts(run);
    EXPECT_NE(run.boxes[0].Text.find(L"Cannot copy \"" + oldAccount + L"YAVO3\\\""), std::wstring::npos)
        << e2e::BoxTexts(run);
    EXPECT_EQ(ReadAll(dest_ + L"YAVO.exe"), "old player");
    EXPECT_EQ(ReadAll(AppData() + L"YAVO3\\YAVO3.ini"), "mine");
    EXPECT_EQ(ReadAll(oldAccount + L"YAVO3\\YAVO3.ini"), "the old account's");

    ASSERT_TRUE(DeleteFileW((oldAccount + L"YAVO").c_str()));
    Sleep(1100);  // a name of its own for the second archive
    run = RunSetup(Args(L"/UPDATE"));
    ASSERT_EQ(run.exitCode, 0) << e2e::BoxTexts(run);
    EXPECT_EQ(ReadAll(AppData() + L"YAVO\\YAVO.ini"), "mine");
    EXPECT_EQ(ReadAll(oldAccount + L"YAVO\\YAVO.ini"), "the old account's");
    EXPECT_FALSE(kwz::FileExists(AppData() + L"YAVO\\YAVO3.ini"));
    EXPECT_FALSE(kwz::DirectoryExists(AppData() + L"YAVO3"));
    EXPECT_FALSE(kwz::DirectoryExists(oldAccount + L"YAVO3"));
    EXPECT_NE(ReadAll(dest_ + L"YAVO.exe"), "old player");

    const std::vector<std::wstring> archives = Archives();
    ASSERT_EQ(archives.size(), 2u);
    std::vector<std::string> names;
    for (const auto& e : testing_support::ZipEntries(ReadAll(dest_ + L"!Backup\\" + archives[1])))
        names.push_back(e.name);
    const std::string user = kwz::WideToUtf8(UserName());
    for (const std::string& expected : {"Profiles/" + user + "/YAVO3.ini", "Profiles/" + user + "~2/YAVO3.ini"})
        EXPECT_NE(std::find(names.begin(), names.end(), expected), names.end()) << expected;
}

// Updating a version-3 copy while a version-5 copy's profile already lies
// in the new folder: the version-5 profile is used as it is (its playlist
// survives), the version-3 profile stays where it is, and the same command
// run again completes too.
TEST_F(ProfileTest, MigrationLeavesAnotherCopysProfile) {
    WriteAll(dest_ + L"YAVO3.ini", "[System]\r\nVersion=3600\r\nUserMode=1\r\n");
    WriteAll(dest_ + L"Uninstall.exe", "old uninstaller");
    TInstallerApplicationRepository::Register(L"YAVO3", dest_ + L"Uninstall.exe", L"3.60", L"", L"");
    WriteAll(elsewhere_ + L"YAVO.ini", "[System]\r\nVersion=5000\r\nUserMode=1\r\n");
    WriteAll(elsewhere_ + L"Uninstall.exe", "other uninstaller");
    TInstallerApplicationRepository::Register(L"YAVO", elsewhere_ + L"Uninstall.exe", L"5.00", L"", L"");
    const std::vector<std::pair<std::wstring, std::string>> profiles = {
        {L"YAVO3\\YAVO3.ini", "[Player]\r\nVolume=3\r\n"}, {L"YAVO3\\YAVO3-cat.db", "v3cat"},
        {L"YAVO3\\Playlists\\p.ypl", "v3playlist"},        {L"YAVO\\YAVO.ini", "[Player]\r\nVolume=5\r\n"},
        {L"YAVO\\YAVO-cat.db", "v5cat"},                   {L"YAVO\\Playlists\\p.ypl", "v5playlist"}};
    for (const auto& [file, content] : profiles) WriteAll(AppData() + file, content);

    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        const Outcome outcome = RunSetup(Args(L"/UPDATE"));
        ASSERT_EQ(outcome.exitCode, 0) << e2e::BoxTexts(outcome);
        for (const auto& [file, content] : profiles)
            EXPECT_EQ(ReadAll(AppData() + file), content) << kwz::WideToUtf8(file);
        EXPECT_EQ(Names(AppData() + L"YAVO\\").size(), 3u);  // no file of version 3 added
        EXPECT_EQ(kwz::TKWZIniFile(dest_ + L"YAVO.ini").ReadInteger(L"System", L"Version", 0), 5109);
        EXPECT_FALSE(Exists(L"YAVO3.ini"));
        EXPECT_EQ(ReadAll(elsewhere_ + L"YAVO.ini"), "[System]\r\nVersion=5000\r\nUserMode=1\r\n");
        Sleep(1100);  // a name of its own for the next archive
    }
}

}  // namespace

// An installation with 70,000 small files (more than the classic ZIP records
// count) is backed up whole: the archive gets the Zip64 records and passes
// unzip, 7-Zip and Python. The files lie in a skin's folder, which an update
// keeps: Wine takes over 10 ms to delete a file, so deleting 70,000 would
// take the test a quarter of an hour. A suite of its own for its own
// time-out.
class LargeUpdateTest : public UpdateTest {};

TEST_F(LargeUpdateTest, SeventyThousandFilesAreBackedUp) {
    Install();
    CreateDirectoryW((dest_ + L"Skins").c_str(), nullptr);
    ASSERT_TRUE(CreateDirectoryW((dest_ + L"Skins\\Many").c_str(), nullptr));
    // Made on the host side, 70 folders of 1,000 files that each hold their
    // own number, and removed there too: creating or deleting them one by one
    // through Wine would take many minutes.
    const std::string many = UnixPath(dest_ + L"Skins\\Many");
    ASSERT_FALSE(many.empty());
    struct RemovedOnTheHost {
        std::string folder;
        ~RemovedOnTheHost() { RunHost("rm -rf '" + folder + "'"); }
    } removed{many};
    ASSERT_EQ(RunHost("cd '" + many + "' && seq 0 69999 | split -l 1000 -a 2 -d - p && for p in p??; do mkdir d$p && "
                      "(cd d$p && split -l 1 -a 5 -d ../$p f) && rm $p; done"),
              0);
    ASSERT_TRUE(Exists(L"Skins\\Many\\dp69\\f00999"));

    // Wine spends a few milliseconds on each file archived.
    Outcome run = RunSetup(Args(L"/UPDATE /SILENT"), IDOK, 420000);
    ASSERT_EQ(run.exitCode, 0) << e2e::BoxTexts(run);

    const std::vector<std::wstring> archives = Archives();
    ASSERT_EQ(archives.size(), 1u);
    const std::wstring archive = dest_ + L"!Backup\\" + archives[0];
    const auto entries = testing_support::ZipEntries(ReadAll(archive));
    size_t many_entries = 0;
    for (const auto& e : entries) many_entries += e.name.rfind("Program/Skins/Many/dp", 0) == 0;
    EXPECT_EQ(many_entries, 70000u);
    EXPECT_GT(entries.size(), 70000u);

    ExpectReadersAccept(UnixPath(archive), "z.read('Program/Skins/Many/dp69/f00999') != b'69999\\\\n'");
    EXPECT_TRUE(Exists(L"Skins\\Many\\dp69\\f00999"));
}
