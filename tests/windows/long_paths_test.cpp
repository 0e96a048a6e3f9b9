// Paths of any length: the form handed to the file system's calls, and a
// tree deeper than MAX_PATH written, listed and deleted through the library.
#include "lib/long_paths.h"

#include <gtest/gtest.h>

#include <windows.h>

#include "core/file_deletion.h"
#include "lib/replacing_file_stream.h"
#include "lib/strings.h"
#include "lib/win/file_utils.h"
#include "lib/win/folder_visitor.h"
#include "lib/win/reparse_points.h"
#include "scratch_folder.h"

namespace {

using kwz::FileSystemPath;

std::string Text(const std::wstring& s) { return kwz::WideToUtf8(s); }

// A folder name of 60 characters.
std::wstring Name60(wchar_t letter) { return std::wstring(59, letter) + L'0'; }

std::wstring CurrentFolder() {
    std::wstring buffer(GetCurrentDirectoryW(0, nullptr), L'\0');
    buffer.resize(GetCurrentDirectoryW(static_cast<DWORD>(buffer.size()), buffer.data()));
    return kwz::IncludeTrailingBackslash(buffer);
}

TEST(LongPaths, FormHandedToTheFileSystem) {
    const std::wstring a = Name60(L'a'), b = Name60(L'b'), c = Name60(L'c'), d = Name60(L'd');
    const std::wstring deep = a + L"\\" + b + L"\\" + c + L"\\" + d;  // 243 characters
    const std::wstring cwd = CurrentFolder();
    // A full path as handed over: given in full, behind "\\?\" when long.
    const auto Full = [](const std::wstring& full) {
        return full.size() < kwz::kClassicPathLimit ? full : L"\\\\?\\" + full;
    };
    struct Case {
        const char* what;
        std::wstring path, expected;
    };
    const Case cases[] = {
        {"short drive path", L"C:\\Apps\\YAVO\\YAVO.exe", L"C:\\Apps\\YAVO\\YAVO.exe"},
        {"short path with steps, left to the system", L"C:\\Apps\\x\\..\\YAVO", L"C:\\Apps\\x\\..\\YAVO"},
        {"short relative path", L"YAVO.ini", L"YAVO.ini"},
        {"one below the limit", L"C:\\" + std::wstring(244, L'x'), L"C:\\" + std::wstring(244, L'x')},
        {"at the limit", L"C:\\" + std::wstring(245, L'x'), L"\\\\?\\C:\\" + std::wstring(245, L'x')},
        {"long drive path", L"C:\\" + deep + L"\\file.txt", L"\\\\?\\C:\\" + deep + L"\\file.txt"},
        {"long path with a trailing backslash", L"C:\\" + deep + L"\\e\\", L"\\\\?\\C:\\" + deep + L"\\e\\"},
        {"long server share", L"\\\\server\\share\\" + deep + L"\\f.txt",
         L"\\\\?\\UNC\\server\\share\\" + deep + L"\\f.txt"},
        {"long path with slashes and steps", L"C:/" + a + L"/./x/../" + b + L"/" + c + L"/" + d + L"/f.txt",
         L"\\\\?\\C:\\" + deep + L"\\f.txt"},
        {"long path with a trailing dot and space", L"C:\\" + deep + L"\\f.txt. ", L"\\\\?\\C:\\" + deep + L"\\f.txt"},
        {"long relative path", deep + L"\\..\\f.txt", Full(cwd + a + L"\\" + b + L"\\" + c + L"\\f.txt")},
        {"long relative path of a long one", deep + L"\\f.txt", Full(cwd + deep + L"\\f.txt")},
        {"already extended", L"\\\\?\\C:\\" + deep + L"\\..", L"\\\\?\\C:\\" + deep + L"\\.."},
        {"device", L"\\\\.\\pipe\\" + deep, L"\\\\.\\pipe\\" + deep},
    };
    for (const Case& c : cases) EXPECT_EQ(Text(FileSystemPath(c.path)), Text(c.expected)) << c.what;
}

// A tree whose paths run to about 400 characters, made, listed and deleted
// through the library as the installation, the backup and the uninstaller
// do. Wine does not enforce MAX_PATH, so here the test shows that the forms
// handed over name the right files; Windows refuses these paths in any call
// that is not given the "\\?\" form (and, for the calls that take no such
// form, without the manifest's longPathAware).
TEST(LongPaths, DeepTreeIsWrittenListedAndDeleted) {
    TScratchFolder scratch;
    std::wstring folder = scratch.Path();
    for (wchar_t letter : {L'a', L'b', L'c', L'd', L'e', L'f'}) {
        folder += Name60(letter) + L"\\";
        ASSERT_TRUE(CreateDirectoryW(FileSystemPath(folder).c_str(), nullptr)) << Text(folder);
    }
    const std::wstring file = folder + L"Player.dll";
    ASSERT_GT(file.size(), 360u);
    {
        kwz::TReplacingFileStream stream(file);
        stream.WriteBuffer("content", 7);
        stream.Commit();
    }
    EXPECT_TRUE(kwz::FileExists(file));
    EXPECT_TRUE(kwz::DirectoryExists(folder));
    EXPECT_FALSE(kwz::IsReparsePoint(file));
    EXPECT_TRUE(kwz::IsPlainSingleFile(file));
    EXPECT_NE(kwz::FileDosDateTime(file), 0u);
    const std::vector<kwz::TFolderEntry> entries = kwz::ListFolder(folder, kwz::TLinkRule::Skip);
    ASSERT_EQ(entries.size(), 1u);  // the temporary name is gone
    EXPECT_EQ(Text(entries[0].Path), Text(file));

    EXPECT_TRUE(DeleteFileWithRestartFallback(file));
    EXPECT_FALSE(kwz::FileExists(file));
    EXPECT_TRUE(DeleteFolderTree(scratch.Path() + Name60(L'a'), false));
    EXPECT_FALSE(kwz::DirectoryExists(scratch.Path() + Name60(L'a')));
}

}  // namespace
