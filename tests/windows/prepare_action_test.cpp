// The prepare action: profiles, the backup archive, what an update keeps,
// old archives, obsolete files, progress, the summary, and the refusal to
// delete from a folder that is no program's own.
#include "product/prepare_action.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/application_repository.h"
#include "core/installer_errors.h"
#include "core/summary_builder.h"
#include "lib/replacing_file_stream.h"
#include "lib/win/os_error.h"
#include "lib/zip_writer.h"
#include "folder_link.h"
#include "lifecycle_fixture.h"
#include "scoped_override.h"
#include "test_files.h"
#include "zip_entries.h"

namespace {

using lifecycle_test::LifecycleTest;
using testing_support::Names;
using testing_support::ReadAll;

class PrepareTest : public LifecycleTest {
protected:
    void SetUp() override {
        LifecycleTest::SetUp();
        accountsSource_.Set([this] {
            auto list = std::make_unique<kwz::TKWZUserAccountInfoList>();
            for (const auto& account : accounts_) list->Add(account);
            return list;
        });
        for (const wchar_t* key : {L"YAVO", L"YAVO3"}) TInstallerApplicationRepository::Unregister(key);
    }

    // An account whose application-data folder lies in the scratch folder,
    // in "Users\<folder>\" (by default the account's name).
    void Account(const std::wstring& name, const std::wstring& folder = L"") {
        const std::wstring profile = scratch_.Path() + L"Users\\" + (folder.empty() ? name : folder) + L"\\";
        accounts_.push_back({name, profile + L"AppData\\", profile});
    }
    // The names of the entries of every archive in "!Backup\".
    std::vector<std::string> AllEntryNames() const {
        std::vector<std::string> names;
        for (const std::wstring& archive : Names(dest_ + L"!Backup\\"))
            for (const auto& e : testing_support::ZipEntries(ReadAll(dest_ + L"!Backup\\" + archive)))
                names.push_back(e.name);
        return names;
    }

    // The entries of the one archive in "!Backup\"; its name checked.
    std::vector<testing_support::ZipEntry> Archive() {
        const std::vector<std::wstring> names = Names(dest_ + L"!Backup\\");
        if (names.size() != 1) {
            ADD_FAILURE() << names.size() << " archives";
            return {};
        }
        const std::string name = kwz::WideToUtf8(names[0]);
        EXPECT_EQ(name.rfind("z Before install 5.10 [", 0), 0u) << name;
        EXPECT_EQ(name.size(), std::string("z Before install 5.10 [2024.05.17 13-05-09].zip").size()) << name;
        return testing_support::ZipEntries(ReadAll(dest_ + L"!Backup\\" + names[0]));
    }

    std::vector<kwz::TKWZUserAccountInfo> accounts_;
    testing_support::TScopedOverride<decltype(TInstallerActionPrepare::AccountsSource)> accountsSource_{
        TInstallerActionPrepare::AccountsSource};
};

// An archive that holds nothing: the end record alone.
const std::string kEmptyZip("PK\x05\x06" + std::string(18, '\0'));

std::vector<std::string> EntryNames(const std::vector<testing_support::ZipEntry>& entries) {
    std::vector<std::string> names;
    for (const auto& e : entries) names.push_back(e.name);
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(PrepareTest, ArchiveEntryNames) {
    SYSTEMTIME time{};
    time.wYear = 2024, time.wMonth = 5, time.wDay = 7, time.wHour = 13, time.wMinute = 5, time.wSecond = 9;
    EXPECT_EQ(TInstallerActionPrepare::BackupArchiveName(L"5.10", time), L"z Before install 5.10 [2024.05.07 13-05-09].zip");
}

// Profiles come from the accounts that have one; the archive holds the
// installation and the profiles under their prefixes, with "/" between
// folders, UTF-8 names and Deflate, but no caches and no updater.
TEST_F(PrepareTest, ProfilesAndTheArchive) {
    struct Case {
        bool portable;
        std::vector<std::string> entries;
        std::vector<std::wstring> profiles;  // name, new path = old path
    };
    const Case cases[] = {
        {false,
         {"Profiles/alice/Playlists/Rock \xC3\xA9t\xC3\xA9.ypl", "Profiles/alice/YAVO.ini", "Program/Plugins/mine.dll",
          "Program/YAVO.exe", "Program/YAVO.ini"},
         {L"alice", scratch_.Path() + L"Users\\alice\\AppData\\YAVO\\"}},
        {true,
         {"Plugins/mine.dll", "Profile/Playlists/Rock \xC3\xA9t\xC3\xA9.ypl", "Profile/YAVO.ini", "YAVO.exe",
          "YAVO.ini"},
         {L"SingleUser", dest_ + L"Profile\\"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.portable);
        DeleteFolderTree(dest_);
        DeleteFolderTree(scratch_.Path() + L"Users\\");
        accounts_.clear();
        Account(L"alice");
        Account(L"bob");  // no profile folder: neither archived nor migrated
        const std::wstring profile = c.portable ? L"Dest\\Profile\\" : L"Users\\alice\\AppData\\YAVO\\";
        scratch_.File(profile + L"YAVO.ini", std::string(2000, '\n').replace(0, 9, "[Player]\r"));
        scratch_.File(profile + L"Playlists\\Rock \u00E9t\u00E9.ypl");
        scratch_.File(profile + L"AlbumArtsCache.db");
        for (const wchar_t* file : {L"YAVO.exe", L"Plugins\\mine.dll", L"UpdateInstaller.exe", L"AlbumArts.db"})
            scratch_.File(std::wstring(L"Dest\\") + file);
        Installed(5000, c.portable);
        Start(L"/UPDATE");

        TInstallerActionPrepare action;
        action.Execute();
        ASSERT_EQ(action.Profiles().Count(), 1u);
        EXPECT_EQ(action.Profiles().Items(0).Name, c.profiles[0]);
        EXPECT_EQ(action.Profiles().Items(0).NewPath, c.profiles[1]);
        EXPECT_EQ(action.Profiles().Items(0).OldPath, c.profiles[1]);
        EXPECT_EQ(action.UpdateTasks().size(), 1u);  // the profile's migration

        const auto entries = Archive();
        EXPECT_EQ(EntryNames(entries), c.entries);
        // Deflate where it shrinks the file, stored where it cannot (a byte).
        for (const auto& e : entries) {
            const bool profileIni = e.name.size() > 9 && e.name.substr(e.name.size() - 9) == "/YAVO.ini" &&
                                    e.name.find("Profile") == 0;
            if (profileIni) EXPECT_EQ(e.method, 8) << e.name;
            if (e.size == 1) EXPECT_EQ(e.method, 0) << e.name;
            EXPECT_TRUE(e.method == 0 || e.method == 8) << e.name;
            EXPECT_TRUE(e.flags & 0x800) << e.name;
        }
        // Deleted, though not archived; the profile and the configuration stay.
        EXPECT_FALSE(Exists(L"UpdateInstaller.exe"));
        EXPECT_FALSE(Exists(L"YAVO.exe"));
        EXPECT_TRUE(Exists(L"YAVO.ini"));
        EXPECT_TRUE(kwz::FileExists(scratch_.Path() + profile + L"YAVO.ini"));
    }
}

// Only an update of the installation that uses them archives and deletes
// profile folders: a fresh install beside another copy, an install over a
// copy that cannot be updated and an update unticked in the wizard leave
// the per-user folders of both generations and the installation's own
// "Profile\" where they are, outside the archive.
TEST_F(PrepareTest, OnlyAnUpdateTouchesProfiles) {
    struct Case {
        const char* what;
        int installed;  // 0: nothing installed
        bool portable;  // the installed copy's mode
        const wchar_t* args;
        bool untickUpdate;
    };
    const Case cases[] = {
        {"fresh install", 0, false, L"", false},
        {"fresh portable install", 0, false, L"/PORTABLE", false},
        {"over a copy it cannot update", 5200, false, L"", false},
        {"over a portable copy it cannot update", 5200, true, L"/PORTABLE", false},
        {"update unticked", 5000, false, L"", true},
    };
    const std::vector<std::pair<std::wstring, std::string>> profileFiles = {
        {L"Users\\alice\\AppData\\YAVO3\\YAVO3.ini", "version 3"},
        {L"Users\\alice\\AppData\\YAVO\\Playlists\\mine.ypl", "playlist"},
        {L"Dest\\Profile\\YAVO.ini", "portable"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DeleteFolderTree(dest_);
        DeleteFolderTree(scratch_.Path() + L"Users\\");
        accounts_.clear();
        Account(L"alice");
        for (const auto& [file, content] : profileFiles) scratch_.File(file, content);
        scratch_.File(L"Dest\\YAVO.exe");
        if (c.installed > 0) Installed(c.installed, c.portable);
        TInstaller& installer = Start(c.args);
        if (c.untickUpdate) installer.SetFlag(ifUpdate, false);
        ASSERT_FALSE(installer.HasFlag(ifUpdate));

        TInstallerActionPrepare action;
        action.Execute();
        EXPECT_EQ(action.Profiles().Count(), 0u);
        for (const auto& [file, content] : profileFiles)
            EXPECT_EQ(ReadAll(scratch_.Path() + file), content) << kwz::WideToUtf8(file);
        const std::vector<std::string> entries = AllEntryNames();
        EXPECT_FALSE(entries.empty());  // the installation folder was archived
        for (const std::string& entry : entries) EXPECT_EQ(entry.find("Profile"), std::string::npos) << entry;
        EXPECT_FALSE(Exists(L"YAVO.exe"));
    }
}

// Accounts of one name (the current user and an old profile folder of the
// same name, in any case) get archive folders of their own.
TEST_F(PrepareTest, AccountsOfOneNameKeepApartInTheArchive) {
    Account(L"root");
    Account(L"root", L"old\\root");
    Account(L"Root~2", L"other\\Root~2");
    for (const wchar_t* folder : {L"root", L"old\\root", L"other\\Root~2"})
        scratch_.File(L"Users\\" + std::wstring(folder) + L"\\AppData\\YAVO\\YAVO.ini", kwz::WideToUtf8(folder));
    Installed(5000);
    Start(L"/UPDATE");
    TInstallerActionPrepare().Execute();
    // Each entry has the size of its own folder's file.
    std::vector<std::pair<std::string, uint32_t>> got;
    for (const auto& e : Archive())
        if (e.name.rfind("Profiles/", 0) == 0) got.emplace_back(e.name, e.size);
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<std::pair<std::string, uint32_t>>{
                       {"Profiles/Root~2~2/YAVO.ini", 12}, {"Profiles/root/YAVO.ini", 4}, {"Profiles/root~2/YAVO.ini", 8}}));
}

// A version-3 migration stopped by a file in one user's way deletes
// nothing; once the obstacle is gone the same run completes, the renames
// that the first run made counting as done. The failed run's archive stays
// and the old ones beyond the newest three go all the same.
TEST_F(PrepareTest, FailedMigrationCompletesWhenRunAgain) {
    Account(L"alice");
    Account(L"bob");
    for (const wchar_t* user : {L"alice", L"bob"}) {
        const std::wstring old = L"Users\\" + std::wstring(user) + L"\\AppData\\YAVO3\\";
        scratch_.File(old + L"YAVO3.ini", kwz::WideToUtf8(user));
        scratch_.File(old + L"YAVO3-cat.db", kwz::WideToUtf8(user) + " cat");
    }
    const std::wstring obstacle = scratch_.File(L"Users\\bob\\AppData\\YAVO", "in the way");
    scratch_.File(L"Dest\\YAVO3.ini", "[System]\r\nVersion=3600\r\nUserMode=1\r\n");
    scratch_.File(L"Dest\\YAVO.exe");
    for (int day = 1; day <= 3; ++day)
        scratch_.File(L"Dest\\!Backup\\z Before install 5.00 [2020.01.0" + std::to_wstring(day) + L" 10-00-00].zip",
                      kEmptyZip);
    auto archives = [this] {
        std::vector<std::wstring> names = Names(dest_ + L"!Backup\\");
        std::sort(names.begin(), names.end());
        return names;
    };

    Start(L"/UPDATE");
    std::wstring error;
    try {
        TInstallerActionPrepare().Execute();
    } catch (const EInstallerInstallError& e) {
        error = e.Message();
    }
    EXPECT_EQ(error.rfind(L"Cannot copy", 0), 0u) << kwz::WideToUtf8(error);
    EXPECT_TRUE(Exists(L"YAVO.exe"));
    EXPECT_EQ(ReadAll(scratch_.Path() + L"Users\\alice\\AppData\\YAVO3\\YAVO3.ini"), "alice");
    std::vector<std::wstring> names = archives();
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(names[0], L"z Before install 5.00 [2020.01.02 10-00-00].zip");
    const std::wstring failedRun = names[2];

    ASSERT_TRUE(DeleteFileW(obstacle.c_str()));
    Sleep(1100);  // a name of its own for the next archive
    Start(L"/UPDATE");
    ASSERT_TRUE(builder_.Installer().HasFlag(ifUpdate));
    TInstallerActionPrepare().Execute();
    for (const wchar_t* user : {L"alice", L"bob"}) {
        const std::wstring users = scratch_.Path() + L"Users\\" + user + L"\\AppData\\";
        EXPECT_EQ(ReadAll(users + L"YAVO\\YAVO.ini"), kwz::WideToUtf8(user));
        EXPECT_EQ(ReadAll(users + L"YAVO\\YAVO-cat.db"), kwz::WideToUtf8(user) + " cat");
        EXPECT_EQ(Names(users + L"YAVO\\").size(), 2u);
        EXPECT_FALSE(kwz::DirectoryExists(users + L"YAVO3"));
    }
    names = archives();
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(names[0], L"z Before install 5.00 [2020.01.03 10-00-00].zip");
    EXPECT_EQ(names[1], failedRun);
}

// Updating a version-3 copy while another copy's profiles already lie in
// the new folders: a user whose new folder holds settings of its own keeps
// both folders as they are (the summary names the folder kept); another
// user is migrated and the old folder goes; an old folder whose files an
// earlier, stopped run already deleted goes with its empty subfolders.
TEST_F(PrepareTest, MigrationKeepsProfilesOfTheirOwn) {
    Account(L"alice");
    Account(L"bob");
    Account(L"carol");
    const std::wstring users = scratch_.Path() + L"Users\\";
    const std::vector<std::pair<std::wstring, std::string>> alice = {
        {L"alice\\AppData\\YAVO3\\YAVO3.ini", "v3 ini"},
        {L"alice\\AppData\\YAVO3\\YAVO3-cat.db", "v3 cat"},
        {L"alice\\AppData\\YAVO3\\Playlists\\p.ypl", "v3playlist"},
        {L"alice\\AppData\\YAVO\\YAVO.ini", "v5 ini"},
        {L"alice\\AppData\\YAVO\\YAVO-cat.db", "v5 cat"},
        {L"alice\\AppData\\YAVO\\Playlists\\p.ypl", "v5playlist"},
    };
    for (const auto& [file, content] : alice) scratch_.File(L"Users\\" + file, content);
    scratch_.File(L"Users\\bob\\AppData\\YAVO3\\YAVO3.ini", "bob");
    scratch_.File(L"Users\\carol\\AppData\\YAVO\\YAVO.ini", "carol");
    ASSERT_TRUE(CreateDirectoryW((users + L"carol\\AppData\\YAVO3").c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW((users + L"carol\\AppData\\YAVO3\\Playlists").c_str(), nullptr));
    scratch_.File(L"Dest\\YAVO3.ini", "[System]\r\nVersion=3600\r\nUserMode=1\r\n");
    scratch_.File(L"Dest\\YAVO.exe");
    Start(L"/UPDATE");

    TInstallerSummaryBuilder builder;
    TInstallerActionPrepare().PopulateSummary(builder);
    EXPECT_NE(builder.ToString().find(L"Profiles kept as they are\r\n    " + users + L"alice\\AppData\\YAVO\\ ("),
              std::wstring::npos)
        << kwz::WideToUtf8(builder.ToString());
    EXPECT_EQ(builder.ToString().find(L"bob"), std::wstring::npos);

    TInstallerActionPrepare().Execute();
    for (const auto& [file, content] : alice) EXPECT_EQ(ReadAll(users + file), content) << kwz::WideToUtf8(file);
    EXPECT_EQ(Names(users + L"alice\\AppData\\YAVO\\").size(), 3u);
    EXPECT_EQ(ReadAll(users + L"bob\\AppData\\YAVO\\YAVO.ini"), "bob");
    EXPECT_FALSE(kwz::DirectoryExists(users + L"bob\\AppData\\YAVO3"));
    EXPECT_EQ(ReadAll(users + L"carol\\AppData\\YAVO\\YAVO.ini"), "carol");
    EXPECT_FALSE(kwz::DirectoryExists(users + L"carol\\AppData\\YAVO3"));
    EXPECT_NE(ReadAll(dest_ + L"YAVO.ini").find("Version=3600"), std::string::npos);  // renamed, not lost

    // The same command again changes nothing and completes.
    Start(L"/UPDATE");
    EXPECT_NO_THROW(TInstallerActionPrepare().Execute());
    for (const auto& [file, content] : alice) EXPECT_EQ(ReadAll(users + file), content) << kwz::WideToUtf8(file);
}

// What an update deletes, by installed version: the user's folders stay,
// plug-ins from 3600 on, obsolete plug-in folders by their thresholds; the
// folders emptied go. Without a backup only the files about to be installed
// and the obsolete ones go.
TEST_F(PrepareTest, KeptFoldersAndObsoleteFiles) {
    const std::vector<std::wstring> files = {
        L"Plugins\\mine.dll",        L"Icons\\i.ico",          L"System\\Data\\d.dat",
        L"System\\Encoders\\e.exe",  L"Skins\\s.yskin",        L"Other\\o.txt",
        L"Plugins\\yavo_SkyShelf\\x.dll", L"Plugins\\dec_webmx\\x.dll", L"Plugins\\yavo_inputMPX\\x.dll",
        L"Plugins\\yavo_scrobbler\\x.dll", L"YAVO.exe", L"Uninstall.exe", L"Uninstall.dat"};
    struct Case {
        int version;
        bool backup;
        std::vector<std::wstring> kept;  // of the files above
    };
    // The uninstaller and its data stay until the extraction replaces them.
    const std::vector<std::wstring> user = {L"Icons\\i.ico",   L"System\\Data\\d.dat", L"System\\Encoders\\e.exe",
                                            L"Skins\\s.yskin", L"Uninstall.exe",     L"Uninstall.dat"};
    auto with = [&](std::vector<std::wstring> more) {
        more.insert(more.end(), user.begin(), user.end());
        return more;
    };
    const Case cases[] = {
        {3550, true, with({})},
        {3600, true, with({L"Plugins\\mine.dll"})},
        {4002, true, with({L"Plugins\\mine.dll", L"Plugins\\yavo_SkyShelf\\x.dll"})},
        {4699, true, with({L"Plugins\\mine.dll", L"Plugins\\yavo_SkyShelf\\x.dll", L"Plugins\\dec_webmx\\x.dll"})},
        {5030, true,
         with({L"Plugins\\mine.dll", L"Plugins\\yavo_SkyShelf\\x.dll", L"Plugins\\dec_webmx\\x.dll",
               L"Plugins\\yavo_inputMPX\\x.dll"})},
        {3550, false, with({L"Plugins\\mine.dll", L"Other\\o.txt"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.version) + (c.backup ? " with backup" : " without backup"));
        DeleteFolderTree(dest_);
        for (const auto& file : files) scratch_.File(L"Dest\\" + file);
        Installed(c.version);
        Start(c.backup ? L"/UPDATE" : L"/UPDATE /NOBACKUP");
        TInstallerActionPrepare action;
        std::vector<int32_t> progress;
        action.OnProgress = [&](TInstallerAction& a) { progress.push_back(a.Progress()); };
        action.Execute();
        for (const auto& file : files) {
            const bool kept = std::find(c.kept.begin(), c.kept.end(), file) != c.kept.end();
            EXPECT_EQ(Exists(file), kept) << kwz::WideToUtf8(file);
        }
        EXPECT_TRUE(Exists(L"YAVO.ini"));
        EXPECT_EQ(kwz::DirectoryExists(dest_ + L"Plugins\\yavo_scrobbler"), false);
        EXPECT_EQ(kwz::DirectoryExists(dest_ + L"Other"), !c.backup);
        EXPECT_EQ(kwz::DirectoryExists(dest_ + L"!Backup"), c.backup);
        // Versions before 4000 get the three removal tasks: a third each.
        if (!c.backup) EXPECT_EQ(progress, (std::vector<int32_t>{33, 67, 100}));
    }
}

// Of five earlier archives and the new one, the three newest stay; without
// a backup, the three newest of the five. Only complete archives of the
// program's naming count.
TEST_F(PrepareTest, KeepsTheThreeNewestArchives) {
    for (const bool backup : {true, false}) {
        SCOPED_TRACE(backup);
        DeleteFolderTree(dest_);
        Installed(5000);
        for (int day = 1; day <= 5; ++day)
            scratch_.File(L"Dest\\!Backup\\z Before install 5.00 [2020.01.0" + std::to_wstring(day) + L" 10-00-00].zip",
                          kEmptyZip);
        scratch_.File(L"Dest\\!Backup\\Notes.txt");
        scratch_.File(L"Dest\\!Backup\\Old\\a.zip");
        scratch_.File(L"Dest\\!Backup\\mine.zip", kEmptyZip);
        Start(backup ? L"/UPDATE" : L"/UPDATE /NOBACKUP");
        TInstallerActionPrepare().Execute();
        std::vector<std::wstring> names = Names(dest_ + L"!Backup\\");
        std::sort(names.begin(), names.end());
        ASSERT_EQ(names.size(), 6u);
        EXPECT_EQ(names[0], L"Notes.txt");
        EXPECT_EQ(names[1], L"Old");
        EXPECT_EQ(names[2], L"mine.zip");
        EXPECT_EQ(names[3], backup ? L"z Before install 5.00 [2020.01.04 10-00-00].zip"
                                   : L"z Before install 5.00 [2020.01.03 10-00-00].zip");
        EXPECT_EQ(names[4], backup ? L"z Before install 5.00 [2020.01.05 10-00-00].zip"
                                   : L"z Before install 5.00 [2020.01.04 10-00-00].zip");
        EXPECT_EQ(names[5].rfind(backup ? L"z Before install 5.10 [" : L"z Before install 5.00 [2020.01.05", 0), 0u);
    }
}

// Interrupted backups: a backup stopped by a failed write (a full disk) says
// so, naming the archive, leaves no archive and deletes nothing; archives cut short by a killed run and the temporary
// file of one are removed by the next run and never counted, so the only
// archive that holds a file the user no longer has outlives two more runs.
// The archive of this run stays even when its version sorts first.
TEST_F(PrepareTest, InterruptedBackupsLoseNoArchive) {
    const std::wstring backup = dest_ + L"!Backup\\";
    Installed(5000);
    std::string program(600000, '\0');
    uint32_t seed = 1;
    for (char& byte : program) byte = static_cast<char>((seed = seed * 1103515245 + 12345) >> 24);
    scratch_.File(L"Dest\\YAVO.exe", program);  // several writes, whatever the compression
    scratch_.File(L"Dest\\my-notes.txt", "notes");
    scratch_.File(L"Dest\\!Backup\\z Before install 5.00 [2020.01.01 10-00-00].zip", kEmptyZip);
    scratch_.File(L"Dest\\!Backup\\z Before install 5.10 [2020.01.02 10-00-00].zip", "PK\x03\x04" + kEmptyZip.substr(0, 10));
    scratch_.File(L"Dest\\!Backup\\z Before install 5.10 [2020.01.03 10-00-00].zip", kEmptyZip + "more");
    scratch_.File(L"Dest\\!Backup\\~yp3F.tmp", "PK\x03\x04");
    const std::vector<std::wstring> before = Names(backup);

    struct Case {
        int failAfter;    // writes before the injected failure; -1: none
        size_t archives;  // archives in the folder afterwards
    };
    for (const Case& c : {Case{1, 0}, Case{5, 0}, Case{-1, 2}, Case{-1, 3}, Case{-1, 3}}) {
        SCOPED_TRACE(c.failAfter);
        Start(L"/UPDATE");
        kwz::TReplacingFileStream::FailWriteAfter(c.failAfter);
        bool failed = false;
        try {
            TInstallerActionPrepare().Execute();
        } catch (const EInstallerBackupError& e) {
            failed = true;
            // The message names the archive and the disk's reason, not a
            // file being read.
            const std::wstring& message = e.Message();
            EXPECT_NE(message.find(L"\"" + backup + L"z Before install 5.10 ["), std::wstring::npos)
                << e.what();
            EXPECT_NE(message.find(kwz::SystemErrorMessage(ERROR_DISK_FULL)), std::wstring::npos) << e.what();
            EXPECT_EQ(message.find(L"YAVO.exe"), std::wstring::npos) << e.what();
        }
        kwz::TReplacingFileStream::FailWriteAfter(-1);
        EXPECT_EQ(failed, c.failAfter >= 0);
        if (failed) {
            EXPECT_EQ(Names(backup), before);  // nothing new, nothing removed
            EXPECT_TRUE(Exists(L"my-notes.txt"));
            continue;
        }
        std::vector<std::wstring> names = Names(backup);
        std::sort(names.begin(), names.end());
        ASSERT_EQ(names.size(), c.archives);
        // The cut archives and the temporary file went; the earlier complete
        // archive outlives two more runs.
        if (c.archives == 2) EXPECT_EQ(names[0], L"z Before install 5.00 [2020.01.01 10-00-00].zip");
        bool notesKept = false;
        for (const std::wstring& name : names) {
            kwz::TFileStream archive(backup + name, kwz::FileMode::OpenRead);
            EXPECT_TRUE(kwz::IsCompleteZipArchive(archive)) << kwz::WideToUtf8(name);
            if (name.find(L"5.10 [2020") != std::wstring::npos) ADD_FAILURE() << kwz::WideToUtf8(name);
            const auto entries = EntryNames(testing_support::ZipEntries(ReadAll(backup + name)));
            notesKept |= std::find(entries.begin(), entries.end(), "Program/my-notes.txt") != entries.end();
        }
        EXPECT_TRUE(notesKept);  // the user's file is in an archive
        EXPECT_FALSE(Exists(L"my-notes.txt"));
        // A new second gives the next run's archive a name of its own.
        Sleep(1100);
    }
}

// The archive of this run is kept even when its version sorts before the
// others ("5.10" before "5.9"): the newest two others stay with it.
TEST_F(PrepareTest, KeepsTheArchiveOfThisRun) {
    Installed(5000);
    scratch_.File(L"Dest\\YAVO.exe");
    for (int day = 1; day <= 3; ++day)
        scratch_.File(L"Dest\\!Backup\\z Before install 5.9 [2020.01.0" + std::to_wstring(day) + L" 10-00-00].zip",
                      kEmptyZip);
    Start(L"/UPDATE");
    TInstallerActionPrepare().Execute();
    std::vector<std::wstring> names = Names(dest_ + L"!Backup\\");
    std::sort(names.begin(), names.end());
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(names[0].rfind(L"z Before install 5.10 [", 0), 0u);
    EXPECT_EQ(names[1], L"z Before install 5.9 [2020.01.02 10-00-00].zip");
    EXPECT_EQ(names[2], L"z Before install 5.9 [2020.01.03 10-00-00].zip");
}

// Temporary files that an interrupted write left anywhere in the installation
// are deleted, with or without a backup, and never archived; names that only
// look alike stay.
TEST_F(PrepareTest, RemovesLeftoversOfInterruptedWrites) {
    const std::vector<std::wstring> leftovers = {L"~yp1A2B.tmp", L"Plugins\\~ypF.tmp", L"Skins\\x\\~YP00C1.TMP"};
    const std::vector<std::wstring> alike = {L"Other\\~yp12345.tmp", L"Other\\~ypZZ.tmp", L"Other\\~yp1A.tmp.txt"};
    for (const bool backup : {true, false}) {
        SCOPED_TRACE(backup);
        DeleteFolderTree(dest_);
        Installed(5000);
        for (const auto& file : leftovers) scratch_.File(L"Dest\\" + file);
        for (const auto& file : alike) scratch_.File(L"Dest\\" + file);
        Start(backup ? L"/UPDATE" : L"/UPDATE /NOBACKUP");
        TInstallerActionPrepare().Execute();
        for (const auto& file : leftovers) EXPECT_FALSE(Exists(file)) << kwz::WideToUtf8(file);
        if (!backup) {
            for (const auto& file : alike) EXPECT_TRUE(Exists(file)) << kwz::WideToUtf8(file);
            continue;
        }
        EXPECT_EQ(EntryNames(Archive()), (std::vector<std::string>{"Program/Other/~yp12345.tmp", "Program/Other/~yp1A.tmp.txt",
                                                                   "Program/Other/~ypZZ.tmp", "Program/YAVO.ini"}));
    }
}

// A folder that is no program's own is never emptied, whatever led there:
// the action stops before it archives or deletes anything. (The shell's
// folders are asked once per process, so the test says which one it is.)
TEST_F(PrepareTest, RefusesAProtectedFolder) {
    Installed(5000);
    scratch_.File(L"Dest\\YAVO.exe");
    scratch_.File(L"Dest\\Music\\song.mp3");
    Start(L"/UPDATE");
    testing_support::TScopedOverride<decltype(TInstallerActionPrepare::ProtectedFolderReason)> reason(
        TInstallerActionPrepare::ProtectedFolderReason, [this](const std::wstring& folder) {
            return folder == dest_ ? std::wstring(L"it contains the special folder Music") : std::wstring();
        });
    std::wstring error;
    try {
        TInstallerActionPrepare().Execute();
    } catch (const EInstallerInstallError& e) {
        error = e.Message();
    }
    EXPECT_EQ(error, L"Setup will not remove files from \"" + dest_ + L"\": it contains the special folder Music.");
    EXPECT_TRUE(Exists(L"YAVO.exe"));
    EXPECT_TRUE(Exists(L"Music\\song.mp3"));
    EXPECT_FALSE(kwz::DirectoryExists(dest_ + L"!Backup"));
}

// A file that cannot be read stops the backup with its path, size and the
// system's reason; nothing is deleted.
TEST_F(PrepareTest, UnreadableFileStopsTheBackup) {
    Installed(5000);
    const std::wstring held = scratch_.File(L"Dest\\Other\\held.txt", "held");
    scratch_.File(L"Dest\\YAVO.exe");
    Start(L"/UPDATE");
    std::wstring error;
    {
        HANDLE file = CreateFileW(held.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        try {
            TInstallerActionPrepare().Execute();
        } catch (const EInstallerBackupError& e) {
            error = e.Message();
        }
        CloseHandle(file);
    }
    EXPECT_EQ(error, L"An error occurs while backuping the \"" + held + L"\" file (4)\r\nCannot open file \"" + held +
                         L"\"\r\n" + kwz::SystemErrorMessage(ERROR_SHARING_VIOLATION));
    EXPECT_TRUE(Exists(L"YAVO.exe"));
    EXPECT_TRUE(Exists(L"Other\\held.txt"));
}

// A linked folder inside the installation leads elsewhere: nothing there is
// archived or deleted.
TEST_F(PrepareTest, LinkedFoldersAreNotEntered) {
    TScratchFolder outside;
    outside.File(L"Music\\song.mp3", "song");
    Installed(5000);
    scratch_.File(L"Dest\\Other\\o.txt");
    const testing_support::TFolderLink linked(dest_ + L"Other\\Linked", kwz::ExcludeTrailingBackslash(outside.Path()));
    ASSERT_TRUE(linked.Made());
    Start(L"/UPDATE");
    TInstallerActionPrepare().Execute();
    EXPECT_EQ(ReadAll(outside.Path() + L"Music\\song.mp3"), "song");
    EXPECT_FALSE(Exists(L"Other\\o.txt"));
    for (const auto& entry : Archive()) EXPECT_EQ(entry.name.find("Linked"), std::string::npos) << entry.name;
}

// A link placed where the action works (a profile folder, an obsolete
// plug-in folder or the folder above it, the backup folder) leads to files
// that are not the installation's: none of them is archived, copied into or
// deleted, whatever the installed version and switches. A linked backup
// folder stops the backup before anything is deleted.
TEST_F(PrepareTest, NothingBehindALinkIsArchivedOrDeleted) {
    struct Case {
        const char* what;
        int installed;             // 0: nothing installed
        const wchar_t* switches;
        const wchar_t* link;     // relative to the scratch folder
        const wchar_t* refusal;  // what the error says, if the action stops
    };
    const Case cases[] = {
        {"old profile folder, fresh install", 0, L"", L"Users\\alice\\AppData\\YAVO3", nullptr},
        {"profile folder, update", 5000, L"/UPDATE", L"Users\\alice\\AppData\\YAVO", nullptr},
        {"new profile folder of a version-3 update", 3550, L"/UPDATE", L"Users\\alice\\AppData\\YAVO", nullptr},
        {"obsolete plug-in folder", 5000, L"/UPDATE", L"Dest\\Plugins\\yavo_scrobbler", nullptr},
        {"plug-in folder", 3550, L"/UPDATE", L"Dest\\Plugins", L"leads through the link"},
        {"backup folder", 5000, L"/UPDATE", L"Dest\\!Backup", L"is a link to another place"},
        {"backup folder, no backup", 5000, L"/UPDATE /NOBACKUP", L"Dest\\!Backup", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DeleteFolderTree(dest_);
        DeleteFolderTree(scratch_.Path() + L"Users\\");
        accounts_.clear();
        Account(L"alice");
        TScratchFolder outside;
        const std::vector<std::wstring> theirs = {
            outside.File(L"important.doc", "theirs"), outside.File(L"Nested\\deep.txt", "theirs"),
            outside.File(L"YAVO3.ini", "theirs"), outside.File(L"yavo_x.dll", "theirs")};
        for (int day = 1; day <= 4; ++day)
            outside.File(L"z Before install 5.00 [2020.01.0" + std::to_wstring(day) + L" 10-00-00].zip", "theirs");
        scratch_.File(L"Users\\alice\\AppData\\YAVO3\\YAVO3.ini");  // replaced by the link when it is this one
        scratch_.File(L"Dest\\YAVO.exe");
        if (c.installed > 0) Installed(c.installed);
        const std::wstring link = scratch_.Path() + c.link;
        DeleteFolderTree(link + L"\\");
        CreateDirectoryW(kwz::ExtractFilePath(link).c_str(), nullptr);
        const testing_support::TFolderLink linked(link, kwz::ExcludeTrailingBackslash(outside.Path()));
        ASSERT_TRUE(linked.Made());
        Start(c.switches);

        std::wstring error;
        try {
            TInstallerActionPrepare().Execute();
        } catch (const EInstallerGeneralError& e) {
            error = e.Message();
        }
        const bool refused = c.refusal != nullptr;
        if (refused) EXPECT_NE(error.find(c.refusal), std::wstring::npos) << kwz::WideToUtf8(error);
        else EXPECT_EQ(error, L"");
        EXPECT_EQ(Names(outside.Path()).size(), 8u);  // four archives, three files, one folder
        for (const std::wstring& file : theirs) EXPECT_EQ(ReadAll(file), "theirs") << kwz::WideToUtf8(file);
        EXPECT_EQ(Exists(L"YAVO.exe"), refused);
        if (refused || std::wstring(c.switches).find(L"NOBACKUP") != std::wstring::npos) continue;
        for (const auto& entry : Archive()) {
            for (const char* name : {"important.doc", "deep.txt", "yavo_x.dll", "z Before"})
                EXPECT_EQ(entry.name.find(name), std::string::npos) << entry.name;
            if (std::wstring(c.link).find(L"YAVO3") != std::wstring::npos)
                EXPECT_NE(entry.name.rfind("Profiles/", 0), 0u) << entry.name;
        }
    }
}

// A script target that the extraction would refuse stops the action before
// anything is archived or deleted.
TEST_F(PrepareTest, ForbiddenScriptTargetChangesNothing) {
    Installed(5000);
    scratch_.File(L"Dest\\YAVO.exe");
    moreComponents_ = "<File name=\"C:\\Windows\\yavo-test.dll\">good.txt</File>";
    Start(L"/UPDATE");
    std::string error;
    try {
        TInstallerActionPrepare().Execute();
    } catch (const kwz::Exception& e) {
        error = kwz::WideToUtf8(e.Message());
    }
    EXPECT_NE(error.find("outside the folders it may write to"), std::string::npos) << error;
    EXPECT_TRUE(Exists(L"YAVO.exe"));
    EXPECT_FALSE(kwz::DirectoryExists(dest_ + L"!Backup"));
}

// The summary: destination, kind of run, backup, and the warning when
// another copy is found that this run does not update.
TEST_F(PrepareTest, Summary) {
    TScratchFolder other;
    struct Case {
        const char* what;
        const char* installed;  // "YAVO.ini" of the destination, or nullptr
        std::wstring args;
        bool registered;        // a copy registered elsewhere
        std::wstring text;      // after the destination block
    };
    const std::wstring head = L"Options\r\n    ";
    const Case cases[] = {
        {"update", "[System]\r\nVersion=5000\r\n", L"/UPDATE", false, head + L"Update\r\n    Back up\r\n"},
        {"portable update", "[System]\r\nVersion=5000\r\nUserMode=0\r\n", L"/UPDATE", false,
         head + L"Update\r\n    Portable\r\n    Back up\r\n"},
        {"fresh: nothing to back up", nullptr, L"", false, head + L"Normal\r\n"},
        {"portable, no backup", nullptr, L"/PORTABLE /NOBACKUP", true, head + L"Portable\r\n"},
        {"not updatable", "[System]\r\nVersion=6000\r\n", L"", false,
         head + L"Normal\r\n    Back up\r\n\r\nOptions\r\n    Another copy\r\n"},
        {"registered elsewhere", nullptr, L"/NOBACKUP", true, head + L"Normal\r\n\r\nOptions\r\n    Another copy\r\n"},
    };
    for (const Case& c : cases) {
        DeleteFileW((dest_ + L"YAVO.ini").c_str());
        if (c.installed) scratch_.File(L"Dest\\YAVO.ini", c.installed);
        if (c.registered)
            TInstallerApplicationRepository::Register(L"YAVO", other.Path() + L"Uninstall.exe", L"", L"", L"");
        else
            TInstallerApplicationRepository::Unregister(L"YAVO");
        Start(c.args);
        TInstallerSummaryBuilder builder;
        TInstallerActionPrepare().PopulateSummary(builder);
        EXPECT_EQ(builder.ToString(), L"Destination\r\n    " + dest_ + L"\r\n\r\n" + c.text) << c.what;
    }
    TInstallerApplicationRepository::Unregister(L"YAVO");
}

}  // namespace
