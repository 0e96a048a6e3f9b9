// Deleting files with the restart fallback, and folder trees.
#include "core/file_deletion.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <optional>

#include "lib/strings.h"
#include "lib/win/file_utils.h"
#include "lib/win/registry.h"
#include "lib/win/shell_folders.h"
#include "mapped_image.h"
#include "pending_renames.h"
#include "scratch_folder.h"

namespace {

using testing_support::TPendingRenames;

std::string Text(const std::wstring& s) { return kwz::WideToUtf8(s); }

// A file opened by this process without any sharing: it can be neither
// deleted nor moved.
class TLockedFile {
public:
    explicit TLockedFile(const std::wstring& path)
        : handle_(CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr)) {}
    ~TLockedFile() {
        if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    }
    TLockedFile(const TLockedFile&) = delete;
    TLockedFile& operator=(const TLockedFile&) = delete;
    bool IsOpen() const { return handle_ != INVALID_HANDLE_VALUE; }

private:
    HANDLE handle_;
};

// A copy of this test program, mapped as an image as a running program or a
// loaded library is: it cannot be deleted, but it can be moved.
class TMappedProgram {
public:
    explicit TMappedProgram(const std::wstring& path) {
        if (CopyFileW(kwz::ExecutablePath().c_str(), path.c_str(), FALSE)) image_.emplace(path);
    }
    bool IsMapped() const { return image_ && image_->IsMapped(); }

private:
    std::optional<testing_support::TMappedImage> image_;
};

class FileDeletionTest : public ::testing::Test {
protected:
    void SetUp() override { ResetRestartRequired(); }
    void TearDown() override { ResetRestartRequired(); }
    TScratchFolder folder_;
};

TEST_F(FileDeletionTest, DeletesFilesWhateverTheirAttributes) {
    for (DWORD attributes : {DWORD{FILE_ATTRIBUTE_NORMAL}, DWORD{FILE_ATTRIBUTE_READONLY},
                             DWORD{FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM}}) {
        const std::wstring file = folder_.File(L"file.txt");
        ASSERT_TRUE(SetFileAttributesW(file.c_str(), attributes));
        EXPECT_TRUE(DeleteFileWithRestartFallback(file)) << attributes;
        EXPECT_FALSE(kwz::FileExists(file)) << attributes;
    }
    EXPECT_FALSE(RestartRequired());
}

TEST_F(FileDeletionTest, IgnoresWhatIsNotAnExistingFile) {
    CreateDirectoryW((folder_.Path() + L"folder").c_str(), nullptr);
    EXPECT_TRUE(DeleteFileWithRestartFallback(folder_.Path() + L"missing.txt"));
    DeleteFileWithRestartFallback(folder_.Path() + L"folder");
    EXPECT_TRUE(kwz::DirectoryExists(folder_.Path() + L"folder"));
    EXPECT_FALSE(RestartRequired());
}

TEST_F(FileDeletionTest, ProgramInUseIsMovedToTheTempFolderAndDeletedAtRestart) {
    TPendingRenames pending;
    const std::wstring file = folder_.Path() + L"in use.exe";
    std::wstring moved;
    {
        TMappedProgram program(file);
        ASSERT_TRUE(program.IsMapped());
        ASSERT_FALSE(DeleteFileW(file.c_str())) << "the plain deletion must fail for this test";

        EXPECT_TRUE(DeleteFileWithRestartFallback(file));
        EXPECT_FALSE(kwz::FileExists(file));
        EXPECT_TRUE(RestartRequired());

        // The last pair of the system's list deletes the moved file: a
        // temporary name of prefix "delete" (of which the system keeps the
        // first three characters) in the temporary folder.
        const auto entries = TPendingRenames::Entries();
        ASSERT_GE(entries.size(), 2u);
        EXPECT_EQ(Text(entries.back()), "");
        moved = entries[entries.size() - 2];
        if (kwz::StartsText(L"\\??\\", moved)) moved.erase(0, 4);
        EXPECT_TRUE(kwz::StartsText(kwz::GetTempFolder() + L"del", moved)) << Text(moved);
        EXPECT_TRUE(kwz::FileExists(moved));
    }
    DeleteFileW(moved.c_str());
}

TEST_F(FileDeletionTest, FileLockedWithoutSharingStaysAndNothingIsScheduled) {
    TPendingRenames pending;
    const auto before = TPendingRenames::Entries();
    const std::wstring file = folder_.File(L"locked.txt");
    TLockedFile lock(file);
    ASSERT_TRUE(lock.IsOpen());

    EXPECT_FALSE(DeleteFileWithRestartFallback(file));
    EXPECT_TRUE(kwz::FileExists(file));
    EXPECT_FALSE(RestartRequired());
    EXPECT_EQ(TPendingRenames::Entries(), before);
}

TEST_F(FileDeletionTest, DeletesAFolderTreeMovingProgramsInUse) {
    TPendingRenames pending;
    const std::wstring tree = folder_.Path() + L"Tree\\";
    folder_.File(L"Tree\\a.txt");
    const std::wstring readOnly = folder_.File(L"Tree\\Sub\\read only.txt");
    SetFileAttributesW(readOnly.c_str(), FILE_ATTRIBUTE_READONLY);
    folder_.File(L"Tree\\Sub\\Deeper\\b.txt");
    CreateDirectoryW((tree + L"Empty").c_str(), nullptr);
    CreateDirectoryW((tree + L"Sub\\Bin").c_str(), nullptr);
    std::wstring moved;
    {
        TMappedProgram program(tree + L"Sub\\Bin\\player.exe");
        ASSERT_TRUE(program.IsMapped());
        EXPECT_TRUE(DeleteFolderTree(tree));
        EXPECT_FALSE(kwz::DirectoryExists(tree));
        EXPECT_TRUE(RestartRequired());
        // The moved copy is deleted by the system at restart; here by hand.
        const auto entries = TPendingRenames::Entries();
        ASSERT_GE(entries.size(), 2u);
        moved = entries[entries.size() - 2];
        if (kwz::StartsText(L"\\??\\", moved)) moved.erase(0, 4);
    }
    DeleteFileW(moved.c_str());

    // Given without trailing backslash, and a folder that is not there.
    folder_.File(L"Other\\c.txt");
    EXPECT_TRUE(DeleteFolderTree(folder_.Path() + L"Other"));
    EXPECT_FALSE(kwz::DirectoryExists(folder_.Path() + L"Other"));
    EXPECT_TRUE(DeleteFolderTree(folder_.Path() + L"Missing\\"));
}

TEST_F(FileDeletionTest, FolderTreeStopsAtAFileThatStays) {
    const std::wstring tree = folder_.Path() + L"Tree\\";
    const std::wstring first = folder_.File(L"Tree\\first.txt");
    const std::wstring locked = folder_.File(L"Tree\\Sub\\locked.txt");
    TLockedFile lock(locked);
    ASSERT_TRUE(lock.IsOpen());

    EXPECT_FALSE(DeleteFolderTree(tree));
    // The files of a folder go before its subfolders.
    EXPECT_FALSE(kwz::FileExists(first));
    EXPECT_TRUE(kwz::FileExists(locked));
    EXPECT_TRUE(kwz::DirectoryExists(tree));
}

TEST_F(FileDeletionTest, FolderTreeRemovesALinkedFolderWithoutEnteringIt) {
    TScratchFolder outside;
    const std::wstring kept = outside.File(L"keep.txt");
    folder_.File(L"Tree\\a.txt");
    const std::wstring link = folder_.Path() + L"Tree\\Link";
    if (!CreateSymbolicLinkW(link.c_str(), kwz::ExcludeTrailingBackslash(outside.Path()).c_str(),
                             SYMBOLIC_LINK_FLAG_DIRECTORY))
        GTEST_SKIP() << "no folder links here";

    EXPECT_TRUE(DeleteFolderTree(folder_.Path() + L"Tree\\"));
    EXPECT_FALSE(kwz::DirectoryExists(folder_.Path() + L"Tree"));
    EXPECT_TRUE(kwz::FileExists(kept));
}

// A drive root, a shell folder or one that holds one is never deleted into.
// Each holds a marker that sorts first and a locked file that sorts last: a
// deletion that went ahead would take the marker and stop at the locked file,
// so even a failing run harms nothing else of the prefix.
TEST_F(FileDeletionTest, FolderTreeRefusesProtectedFolders) {
    const std::wstring documents = kwz::GetSpecialFolder(0x0005);
    const std::wstring desktop = kwz::GetSpecialFolder(kwz::CSIDL_Desktop);
    ASSERT_FALSE(documents.empty());
    ASSERT_FALSE(desktop.empty());
    struct Case {
        std::wstring folder;
        bool deleted;
    };
    const Case cases[] = {
        {L"C:\\", false},
        {L"C:", false},
        {documents, false},
        {kwz::ExcludeTrailingBackslash(desktop), false},
        {kwz::ExcludeTrailingBackslash(kwz::ExtractFilePath(kwz::ExcludeTrailingBackslash(documents))), false},
        {folder_.Path() + L"Normal\\", true},
    };
    for (const auto& c : cases) {
        const std::wstring folder = kwz::IncludeTrailingBackslash(c.folder == L"C:" ? L"C:\\" : c.folder);
        CreateDirectoryW(folder.c_str(), nullptr);
        const std::wstring marker = folder + L"!yavo-marker.txt";
        const std::wstring locked = folder + L"~yavo-locked.txt";
        folder_.File(L"source");
        ASSERT_TRUE(CopyFileW((folder_.Path() + L"source").c_str(), marker.c_str(), FALSE)) << Text(marker);
        ASSERT_TRUE(CopyFileW((folder_.Path() + L"source").c_str(), locked.c_str(), FALSE)) << Text(locked);
        {
            TLockedFile lock(c.deleted ? std::wstring() : locked);
            EXPECT_EQ(DeleteFolderTree(c.folder), c.deleted) << Text(c.folder);
        }
        EXPECT_EQ(kwz::FileExists(marker), !c.deleted) << Text(c.folder);
        EXPECT_EQ(kwz::DirectoryExists(folder), !c.deleted) << Text(c.folder);
        DeleteFileW(marker.c_str());
        DeleteFileW(locked.c_str());
    }
}

}  // namespace

// Where nothing puts a file back (an uninstallation), one that can be neither
// deleted nor moved is scheduled where it stands, and a folder holding only
// such files after them; the run then needs a restart. A file that can be
// moved goes aside as before.
TEST_F(FileDeletionTest, InPlaceScheduleForFilesNothingReplaces) {
    TPendingRenames keep;
    const std::wstring held = folder_.File(L"Tree\\Sub\\held.txt");
    const std::wstring other = folder_.File(L"Tree\\other.txt");
    TLockedFile lock(held);
    ASSERT_TRUE(lock.IsOpen());
    const size_t before = TPendingRenames::Entries().size();

    EXPECT_FALSE(DeleteFolderTree(folder_.Path() + L"Tree\\", true));
    EXPECT_TRUE(RestartRequired());
    EXPECT_FALSE(kwz::FileExists(other));
    EXPECT_TRUE(kwz::FileExists(held));
    const std::vector<std::wstring> entries = TPendingRenames::Entries();
    ASSERT_EQ(entries.size(), before + 6);
    // The file, then its folders, innermost first, each to nothing.
    const std::wstring expected[] = {held, folder_.Path() + L"Tree\\Sub", folder_.Path() + L"Tree"};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(Text(kwz::UpperCase(entries[before + 2 * i])), Text(kwz::UpperCase(L"\\??\\" + expected[i])));
        EXPECT_TRUE(entries[before + 2 * i + 1].empty());
    }

    // Alone, the same; without the uninstallation's schedule it stays.
    ResetRestartRequired();
    const std::wstring second = folder_.File(L"second.txt");
    TLockedFile secondLock(second);
    EXPECT_FALSE(DeleteFileWithRestartFallback(second));
    EXPECT_FALSE(RestartRequired());
    EXPECT_TRUE(DeleteFileNowOrAtRestart(second));
    EXPECT_TRUE(RestartRequired());
    const std::vector<std::wstring> after = TPendingRenames::Entries();
    ASSERT_EQ(after.size(), entries.size() + 2);
    EXPECT_EQ(Text(kwz::UpperCase(after[entries.size()])), Text(kwz::UpperCase(L"\\??\\" + second)));
    EXPECT_TRUE(after.back().empty());
}
