// The uninstallation's file removal in process: the recorded files, the
// folder list and its marks by the choices, and what must stay.
#include "product/uninstall_files_action.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>

#include "core/application_repository.h"
#include "core/installation_identity.h"
#include "core/installer.h"
#include "core/installer_errors.h"
#include "folder_link.h"
#include "installer_builder.h"
#include "lib/strings.h"
#include "lib/win/file_utils.h"
#include "lib/win/shell_folders.h"
#include "lib/win/shell_links.h"
#include "lib/win/user_accounts.h"
#include "product/product_info_yavo.h"
#include "scratch_folder.h"
#include "test_files.h"

using test_packages::Utf8File;

namespace {

std::string Text(const std::wstring& s) { return kwz::WideToUtf8(s); }

// A product name of its own, so that the users' profile folders this test
// deletes are its own.
constexpr wchar_t kProduct[] = L"YAVO-UninstallTest";

std::string Script() {
    return "<?xml version=\"1.0\"?><setup><product><Settings><S name=\"ProductName\" value=\"" + Text(kProduct) +
           "\"/><S name=\"ProductVersionId\" value=\"5109\"/></Settings><Components/></product></setup>";
}

// "Uninstall.ini" with the records in order, and further lines of the
// section.
std::string UninstallIni(const std::vector<std::wstring>& records, const std::wstring& more = L"") {
    std::wstring text = L"[Uninstall]\r\n";
    for (size_t i = 0; i < records.size(); ++i) text += std::to_wstring(i) + L"=" + records[i] + L"\r\n";
    text += L"Count=" + std::to_wstring(records.size()) + L"\r\n" + more;
    return Utf8File(text);
}

class UninstallFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        dest_ = scratch_.Path() + L"Dest\\";
        CreateDirectoryW(dest_.c_str(), nullptr);
    }

    // An uninstaller of dest_ whose data package records the given files.
    TInstaller& Uninstaller(const std::vector<std::wstring>& records, const std::wstring& args = L"/AUTO /SILENT",
                            const std::wstring& more = L"") {
        const std::wstring english = testing_support::EnglishTexts(L"[Common]\r\nA9=Removing\r\n");
        builder_.Packages(testing_support::SetupFiles(Script(), english), {{L"Uninstall.ini", UninstallIni(records, more)}});
        TInstaller& installer = builder_.Start(args);
        installer.SetDestPath(dest_);
        return installer;
    }
    void SetChoice(const wchar_t* key, bool value) { builder_.Installer().Options.WriteBool(L"Common", key, value); }
    std::wstring Relative(const std::wstring& path) const {
        return kwz::StartsText(dest_, path) ? path.substr(dest_.size()) : path;
    }

    TScratchFolder scratch_;
    std::wstring dest_;
    testing_support::TInstallerBuilder builder_{
        ClassOf<TInstallerProductInfo, TProductInfoYAVO>(L"TProductInfoYAVO")};
};

// Records leading outside the installation folder are skipped, never
// deleted; a file recorded twice is listed (and counted) once.
TEST_F(UninstallFilesTest, FileListKeepsOnlyRecordsInsideTheInstallation) {
    const std::wstring outside = scratch_.File(L"outside.txt");
    scratch_.File(L"Dest\\YAVO.exe");
    scratch_.File(L"Dest\\Plugins\\a.dll");
    const std::wstring drive = dest_.substr(0, 2);
    Uninstaller({L"YAVO.exe", L"yavo.EXE", L"Plugins\\a.dll", L"..\\outside.txt", L"Plugins\\..\\..\\outside.txt",
                 L"Plugins\\.. \\..\\outside.txt", L"Plugins/../../outside.txt", drive + L"outside.txt",
                 outside, L"\\" + outside.substr(3), L"\\\\server\\share\\x.txt", L"/x.txt", L"YAVO.exe:stream",
                 L""},
                L"");
    const auto files = TInstallerActionUninstallFiles::CreateFileList();
    ASSERT_EQ(files->Count(), 2u) << Text(files->Text());
    EXPECT_EQ(Text((*files)[0]), Text(dest_ + L"YAVO.exe"));
    EXPECT_EQ(Text((*files)[1]), Text(dest_ + L"Plugins\\a.dll"));

    TInstallerActionUninstallFiles action;
    std::vector<int32_t> progress;
    action.OnProgress = [&](TInstallerAction& sender) { progress.push_back(sender.Progress()); };
    action.Execute();
    EXPECT_TRUE(kwz::FileExists(outside));
    EXPECT_FALSE(kwz::FileExists(dest_ + L"YAVO.exe"));
    EXPECT_FALSE(kwz::DirectoryExists(dest_ + L"Plugins"));
    // Two files and one folder: a third each.
    EXPECT_EQ(progress, (std::vector<int32_t>{33, 67, 100}));
}

TEST_F(UninstallFilesTest, FolderListDeepestFirstThenMarkedByTheChoices) {
    for (const wchar_t* sub : {L"A\\B\\x", L"A\\C\\x", L"Profile\\x", L"!Backup\\x"}) scratch_.File(L"Dest\\" + std::wstring(sub));
    const std::wstring appData = kwz::GetSpecialFolder(0x001A);
    const std::wstring ownProfile = appData + kProduct + L"\\";
    struct Case {
        const char* what;
        std::wstring args;
        int removeBackups;  // -1: not chosen
        int removeContent;
        const char* config;
        std::vector<std::wstring> marked;
    };
    const std::vector<Case> cases = {
        {"default", L"", -1, -1, "", {}},
        {"automatic default", L"/AUTO /SILENT", -1, -1, "", {L"!Backup\\"}},
        {"automatic, backups kept", L"/AUTO /SILENT", 0, -1, "", {}},
        {"RemoveBackups", L"", 1, -1, "", {L"!Backup\\"}},
        {"RemoveContent", L"", 0, 1, "", {L"Profile\\"}},
        {"both", L"", 1, 1, "", {L"!Backup\\", L""}},
        {"RemoveContent, UserMode 1", L"", 0, 1, "[System]\r\nUserMode=1\r\n", {L"Profile\\", ownProfile}},
        {"RemoveContent, UserMode missing", L"", 0, 1, "[System]\r\nVersion=5109\r\n", {L"Profile\\"}},
    };
    for (const auto& c : cases) {
        scratch_.File(L"Dest\\YAVO.ini", c.config);
        Uninstaller({}, c.args);
        if (c.removeBackups >= 0) SetChoice(L"RemoveBackups", c.removeBackups);
        if (c.removeContent >= 0) SetChoice(L"RemoveContent", c.removeContent);
        const auto folders = TInstallerActionUninstallFiles::CreateFolderList();

        std::vector<std::wstring> unmarked, marked;
        for (const auto& folder : folders) (folder.Marked ? marked : unmarked).push_back(Relative(folder.Path));
        // Every subfolder once, each after its own subfolders.
        ASSERT_EQ(unmarked.size(), 5u) << c.what;
        const auto at = [&](const wchar_t* name) { return std::find(unmarked.begin(), unmarked.end(), name) - unmarked.begin(); };
        EXPECT_LT(at(L"A\\B\\"), at(L"A\\")) << c.what;
        EXPECT_LT(at(L"A\\C\\"), at(L"A\\")) << c.what;
        EXPECT_LT(at(L"Profile\\"), 5) << c.what;
        EXPECT_LT(at(L"!Backup\\"), 5) << c.what;
        // The users' profiles: every account's, this user's first.
        if (marked.size() > c.marked.size() && c.marked.back() == ownProfile) marked.resize(c.marked.size());
        std::vector<std::string> got, want;
        for (const auto& m : marked) got.push_back(Text(m));
        for (const auto& m : c.marked) want.push_back(Text(m));
        EXPECT_EQ(got, want) << c.what;
    }
}

// The default choices delete the recorded files and the folders they empty:
// a folder with a file the user added stays, with its parents, and so do
// the backups and the installation folder. Both choices delete everything,
// the users' profiles too.
TEST_F(UninstallFilesTest, DeletesWhatTheChoicesSay) {
    const std::wstring ownProfile = kwz::GetSpecialFolder(0x001A) + kProduct + L"\\";
    const std::vector<std::wstring> records = {L"YAVO.exe", L"A\\B\\lib.dll", L"A\\C\\data.bin", L"Uninstall.exe",
                                               L"Uninstall.dat"};
    auto makeInstallation = [&] {
        for (const auto& record : records) scratch_.File(L"Dest\\" + record);
        scratch_.File(L"Dest\\A\\B\\user.txt");
        scratch_.File(L"Dest\\!Backup\\z Before install.zip");
        scratch_.File(L"Dest\\YAVO.ini", "[System]\r\nUserMode=1\r\n");
        CreateDirectoryW(ownProfile.c_str(), nullptr);
        CopyFileW((dest_ + L"YAVO.ini").c_str(), (ownProfile + L"settings.ini").c_str(), FALSE);
    };

    makeInstallation();
    Uninstaller(records, L"");
    TInstallerActionUninstallFiles().Execute();
    for (const auto& record : records) EXPECT_FALSE(kwz::FileExists(dest_ + record)) << Text(record);
    EXPECT_TRUE(kwz::FileExists(dest_ + L"A\\B\\user.txt"));
    EXPECT_FALSE(kwz::DirectoryExists(dest_ + L"A\\C"));
    EXPECT_TRUE(kwz::FileExists(dest_ + L"!Backup\\z Before install.zip"));
    EXPECT_TRUE(kwz::FileExists(dest_ + L"YAVO.ini"));  // not recorded here
    EXPECT_TRUE(kwz::DirectoryExists(ownProfile));

    // A link inside the folder is removed as a link; what it leads to stays.
    const std::wstring kept = scratch_.File(L"Outside\\keep.txt");
    makeInstallation();
    const testing_support::TFolderLink link(dest_ + L"Linked", scratch_.Path() + L"Outside");
    ASSERT_TRUE(link.Made());
    Uninstaller(records, L"");
    SetChoice(L"RemoveBackups", true);
    SetChoice(L"RemoveContent", true);
    TInstallerActionUninstallFiles().Execute();
    // Windows removes the link and then the folder. Wine cannot remove a
    // host's link with RemoveDirectoryW (it tries the folder the link leads
    // to), so there the link alone stays.
    const auto left = testing_support::Names(dest_);
    EXPECT_TRUE(left.empty() || left == std::vector<std::wstring>{L"Linked"}) << left.size();
    EXPECT_FALSE(kwz::DirectoryExists(dest_) && left.empty());
    EXPECT_FALSE(kwz::DirectoryExists(ownProfile));
    EXPECT_TRUE(kwz::FileExists(kept));
    DeleteFolderTree(ownProfile);
}

// The shortcuts and the uninstall registration go after the files: at every
// step of the removal (where a kill may stop it) the installation is still
// listed and started, so an interrupted uninstallation can be run again.
// A registration that names another copy of the product stays. Temporary
// files that an interrupted write left go with the recorded files.
TEST_F(UninstallFilesTest, ShortcutsAndRegistrationGoAfterTheFiles) {
    TScratchFolder elsewhere;
    const std::wstring programs = kwz::GetSpecialFolder(kwz::CSIDL_CommonPrograms) + L"YAVO\\";
    // The prefix's start menu is shared with the end-to-end runs: a link of
    // another installation left there would rightly keep the folder.
    DeleteFolderTree(programs);
    for (const std::wstring& registered : {elsewhere.Path(), dest_}) {
        SCOPED_TRACE(Text(registered));
        const std::vector<std::wstring> records = {L"YAVO.exe", L"A\\lib.dll", L"Uninstall.exe", L"Uninstall.dat"};
        for (const auto& record : records) scratch_.File(L"Dest\\" + record);
        scratch_.File(L"Dest\\~yp1F0.tmp");
        scratch_.File(L"Dest\\A\\~ypC.tmp");
        TInstallerApplicationRepository::Register(kProduct, registered + L"Uninstall.exe", L"5.10", L"", L"");
        const std::wstring shortcut = programs + L"YAVO.lnk";
        CreateDirectoryW(programs.c_str(), nullptr);
        ASSERT_TRUE(kwz::CreateShellLink(shortcut, dest_ + L"YAVO.exe"));
        Uninstaller(records, L"");
        TInstallerActionUninstallFiles action;
        std::wstring path;
        size_t listed = 0, started = 0, reports = 0;
        action.OnProgress = [&](TInstallerAction&) {
            ++reports;
            listed += TInstallerApplicationRepository::GetInstallPath(kProduct, path) ? 1 : 0;
            started += kwz::FileExists(shortcut) ? 1 : 0;
        };
        action.Execute();
        EXPECT_EQ(reports, 7u);  // four records, two leftovers, one folder
        EXPECT_EQ(listed, reports);
        EXPECT_EQ(started, reports);
        EXPECT_FALSE(kwz::DirectoryExists(programs));
        EXPECT_EQ(TInstallerApplicationRepository::GetInstallPath(kProduct, path), registered != dest_);
        EXPECT_EQ(testing_support::Names(dest_), std::vector<std::wstring>{});
        TInstallerApplicationRepository::Unregister(kProduct);
    }
}

// A recorded file whose folder has become a link (here "Plugins", and a
// folder below it) is someone else's file of that name: it stays, and so
// does everything the link leads to.
TEST_F(UninstallFilesTest, RecordedFilesBehindALinkStay) {
    const std::wstring theirs = scratch_.File(L"Victim\\yavo_ape.dll", "theirs");
    const std::wstring deeper = scratch_.File(L"Victim\\Sub\\b.dll", "theirs");
    scratch_.File(L"Dest\\YAVO.exe");
    const testing_support::TFolderLink link(dest_ + L"Plugins", scratch_.Path() + L"Victim");
    ASSERT_TRUE(link.Made());
    Uninstaller({L"YAVO.exe", L"Plugins\\yavo_ape.dll", L"Plugins\\Sub\\b.dll"}, L"");
    const auto files = TInstallerActionUninstallFiles::CreateFileList();
    ASSERT_EQ(files->Count(), 1u) << Text(files->Text());
    TInstallerActionUninstallFiles().Execute();
    EXPECT_FALSE(kwz::FileExists(dest_ + L"YAVO.exe"));
    EXPECT_EQ(testing_support::ReadAll(theirs), "theirs");
    EXPECT_EQ(testing_support::ReadAll(deeper), "theirs");
}

// An uninstaller whose folder is not the product's own refuses before
// anything is read or deleted.
TEST_F(UninstallFilesTest, RefusesAProtectedFolder) {
    Uninstaller({L"x"});
    for (const std::wstring& folder : {std::wstring(L"C:\\"), kwz::GetSpecialFolder(0x0005)}) {
        try {
            builder_.Installer().SetDestPath(folder);
            ADD_FAILURE() << Text(folder);
        } catch (const EInstallerDestinationError& e) {
            EXPECT_EQ(Text(e.Message()).rfind("Cannot uninstall from \"" + Text(folder) + "\": it is ", 0), 0u)
                << Text(e.Message());
            EXPECT_NE(Text(e.Message()).find("Nothing was removed."), std::string::npos);
        }
    }
}

}  // namespace

// An uninstaller removes only the installation its data package was written
// for: the folder it names, holding the installation. An older version's
// data package names none: the registration or the product's configuration
// file shows the installation. Whether it was portable comes from the data
// package, else from the folder.
TEST_F(UninstallFilesTest, BelongsOnlyToItsOwnInstallation) {
    TScratchFolder other;
    const std::wstring folderKey = L"Folder=" + dest_ + L"\r\n";
    struct Case {
        const char* what;
        std::wstring more;        // keys of the data package
        std::wstring registered;  // the folder the registration names
        std::vector<std::wstring> files;
        std::string refusal;      // empty: accepted
    };
    const Case cases[] = {
        {"its folder, holding the installation", folderKey, L"", {L"YAVO.exe"}, ""},
        {"its folder, only the configuration left", folderKey, L"", {L"YAVO.ini"}, ""},
        {"another folder", L"Folder=" + other.Path() + L"\r\n", L"", {L"YAVO.exe", L"YAVO.ini"},
         "this uninstaller belongs to the installation in \"" + Text(other.Path()) + "\"."},
        {"its folder, emptied", folderKey, L"", {}, "the folder no longer holds the installation."},
        {"older version, registered here", L"", dest_, {}, ""},
        {"older version, configuration here", L"", other.Path(), {L"YAVO.ini"}, ""},
        {"older version, a file of a recorded name", L"", other.Path(), {L"YAVO.exe"},
         "the folder holds neither the registered installation nor its configuration file."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& file : c.files) scratch_.File(L"Dest\\" + file);
        if (!c.registered.empty())
            TInstallerApplicationRepository::Register(kProduct, c.registered + L"Uninstall.exe", L"5.10", L"", L"");
        TInstaller& installer = Uninstaller({L"YAVO.exe", L"Uninstall.exe"}, L"/AUTO /SILENT", c.more);
        std::string refusal;
        try {
            CheckUninstallerBelongsToDestination(installer);
        } catch (const EInstallerDestinationError& e) {
            refusal = Text(e.Message());
        }
        if (c.refusal.empty())
            EXPECT_EQ(refusal, "");
        else
            EXPECT_EQ(refusal, "Cannot uninstall from \"" + Text(dest_) + "\": " + c.refusal + " Nothing was removed.");
        TInstallerApplicationRepository::Unregister(kProduct);
        for (const auto& file : c.files) DeleteFileW((dest_ + file).c_str());
    }

    for (const auto& [more, portable] : {std::pair<std::wstring, bool>{L"Portable=1\r\n", true},
                                         {L"Portable=0\r\n", false}, {L"", false}}) {
        EXPECT_EQ(UninstallingPortableInstallation(Uninstaller({L"YAVO.exe"}, L"", more)), portable) << Text(more);
    }
    // Without the key the mode follows the configuration file.
    scratch_.File(L"Dest\\YAVO.ini", "[System]\r\nVersion=5000\r\nUserMode=0\r\n");
    EXPECT_TRUE(UninstallingPortableInstallation(Uninstaller({L"YAVO.exe"}, L"")));
    EXPECT_FALSE(UninstallingPortableInstallation(Uninstaller({L"YAVO.exe"}, L"", L"Portable=0\r\n")));
}
