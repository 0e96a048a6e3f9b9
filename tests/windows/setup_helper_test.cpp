// Profile folders of the versions, folder copies and list filtering.
#include "product/setup_helper.h"

#include <gtest/gtest.h>

#include <memory>

#include <windows.h>

#include "core/installer.h"
#include "core/installer_errors.h"
#include "core/installer_resources.h"
#include "lib/strings.h"
#include "lib/win/file_utils.h"
#include "product/product_info_yavo.h"
#include "product/profiles.h"
#include "folder_link.h"
#include "installer_builder.h"
#include "scratch_folder.h"
#include "test_files.h"

namespace {

std::string Text(const std::wstring& s) { return kwz::WideToUtf8(s); }

using testing_support::ReadAll;

// A file of the same name and bytes in the target counts as copied; one
// with other bytes is never overwritten: the copy stops naming both files.
TEST(SetupHelperTest, CopyFolderCopiesTheTreeNeverOverwritingFiles) {
    TScratchFolder folder;
    folder.File(L"from\\a.ini", "a");
    folder.File(L"from\\Sub\\Deeper\\b.dat", "b");
    CreateDirectoryW((folder.Path() + L"from\\Empty").c_str(), nullptr);
    folder.File(L"to\\a.ini", "a");
    folder.File(L"to\\kept.txt", "kept");

    TSetupHelper::CopyFolder(folder.Path() + L"from", folder.Path() + L"to\\");
    EXPECT_EQ(ReadAll(folder.Path() + L"to\\a.ini"), "a");
    EXPECT_EQ(ReadAll(folder.Path() + L"to\\Sub\\Deeper\\b.dat"), "b");
    EXPECT_EQ(ReadAll(folder.Path() + L"to\\kept.txt"), "kept");
    // Nothing to copy in it, so it is not made.
    EXPECT_FALSE(kwz::DirectoryExists(folder.Path() + L"to\\Empty"));

    folder.File(L"to\\Sub\\Deeper\\b.dat", "theirs");
    try {
        TSetupHelper::CopyFolder(folder.Path() + L"from\\", folder.Path() + L"to\\");
        ADD_FAILURE() << "no error";
    } catch (const EInstallerInstallError& e) {
        EXPECT_EQ(Text(e.Message()), Text(L"Cannot copy \"" + folder.Path() + L"from\\Sub\\Deeper\\b.dat\" to \"" +
                                          folder.Path() + L"to\\Sub\\Deeper\\b.dat\": a different file of that name is there"));
    }
    EXPECT_EQ(ReadAll(folder.Path() + L"to\\Sub\\Deeper\\b.dat"), "theirs");
}

// Only folders that hold no file go, deepest first; a folder with a file
// keeps itself and the folders above it.
TEST(SetupHelperTest, RemoveEmptyFolders) {
    TScratchFolder folder;
    for (const wchar_t* sub : {L"old", L"old\\A", L"old\\A\\B", L"old\\C"})
        CreateDirectoryW((folder.Path() + sub).c_str(), nullptr);
    TSetupHelper::RemoveEmptyFolders(folder.Path() + L"old\\");
    EXPECT_FALSE(kwz::DirectoryExists(folder.Path() + L"old"));

    folder.File(L"kept\\A\\B\\file.txt", "x");
    CreateDirectoryW((folder.Path() + L"kept\\C").c_str(), nullptr);
    TSetupHelper::RemoveEmptyFolders(folder.Path() + L"kept");
    EXPECT_EQ(ReadAll(folder.Path() + L"kept\\A\\B\\file.txt"), "x");
    EXPECT_FALSE(kwz::DirectoryExists(folder.Path() + L"kept\\C"));
}

// A copy into a profile whose folder below is a link, or whose file is a
// second name (hard link) of a file elsewhere, writes nothing there: the
// linked folder stops the copy, and so does the second name, a file of
// other bytes. A second name with the same bytes is left as it is.
TEST(SetupHelperTest, CopyFolderNeverWritesThroughLinksInTheTarget) {
    for (const bool linkedFolder : {true, false}) {
        SCOPED_TRACE(linkedFolder ? "linked folder" : "second name");
        TScratchFolder folder;
        folder.File(L"from\\Sub\\a.txt", "old sub");
        folder.File(L"from\\cat.db", "old cat");
        const std::wstring theirs = folder.File(L"victim\\a.txt", "theirs");
        const std::wstring theirCat = folder.File(L"victim\\cat.db", "theirs");
        CreateDirectoryW((folder.Path() + L"to").c_str(), nullptr);
        ASSERT_TRUE(CreateHardLinkW((folder.Path() + L"to\\cat.db").c_str(), theirCat.c_str(), nullptr));
        std::unique_ptr<testing_support::TFolderLink> link;
        if (linkedFolder) {
            link = std::make_unique<testing_support::TFolderLink>(folder.Path() + L"to\\Sub", folder.Path() + L"victim");
            ASSERT_TRUE(link->Made());
            EXPECT_THROW(TSetupHelper::CopyFolder(folder.Path() + L"from\\", folder.Path() + L"to\\"),
                         EInstallerInstallError);
        } else {
            EXPECT_THROW(TSetupHelper::CopyFolder(folder.Path() + L"from\\", folder.Path() + L"to\\"),
                         EInstallerInstallError);
            folder.File(L"from\\cat.db", "theirs");
            TSetupHelper::CopyFolder(folder.Path() + L"from\\", folder.Path() + L"to\\");
            EXPECT_EQ(ReadAll(folder.Path() + L"to\\Sub\\a.txt"), "old sub");
        }
        EXPECT_EQ(ReadAll(theirs), "theirs");
        EXPECT_EQ(ReadAll(theirCat), "theirs");
    }
}

TEST(SetupHelperTest, CopyFolderEdges) {
    TScratchFolder folder;
    CreateDirectoryW((folder.Path() + L"empty").c_str(), nullptr);
    // An empty source copies without making the target; the same folder in
    // another case is not copied at all, even when it is missing.
    TSetupHelper::CopyFolder(folder.Path() + L"empty\\", folder.Path() + L"new\\target\\");
    EXPECT_FALSE(kwz::DirectoryExists(folder.Path() + L"new"));
    EXPECT_NO_THROW(TSetupHelper::CopyFolder(folder.Path() + L"gone\\", kwz::UpperCase(folder.Path() + L"gone\\")));

    // A missing source and a target that cannot be made fail with the
    // message naming both.
    folder.File(L"src\\x.txt");
    folder.File(L"blocker");
    struct Case {
        std::wstring source, target;
    };
    const Case cases[] = {
        {folder.Path() + L"missing\\", folder.Path() + L"t1\\"},
        {folder.Path() + L"src\\", folder.Path() + L"blocker\\t2\\"},
    };
    for (const auto& c : cases) {
        try {
            TSetupHelper::CopyFolder(c.source, c.target);
            ADD_FAILURE() << "no error for " << Text(c.source);
        } catch (const EInstallerInstallError& e) {
            EXPECT_EQ(Text(e.Message()), Text(L"Cannot copy \"" + c.source + L"\" to \"" + c.target + L"\""));
        }
    }
}

TEST(SetupHelperTest, RemoveFromListDropsEveryEntryBelowTheFolderIgnoringCase) {
    kwz::TKWZStringList list;
    list.SetText(L"C:\\Apps\\YAVO\\Skins\\a.skn\nC:\\Apps\\YAVO\\YAVO.exe\nc:\\apps\\yavo\\skins\\Sub\\b.skn\n"
                 L"C:\\Apps\\YAVO\\SkinsOld.txt\nC:\\Apps\\YAVO\\Plugins\\p.dll\n");
    TSetupHelper::RemoveFromList(list, L"C:\\Apps\\YAVO\\Skins\\");
    EXPECT_EQ(Text(list.Text()), "C:\\Apps\\YAVO\\YAVO.exe\r\nC:\\Apps\\YAVO\\SkinsOld.txt\r\nC:\\Apps\\YAVO\\Plugins\\p.dll\r\n");
}

TEST(ProfileHelperTest, ProfileFolderByAccountAndVersion) {
    TScratchFolder folder;
    folder.File(L"YAVO.ini", "[System]\r\nVersion=3600\r\n");
    testing_support::TInstallerBuilder builder(ClassOf<TInstallerProductInfo, TProductInfoYAVO>(L"TProductInfoYAVO"));
    builder.Settings({{L"ProductName", L"YAVO"}, {L"ProductVersionId", L"5109"}})
        .Start(L"/AUTO=\"" + folder.Path() + L"\"", L"");
    const kwz::TKWZUserAccountInfo account{L"alice", L"C:\\Users\\alice\\AppData\\Roaming\\", L"C:\\Users\\alice\\"};

    EXPECT_EQ(Text(TInstallerProfileHelper::GetProfilePath(nullptr, 5109)), Text(folder.Path() + L"Profile\\"));
    EXPECT_EQ(Text(TInstallerProfileHelper::GetProfilePath(&account, 4000)), "C:\\Users\\alice\\AppData\\Roaming\\YAVO\\");
    EXPECT_EQ(Text(TInstallerProfileHelper::GetProfilePath(&account, 3999)), "C:\\Users\\alice\\AppData\\Roaming\\YAVO3\\");
    EXPECT_EQ(Text(TInstallerProfileHelper::GetNewProfilePath(&account)), "C:\\Users\\alice\\AppData\\Roaming\\YAVO\\");
    EXPECT_EQ(Text(TInstallerProfileHelper::GetOldProfilePath(&account)), "C:\\Users\\alice\\AppData\\Roaming\\YAVO3\\");
    EXPECT_EQ(Text(TInstallerProfileHelper::GetOldProfilePath(nullptr)), Text(folder.Path() + L"Profile\\"));

    TInstallerProfileInfoList profiles;
    profiles.Add(L"SingleUser", L"new\\", L"old\\");
    profiles.Add(L"alice", L"a\\", L"b\\");
    const TInstallerProfileInfo* first = &profiles.Items(0);
    for (int i = 0; i < 50; ++i) profiles.Add(L"x", L"", L"");
    EXPECT_EQ(first, &profiles.Items(0));  // references held by tasks stay valid
    EXPECT_EQ(Text(profiles.Items(1).Name + profiles.Items(1).NewPath + profiles.Items(1).OldPath), "alicea\\b\\");
}

}  // namespace
