// Lists of files to archive, and unregistering COM servers.
#include "core/file_list.h"

#include <gtest/gtest.h>

#include <windows.h>

#include "core/active_x.h"
#include "lib/strings.h"
#include "scratch_folder.h"

namespace {

std::string Text(const std::wstring& s) { return kwz::WideToUtf8(s); }

// Collects each item's TargetName in list order, as UTF-8 so that gtest can print a mismatch.
std::vector<std::string> Targets(const TInstallerFileList& list) {
    std::vector<std::string> targets;
    for (const auto& item : list) targets.push_back(Text(item.TargetName));
    return targets;
}

class FileListTest : public ::testing::Test {
protected:
    void SetUp() override {
        // One file per folder, so that the file system's own order of files
        // does not matter.
        for (const wchar_t* file : {L"root.txt", L"10\\ten.txt", L"2\\two.txt", L"2\\x\\deep.txt",
                                    L"Skins\\skin.txt", L"Backup\\old.zip", L"1\\one.txt"})
            folder_.File(file);
    }
    TScratchFolder folder_;
};

TEST_F(FileListTest, AddFolderListsFilesBeforeSubfoldersInNaturalOrder) {
    TInstallerFileList list;
    list.Add(L"C:\\first.txt", L"first.txt");
    list.AddFolder(folder_.Path(), L"", L"Program\\");
    // The entry added by hand stays first; all of "2\\x" comes before "10", so each subfolder's
    // whole content follows right after it, before the next sibling.
    EXPECT_EQ(Targets(list), (std::vector<std::string>{"first.txt", "Program\\root.txt", "Program\\1\\one.txt",
                                                       "Program\\2\\two.txt", "Program\\2\\x\\deep.txt",
                                                       "Program\\10\\ten.txt", "Program\\Backup\\old.zip",
                                                       "Program\\Skins\\skin.txt"}));
    ASSERT_EQ(list.Count(), 8u);
    // Item 5 is "Program\\10\\ten.txt": its source is the scanned folder plus the relative part,
    // without the target prefix.
    EXPECT_EQ(Text(list.Items(5).SourcePath), Text(folder_.Path() + L"10\\ten.txt"));
}

TEST_F(FileListTest, AddFolderSkipsTheExcludedFolderIgnoringCase) {
    TInstallerFileList list;
    // The exclusion is given in upper case ("BACKUP\\") and still skips "Backup".
    list.AddFolder(folder_.Path(), kwz::UpperCase(folder_.Path() + L"backup\\"), L"");
    // A second call appends after the first call's items; its exclusion drops "2\\x", so only
    // "Two\\two.txt" follows.
    list.AddFolder(folder_.Path() + L"2\\", folder_.Path() + L"2\\x\\", L"Two\\");
    EXPECT_EQ(Targets(list), (std::vector<std::string>{"root.txt", "1\\one.txt", "2\\two.txt", "2\\x\\deep.txt",
                                                       "10\\ten.txt", "Skins\\skin.txt", "Two\\two.txt"}));
    // The folder itself excluded: nothing.
    TInstallerFileList none;
    none.AddFolder(folder_.Path(), folder_.Path(), L"");
    EXPECT_EQ(none.Count(), 0u);
}

TEST(FileList, RemoveByNameComparesTheFileNamePartIgnoringCase) {
    TInstallerFileList list;
    for (const wchar_t* path : {L"C:\\a\\Setup.ini", L"C:\\b\\setup.ini.bak", L"D:SETUP.INI", L"C:\\c/setup.ini",
                                L"setup.ini", L"C:\\setup.ini\\other.ini", L"C:\\x\\Setup.ini"})
        list.Add(path, L"t");
    // Removed are the five whose part after the last "\\", "/" or drive colon is "setup.ini" in
    // any case; "setup.ini.bak" differs, and "other.ini" has the name only in its folder part.
    list.RemoveByName(L"setup.ini");
    ASSERT_EQ(list.Count(), 2u);
    EXPECT_EQ(Text(list.Items(0).SourcePath), "C:\\b\\setup.ini.bak");
    EXPECT_EQ(Text(list.Items(1).SourcePath), "C:\\setup.ini\\other.ini");
}

TEST(FileListActiveX, LibraryThatDoesNotLoadIsSkippedAndTheStateRestored) {
    TScratchFolder folder;
    const std::wstring notALibrary = folder.File(L"broken.dll", "not a library");
    wchar_t before[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, before);
    // SetErrorMode returns the previous mode, kept here to restore it at the end.
    const UINT mode = SetErrorMode(SEM_NOGPFAULTERRORBOX);

    TInstallerActiveX::Unregister(notALibrary);
    TInstallerActiveX::Unregister(folder.Path() + L"missing.dll");

    wchar_t after[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, after);
    EXPECT_EQ(Text(after), Text(before));
    // Getting back exactly the mode set above shows that Unregister restored the error mode it may
    // change.
    EXPECT_EQ(SetErrorMode(mode), UINT{SEM_NOGPFAULTERRORBOX});
}

}  // namespace
