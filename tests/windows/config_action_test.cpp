// The configuration action and the update tasks that migrate a profile and
// remove old uninstall registrations.
#include "product/config_action.h"

#include <gtest/gtest.h>

#include <map>

#include "core/application_repository.h"
#include "core/file_list.h"
#include "core/installer_errors.h"
#include "lib/ini_file.h"
#include "lib/win/os_error.h"
#include "folder_link.h"
#include "lifecycle_fixture.h"
#include "product/update_tasks.h"
#include "scratch_folder.h"
#include "test_files.h"

namespace {

using lifecycle_test::LifecycleTest;

std::vector<std::wstring> Lines(const kwz::TKWZStringList& list) { return {list.begin(), list.end()}; }

// The files below folder by their relative names, with their contents.
std::map<std::string, std::string> FolderContent(const std::wstring& folder) {
    TInstallerFileList files;
    files.AddFolder(folder, std::wstring(), std::wstring());
    std::map<std::string, std::string> content;
    for (const auto& item : files) content[kwz::WideToUtf8(item.TargetName)] = testing_support::ReadAll(item.SourcePath);
    return content;
}

// "YAVO.ini" after the action: the choices of this run in "Integration",
// exactly three keys in "System", every other section as it was.
TEST_F(LifecycleTest, ConfigurationFileOfTheRun) {
    struct Case {
        const char* what;
        const char* existing;  // nullptr: no file
        bool portable;
    };
    const std::string old = "[System]\r\nVersion=5000\r\nUserMode=%\r\nSkin=Night\r\n[Player]\r\nVolume=7\r\n"
                            "[Integration]\r\nOld=1\r\n";
    for (const Case c : {Case{"fresh", nullptr, false}, Case{"update", "1", false}, Case{"portable update", "0", true}}) {
        DeleteFileW((dest_ + L"YAVO.ini").c_str());
        if (c.existing) {
            std::string text = old;
            text.replace(text.find('%'), 1, c.existing);
            scratch_.File(L"Dest\\YAVO.ini", text);
        }
        TInstaller& installer = Start(c.existing ? L"/UPDATE" : L"");
        ASSERT_EQ(installer.HasFlag(ifPortable), c.portable) << c.what;
        installer.Options.WriteSectionText(L"Integration", L"ShortcutDesktop=0\r\nAssociateWithFiles=1\r\n");
        TInstallerActionConfig().Execute();

        kwz::TKWZIniFile written(dest_ + L"YAVO.ini");
        EXPECT_EQ(written.ReadSectionText(L"Integration"), L"ShortcutDesktop=0\r\nAssociateWithFiles=1\r\n") << c.what;
        EXPECT_EQ(written.ReadSectionText(L"System"), std::wstring(L"UserMode=") + (c.portable ? L"0" : L"1") +
                                                          L"\r\nDefaultLang=English.lng\r\nVersion=5109\r\n")
            << c.what;
        EXPECT_EQ(written.ReadSectionText(L"Player"), c.existing ? L"Volume=7\r\n" : L"") << c.what;
    }
}

// A configuration file that cannot be written ends the action with the
// file's name, instead of passing unnoticed.
TEST_F(LifecycleTest, ConfigurationFileThatCannotBeWritten) {
    CreateDirectoryW((dest_ + L"YAVO.ini").c_str(), nullptr);  // a folder takes the file's name
    Start();
    std::wstring error;
    try {
        TInstallerActionConfig().Execute();
    } catch (const EInstallerInstallError& e) {
        error = e.Message();
    }
    EXPECT_EQ(error.rfind(L"Cannot write \"" + dest_ + L"YAVO.ini\".\r\n", 0), 0u) << kwz::WideToUtf8(error);
    RemoveDirectoryW((dest_ + L"YAVO.ini").c_str());
}

// A configuration file that is a second name (hard link) or a symbolic link
// of a file elsewhere is replaced as a name: the other file keeps its
// content, and its content does not enter the new configuration.
TEST_F(LifecycleTest, ConfigurationFileThatLeadsElsewhere) {
    const std::string secret = "[Secret]\r\nKey=theirs\r\n";
    for (const bool hard : {true, false}) {
        SCOPED_TRACE(hard ? "hard link" : "symbolic link");
        TScratchFolder outside;
        const std::wstring theirs = outside.File(L"secret.ini", secret);
        const std::wstring config = dest_ + L"YAVO.ini";
        DeleteFileW(config.c_str());
        if (hard)
            ASSERT_TRUE(CreateHardLinkW(config.c_str(), theirs.c_str(), nullptr));
        else if (!CreateSymbolicLinkW(config.c_str(), theirs.c_str(), SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE))
            ASSERT_TRUE(testing_support::RunHostCommand(L"Z:\\bin\\ln -s", {theirs, config}));
        for (int i = 0; i < 100 && !kwz::FileExists(config); ++i) Sleep(50);
        Start();
        TInstallerActionConfig().Execute();
        EXPECT_EQ(testing_support::ReadAll(theirs), secret);
        const kwz::TKWZIniFile written(config);
        EXPECT_EQ(written.ReadString(L"System", L"Version"), L"5109");
        // Wine shows a host's link to a file as a plain file, so there the
        // symbolic link's content is read (and only the name replaced).
        if (hard) EXPECT_FALSE(written.SectionExists(L"Secret"));
        DeleteFileW(config.c_str());
    }
}

// What the migration of one profile renames and marks, by installed version.
TEST_F(LifecycleTest, ProfileMigrationByInstalledVersion) {
    const std::vector<std::wstring> profileFiles = {
        L"YAVO3-cat.db", L"yavo3_menu.ini",   L"YAVO3.ini",    L"YAVO3ac.ini",   L"YAVO3ate.ini",
        L"YAVO3-SkinLayout.ini", L"YAVO3.bak", L"YAVO3ac.bak", L"YAVO3ate.bak", L"AlbumArts.db",
        L"AlbumArtCache.db", L"AlbumArtsForURLs.db"};
    const std::vector<std::wstring> renamed3 = {L"YAVO-cat.db", L"YAVO-ContextMenu.ini", L"YAVO.ini", L"YAVOac.ini",
                                                L"YAVOate.ini"};
    struct Case {
        int version;
        bool version3;             // the renames and marks of a version-3 profile
        bool skins;                // the two old skins marked
        bool albumArts;            // AlbumArts.db marked
        bool caches;               // AlbumArtCache.db marked, AlbumArtsForURLs.db renamed
    };
    for (const Case c : {Case{3600, true, true, true, true}, Case{4550, false, false, true, true},
                         Case{4702, false, false, false, true}, Case{5010, false, false, false, true},
                         Case{5020, false, false, false, false}}) {
        SCOPED_TRACE(c.version);
        TScratchFolder users;
        // A version-3 profile lies in "YAVO3" and moves; later ones stay.
        const std::wstring oldPath = users.Path() + (c.version3 ? L"YAVO3\\" : L"YAVO\\");
        const std::wstring newPath = users.Path() + L"YAVO\\";
        for (const auto& name : profileFiles) users.File((c.version3 ? L"YAVO3\\" : L"YAVO\\") + name);
        scratch_.File(L"Dest\\Skins\\Frost Night.yvs4");
        scratch_.File(L"Dest\\Skins\\Night Frost.yvs4");
        DeleteFileW((dest_ + L"YAVO.ini").c_str());
        DeleteFileW((dest_ + L"YAVO3.ini").c_str());
        scratch_.File(c.version3 ? L"Dest\\YAVO3.ini" : L"Dest\\YAVO.ini",
                      "[System]\r\nVersion=" + std::to_string(c.version) + "\r\n");
        Start(L"/UPDATE");

        const TInstallerProfileInfo profile{L"alice", newPath, oldPath};
        kwz::TKWZStringList files;
        files.Add(newPath + L"YAVO3.ini");  // marked by the backup: the new profile keeps it
        files.Add(dest_ + L"Readme.txt");
        TInstallerUpdateTaskUpdateConfigs(profile).Execute(&files);

        std::vector<std::wstring> marked = {dest_ + L"Readme.txt"};
        if (c.version3)
            for (const wchar_t* name : {L"YAVO3-SkinLayout.ini", L"YAVO3.bak", L"YAVO3ac.bak", L"YAVO3ate.bak"})
                marked.push_back(newPath + name);
        if (c.skins) {
            marked.push_back(dest_ + L"Skins\\Frost Night.yvs4");
            marked.push_back(dest_ + L"Skins\\Night Frost.yvs4");
        }
        if (c.albumArts) marked.push_back(newPath + L"AlbumArts.db");
        if (c.caches) marked.push_back(newPath + L"AlbumArtCache.db");
        EXPECT_EQ(Lines(files), marked);

        for (const auto& name : renamed3) EXPECT_EQ(kwz::FileExists(newPath + name), c.version3) << kwz::WideToUtf8(name);
        EXPECT_EQ(kwz::FileExists(dest_ + L"YAVO.ini"), true);
        EXPECT_EQ(kwz::FileExists(dest_ + L"YAVO3.ini"), false);
        EXPECT_EQ(kwz::FileExists(newPath + L"AlbumArts.Custom.db"), c.caches);
        EXPECT_EQ(kwz::FileExists(newPath + L"AlbumArtsForURLs.db"), !c.caches);
        if (c.version3) EXPECT_TRUE(kwz::FileExists(oldPath + L"YAVO3.ini"));  // copied, not moved
    }
}

// A version-3 migration into a profile folder that already holds settings
// of its own (another copy's) copies nothing into it and leaves the old
// folder out of the deletions; a folder that is the work of an earlier run
// (complete, or stopped while copying) is migrated into again.
TEST_F(LifecycleTest, MigrationKeepsAProfileOfItsOwn) {
    using Files = std::map<std::string, std::string>;
    const Files old = {{"YAVO3.ini", "v3 ini"}, {"YAVO3-cat.db", "v3 cat"}, {"Playlists\\p.ypl", "v3playlist"},
                       {"YAVO3.bak", "bak"}};
    const Files migrated = {{"YAVO.ini", "v3 ini"}, {"YAVO-cat.db", "v3 cat"}, {"Playlists\\p.ypl", "v3playlist"}};
    struct Case {
        const char* what;
        bool exists;      // the new folder is there before the run
        Files before;     // its files
        bool kept;
    };
    const Case cases[] = {
        {"no new folder", false, {}, false},
        {"empty new folder", true, {}, false},
        {"another copy's profile",
         true,
         {{"YAVO.ini", "v5 ini"}, {"YAVO-cat.db", "v5 cat"}, {"Playlists\\p.ypl", "v5playlist"}},
         true},
        {"a playlist of its own", true, {{"Playlists\\p.ypl", "v5playlist"}}, true},
        {"an earlier run's copy and a file of its own", true, {{"Playlists\\p.ypl", "v3playlist"}, {"mine.ypl", "x"}},
         true},
        {"an earlier run completed", true, migrated, false},
        {"an earlier run stopped while copying", true, {{"YAVO3.ini", "v3 ini"}, {"Playlists\\p.ypl", "v3playlist"}},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TScratchFolder users;
        const std::wstring oldPath = users.Path() + L"YAVO3\\";
        const std::wstring newPath = users.Path() + L"YAVO\\";
        for (const auto& [name, content] : old) users.File(L"YAVO3\\" + kwz::Utf8ToWide(name), content);
        if (c.exists) CreateDirectoryW(newPath.c_str(), nullptr);
        for (const auto& [name, content] : c.before) users.File(L"YAVO\\" + kwz::Utf8ToWide(name), content);
        DeleteFileW((dest_ + L"YAVO.ini").c_str());
        scratch_.File(L"Dest\\YAVO3.ini", "[System]\r\nVersion=3600\r\n");
        Start(L"/UPDATE");

        kwz::TKWZStringList files;  // as the backup marks them
        for (const auto& [name, content] : old) files.Add(oldPath + kwz::Utf8ToWide(name));
        for (const auto& [name, content] : c.before) files.Add(newPath + kwz::Utf8ToWide(name));
        const TInstallerProfileInfo profile{L"alice", newPath, oldPath};
        EXPECT_EQ(TInstallerUpdateTaskUpdateConfigs::KeepsNewProfile(profile), c.kept);
        TInstallerUpdateTaskUpdateConfigs(profile).Execute(&files);

        EXPECT_EQ(FolderContent(oldPath), old);
        EXPECT_TRUE(Exists(L"YAVO.ini"));  // the installation's own file is renamed all the same
        std::vector<std::wstring> marked;
        if (c.kept) {
            EXPECT_EQ(FolderContent(newPath), c.before);
        } else {
            Files expected = migrated;
            expected["YAVO3.bak"] = "bak";
            // Renames an earlier run made leave the old names to be deleted.
            if (c.before == migrated) {
                expected["YAVO3-cat.db"] = "v3 cat";
                expected["YAVO3.ini"] = "v3 ini";
            }
            EXPECT_EQ(FolderContent(newPath), expected);
            for (const auto& [name, content] : old) marked.push_back(oldPath + kwz::Utf8ToWide(name));
            if (c.before == migrated) {
                marked.push_back(newPath + L"YAVO3-cat.db");
                marked.push_back(newPath + L"YAVO3.ini");
            }
            marked.push_back(newPath + L"YAVO3.bak");
        }
        EXPECT_EQ(Lines(files), marked);
    }
}

// A rename onto a different existing file stops a version-3 migration with
// the system's error; the same conflict for a cache is passed over. A file
// of the new name with the same bytes is an earlier run's rename: the old
// name is only marked.
TEST_F(LifecycleTest, RenameConflicts) {
    scratch_.File(L"Dest\\YAVO.ini", "[System]\r\nVersion=3600\r\n");
    scratch_.File(L"Dest\\YAVO3.ini", "[System]\r\nVersion=3600\r\nSkin=Other\r\n");
    const std::wstring profile = scratch_.Path() + L"Profile\\";
    scratch_.File(L"Profile\\AlbumArtsForURLs.db", "urls");
    scratch_.File(L"Profile\\AlbumArts.Custom.db");
    scratch_.File(L"Profile\\AlbumArtCache.db");
    const TInstallerProfileInfo info{L"alice", profile, profile};
    kwz::TKWZStringList files;

    Start(L"/UPDATE");
    try {
        TInstallerUpdateTaskUpdateConfigs(info).Execute(&files);
        ADD_FAILURE() << "no error";
    } catch (const kwz::EOSError& e) {
        EXPECT_EQ(e.Message().rfind(L"System Error.", 0), 0u) << kwz::WideToUtf8(e.Message());
        EXPECT_NE(e.Message().find(L"YAVO3.ini"), std::wstring::npos) << kwz::WideToUtf8(e.Message());
    }
    EXPECT_TRUE(Exists(L"YAVO3.ini"));

    scratch_.File(L"Dest\\YAVO3.ini", "[System]\r\nVersion=3600\r\n");
    scratch_.File(L"Profile\\YAVO3ac.ini", "ac");
    scratch_.File(L"Profile\\YAVOac.ini", "ac");
    files.Clear();
    TInstallerUpdateTaskUpdateConfigs(info).Execute(&files);
    EXPECT_EQ(Lines(files), (std::vector<std::wstring>{dest_ + L"YAVO3.ini", profile + L"YAVO3ac.ini",
                                                       profile + L"AlbumArtCache.db"}));
    EXPECT_TRUE(Exists(L"YAVO3.ini"));
    EXPECT_EQ(testing_support::ReadAll(profile + L"YAVOac.ini"), "ac");

    files.Clear();
    DeleteFileW((dest_ + L"YAVO3.ini").c_str());
    scratch_.File(L"Dest\\YAVO.ini", "[System]\r\nVersion=5010\r\n");
    Start(L"/UPDATE");
    TInstallerUpdateTaskUpdateConfigs(info).Execute(&files);
    EXPECT_EQ(Lines(files), std::vector<std::wstring>{profile + L"AlbumArtCache.db"});
    EXPECT_TRUE(kwz::FileExists(profile + L"AlbumArtsForURLs.db"));
}

// Only registrations of this installation folder (or below it) go.
TEST_F(LifecycleTest, RemovesOnlyTheRegistrationsOfTheFolder) {
    TScratchFolder elsewhere;
    CreateDirectoryW((scratch_.Path() + L"Dest2").c_str(), nullptr);
    CreateDirectoryW((dest_ + L"Sub").c_str(), nullptr);
    struct Case {
        std::wstring yavo3, yavo;  // folders of the uninstallers registered
        bool yavo3Stays, yavoStays;
    };
    const Case cases[] = {
        {dest_, elsewhere.Path(), false, true},
        {elsewhere.Path(), dest_ + L"Sub\\", true, false},
        {scratch_.Path() + L"Dest2\\", dest_, true, false},
    };
    Start();
    for (const Case& c : cases) {
        TInstallerApplicationRepository::Register(L"YAVO3", c.yavo3 + L"Uninstall.exe", L"", L"", L"");
        TInstallerApplicationRepository::Register(L"YAVO", c.yavo + L"Uninstall.exe", L"", L"", L"");
        TInstallerUpdateTaskRemoveUninstallInfo().Execute(nullptr);
        std::wstring path;
        EXPECT_EQ(TInstallerApplicationRepository::GetInstallPath(L"YAVO3", path), c.yavo3Stays) << kwz::WideToUtf8(c.yavo3);
        EXPECT_EQ(TInstallerApplicationRepository::GetInstallPath(L"YAVO", path), c.yavoStays) << kwz::WideToUtf8(c.yavo);
    }
    for (const wchar_t* key : {L"YAVO", L"YAVO3"}) TInstallerApplicationRepository::Unregister(key);
}

}  // namespace
