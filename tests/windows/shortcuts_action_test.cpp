// Shortcuts: which ones the action makes per choice and Windows version,
// links it leaves alone or rewrites, and the removal of older versions'
// shortcuts by the installed version.
#include "product/shortcuts_action.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>

#include "core/file_deletion.h"
#include "lib/win/shell_folders.h"
#include "lib/win/shell_links.h"
#include "product/update_tasks.h"
#include "product_run.h"
#include "folder_link.h"
#include "scratch_folder.h"
#include "test_files.h"

using testing_support::TProductRun;
using testing_support::TProductRunSettings;

namespace {

const char kShortcuts[] =
    "<File name=\"$DESKTOP$NAME.lnk\">$DESTYAVO.exe</File>"
    "<File name=\"$STARTMENU$NAME\\$NAME.lnk\">$DESTYAVO.exe</File>"
    "<File name=\"$STARTMENU$NAME\\Read Me.lnk\">$DESTReadme.txt</File>"
    "<File name=\"$DESKTOPMissing.lnk\">$DESTMissing.exe</File>";

FILETIME WriteTime(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data);
    return data.ftLastWriteTime;
}

// Sets the file's write time to 2001, so that a rewrite shows.
void MakeOld(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    SYSTEMTIME old{2001, 1, 1, 1, 0, 0, 0, 0};
    FILETIME time{};
    SystemTimeToFileTime(&old, &time);
    SetFileTime(file, nullptr, nullptr, &time);
    CloseHandle(file);
}

bool SameTime(const FILETIME& a, const FILETIME& b) { return CompareFileTime(&a, &b) == 0; }

class ShortcutsTest : public ::testing::Test {
protected:
    void SetUp() override {
        scratch_.File(L"Dest\\YAVO.exe");
        scratch_.File(L"Dest\\Readme.txt");
        settings_.Dest = scratch_.Path() + L"Dest\\";
        settings_.Desktop = scratch_.Path() + L"Desktop\\";
        settings_.StartMenu = scratch_.Path() + L"Programs\\";
        settings_.Shortcuts = kShortcuts;
    }
    // Runs the action; the links made, relative to the scratch folder.
    std::vector<std::string> Run(const std::string& integration, kwz::TWindowsVersion version,
                                 TInstallerFlags flags = 0) {
        settings_.Flags = flags;
        TProductRun run(settings_, version);
        run.Installer().Options.WriteSectionText(L"Integration", kwz::Utf8ToWide(integration));
        TInstallerActionShortcuts().Execute();
        std::vector<std::string> links;
        for (const wchar_t* folder : {L"Desktop\\", L"Programs\\YAVO\\"})
            for (const auto& name : testing_support::Names(scratch_.Path() + folder))
                links.push_back(kwz::WideToUtf8(folder + name));
        std::sort(links.begin(), links.end());
        return links;
    }
    std::wstring Target(const std::wstring& link) {
        std::wstring target;
        kwz::ReadShellLinkTarget(scratch_.Path() + link, target);
        return target;
    }

    TScratchFolder scratch_;
    TProductRunSettings settings_;
};

}  // namespace

TEST_F(ShortcutsTest, ChoicesAndTheProgramsOnlyRuleFromWindows8) {
    const kwz::TWindowsVersion win7{6, 1, 7601}, win8{6, 2, 9200}, win10{10, 0, 19045};
    const std::string desktop = "Desktop\\YAVO.lnk", menu = "Programs\\YAVO\\YAVO.lnk",
                      readme = "Programs\\YAVO\\Read Me.lnk";
    struct Case {
        const char* what;
        std::string integration;
        kwz::TWindowsVersion version;
        TInstallerFlags flags;
        std::vector<std::string> links;
    };
    const std::vector<Case> cases = {
        {"defaults, Windows 7", "", win7, 0, {desktop, readme, menu}},
        {"defaults, Windows 8", "", win8, 0, {desktop, menu}},
        {"defaults, Windows 10", "", win10, 0, {desktop, menu}},
        {"desktop only", "ShortcutStartMenu=0\r\n", win7, 0, {desktop}},
        {"start menu only", "ShortcutDesktop=0\r\n", win7, 0, {readme, menu}},
        {"neither", "ShortcutDesktop=0\r\nShortcutStartMenu=0\r\n", win7, 0, {}},
        {"portable without choices", "", win7, FlagBit(ifPortable), {}},
        {"portable, desktop chosen", "ShortcutDesktop=1\r\n", win7, FlagBit(ifPortable), {desktop}},
    };
    for (const Case& c : cases) {
        DeleteFolderTree(settings_.Desktop);
        DeleteFolderTree(settings_.StartMenu);
        EXPECT_EQ(Run(c.integration, c.version, c.flags), c.links) << c.what;
    }
    EXPECT_EQ(kwz::WideToUtf8(Target(L"Desktop\\YAVO.lnk")), kwz::WideToUtf8(settings_.Dest + L"YAVO.exe"));
}

TEST_F(ShortcutsTest, LinkToTheSameTargetIsLeftAloneAnotherIsRewritten) {
    const kwz::TWindowsVersion win10{10, 0, 19045};
    ASSERT_EQ(Run("", win10).size(), 2u);
    const std::wstring same = scratch_.Path() + L"Desktop\\YAVO.lnk";
    const std::wstring other = scratch_.Path() + L"Programs\\YAVO\\YAVO.lnk";
    ASSERT_TRUE(kwz::CreateShellLink(other, settings_.Dest + L"Readme.txt"));
    MakeOld(same);
    MakeOld(other);
    const FILETIME old = WriteTime(same);

    Run("", win10);
    EXPECT_TRUE(SameTime(WriteTime(same), old));
    EXPECT_FALSE(SameTime(WriteTime(other), old));
    EXPECT_EQ(kwz::WideToUtf8(Target(L"Programs\\YAVO\\YAVO.lnk")), kwz::WideToUtf8(settings_.Dest + L"YAVO.exe"));
}

// A start-menu folder that is a link would put the shortcut where the link
// leads: that shortcut is not made, the others are.
TEST_F(ShortcutsTest, NoShortcutThroughALinkedFolder) {
    TScratchFolder outside;
    CreateDirectoryW(settings_.StartMenu.c_str(), nullptr);
    const testing_support::TFolderLink link(settings_.StartMenu + L"YAVO", kwz::ExcludeTrailingBackslash(outside.Path()));
    ASSERT_TRUE(link.Made());
    EXPECT_EQ(Run("", kwz::TWindowsVersion{10, 0, 19045}), (std::vector<std::string>{"Desktop\\YAVO.lnk"}));
    EXPECT_TRUE(testing_support::Names(outside.Path()).empty());
}

// Shortcuts of older versions in the shell's folders of the prefix: those of
// the names the installed version calls for go, as far as they lead into the
// installation folder. A link elsewhere (another copy of the product, the
// user's own), a file that is no link and the folder holding them stay.
TEST(RemoveShortcutsTask, NamesByInstalledVersion) {
    struct Place {
        int csidl;
        bool folder;  // a start-menu folder, else a desktop link
    };
    const Place places[] = {{kwz::CSIDL_Desktop, false},
                            {kwz::CSIDL_CommonDesktop, false},
                            {kwz::CSIDL_StartMenu, true},
                            {kwz::CSIDL_CommonPrograms, true},
                            {kwz::CSIDL_CommonStartMenu, true}};
    // The link of each place for the name.
    auto links = [&](const std::wstring& name) {
        std::vector<std::wstring> result;
        for (const Place& p : places) {
            const std::wstring folder = kwz::GetSpecialFolder(p.csidl);
            result.push_back(p.folder ? folder + name + L"\\Link.lnk" : folder + name + L".lnk");
        }
        return result;
    };
    auto link = [](const std::wstring& path, const std::wstring& target) {
        CreateDirectoryW(kwz::ExtractFilePath(path).c_str(), nullptr);
        ASSERT_TRUE(kwz::CreateShellLink(path, target)) << kwz::WideToUtf8(path);
    };
    auto exists = [](const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; };

    struct Case {
        int32_t version;
        bool old;  // the "YAVO3" shortcuts go too
    };
    TScratchFolder other;
    for (const Case& c : {Case{3900, true}, Case{4702, false}}) {
        TScratchFolder dest;
        const std::wstring own = dest.File(L"YAVO.exe"), foreign = other.File(L"YAVO.exe");
        TProductRunSettings settings;
        settings.Dest = dest.Path();
        settings.InstalledVersion = c.version;
        TProductRun run(settings);
        // What earlier tests left under these names is not this test's.
        for (const wchar_t* name : {L"YAVO", L"YAVO3", L"YAVO Other"})
            for (const auto& path : links(name))
                kwz::ExtractFileName(path) == L"Link.lnk" ? DeleteFolderTree(kwz::ExtractFilePath(path))
                                                          : DeleteFileWithRestartFallback(path);
        for (const wchar_t* name : {L"YAVO", L"YAVO3", L"YAVO Other"})
            for (const auto& path : links(name)) link(path, own);
        // Beside the own links in the start-menu folders: another copy's
        // link, and a file that is no link.
        const std::wstring menu = kwz::GetSpecialFolder(kwz::CSIDL_CommonPrograms) + L"YAVO\\";
        link(menu + L"Other copy.lnk", foreign);
        CloseHandle(CreateFileW((menu + L"notes.txt").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));

        TInstallerUpdateTaskRemoveShortcuts().Execute(nullptr);
        for (const auto& path : links(L"YAVO")) EXPECT_FALSE(exists(path)) << c.version << kwz::WideToUtf8(path);
        for (const auto& path : links(L"YAVO3")) EXPECT_EQ(exists(path), !c.old) << c.version << kwz::WideToUtf8(path);
        for (const auto& path : links(L"YAVO Other")) EXPECT_TRUE(exists(path)) << kwz::WideToUtf8(path);
        std::vector<std::wstring> left = testing_support::Names(menu);
        std::sort(left.begin(), left.end());
        EXPECT_EQ(left, (std::vector<std::wstring>{L"Other copy.lnk", L"notes.txt"}));
        EXPECT_FALSE(kwz::DirectoryExists(kwz::GetSpecialFolder(kwz::CSIDL_StartMenu) + L"YAVO\\"));

        // A desktop link of the name that leads to another copy stays.
        const std::wstring desktop = kwz::GetSpecialFolder(kwz::CSIDL_Desktop) + L"YAVO.lnk";
        link(desktop, foreign);
        TInstallerUpdateTaskRemoveShortcuts().Execute(nullptr);
        EXPECT_TRUE(exists(desktop));
        DeleteFileW(desktop.c_str());
        DeleteFolderTree(menu);
        for (const wchar_t* name : {L"YAVO3", L"YAVO Other"})
            for (const auto& path : links(name))
                kwz::ExtractFileName(path) == L"Link.lnk" ? DeleteFolderTree(kwz::ExtractFilePath(path))
                                                          : DeleteFileWithRestartFallback(path);
    }
}
