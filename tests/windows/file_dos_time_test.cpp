#include <gtest/gtest.h>

#include <windows.h>

#include "lib/win/file_utils.h"
#include "lib/win/os_error.h"
#include "lib/zip_writer.h"
#include "scratch_folder.h"

namespace {

// Sets the file's last-write time to a local wall-clock time.
void SetLocalWriteTime(const std::wstring& path, const SYSTEMTIME& local) {
    FILETIME localTime{}, utc{};
    ASSERT_TRUE(SystemTimeToFileTime(&local, &localTime));
    ASSERT_TRUE(LocalFileTimeToFileTime(&localTime, &utc));
    HANDLE file = CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(SetFileTime(file, nullptr, nullptr, &utc));
    CloseHandle(file);
}

// The backup archive dates its entries in the user's local time, as file
// managers show them; a time the MS-DOS form cannot hold is clamped.
TEST(FileDosDateTime, LocalLastWriteTime) {
    TScratchFolder scratch;
    const std::wstring path = scratch.File(L"a.txt");
    struct Case {
        SYSTEMTIME local;
        uint32_t expected;
    };
    const Case cases[] = {
        {{2024, 5, 5, 17, 13, 45, 23, 0}, kwz::DosDateTime(2024, 5, 17, 13, 45, 22)},
        {{1975, 3, 0, 10, 8, 0, 0, 0}, kwz::DosDateTime(1980, 1, 1, 0, 0, 0)},
    };
    for (const Case& c : cases) {
        SetLocalWriteTime(path, c.local);
        EXPECT_EQ(kwz::FileDosDateTime(path), c.expected) << c.local.wYear;
    }
    EXPECT_THROW(kwz::FileDosDateTime(scratch.Path() + L"missing.txt"), kwz::EOSError);
}

}  // namespace
