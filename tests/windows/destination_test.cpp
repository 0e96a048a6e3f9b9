// The destination folder: one canonical form, names Windows can make, and the
// folders that must never be a program's own.
#include <gtest/gtest.h>

#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

#include <thread>
#include <vector>

#include "core/destination.h"
#include "core/installer_errors.h"
#include "lib/strings.h"
#include "lib/win/file_utils.h"
#include "lib/win/folder_path.h"
#include "lib/win/protected_folders.h"
#include "lib/win/shell_folders.h"
#include "scratch_folder.h"
#include "test_files.h"

namespace {

// Converts to UTF-8 so that gtest can print the wide paths and messages when a check fails.
std::string Text(const std::wstring& s) { return kwz::WideToUtf8(s); }

// The Downloads folder is only reachable through the shell's known-folder API. KF_FLAG_DONT_VERIFY
// returns the path without checking that the folder exists. A failed call leaves the result empty.
// The buffer is freed on every path, because the API requires freeing it whether or not the call
// succeeds.
std::wstring KnownFolder(REFKNOWNFOLDERID id) {
    PWSTR path = nullptr;
    std::wstring result;
    if (SUCCEEDED(SHGetKnownFolderPath(id, KF_FLAG_DONT_VERIFY, nullptr, &path))) result = path;
    CoTaskMemFree(path);
    return result;
}

// The table covers these rewrites: a trailing backslash is added and slashes are turned into
// backslashes. "." and ".." are resolved and doubled separators collapse. Surrounding spaces and
// the trailing dots and spaces of each name go. A drive-relative "C:Apps" gets a root, and a
// relative path is based on the current folder.
TEST(FolderPath, CanonicalForm) {
    TScratchFolder scratch;
    // Relative cases resolve against the current folder, so it is set to the scratch folder to
    // give them a known base.
    testing_support::TCurrentFolder here(scratch.Path());
    // Strips the scratch path's trailing backslash so that ExtractFilePath yields its parent. For
    // example, "X:\Tmp\S1\" becomes "X:\Tmp\", and "..\Up" is expected as "X:\Tmp\Up\". The
    // 240-character case below comes to 244 characters with its backslash, which stays under the
    // 247 limit tested later.
    const std::wstring parent = kwz::ExtractFilePath(kwz::ExcludeTrailingBackslash(scratch.Path()));
    struct Case {
        std::wstring path;
        std::wstring canonical;
    };
    const Case cases[] = {
        {L"D:\\Apps\\Player", L"D:\\Apps\\Player\\"},
        {L"C:/Apps/Fwd", L"C:\\Apps\\Fwd\\"},
        {L"C:\\Apps\\Sub\\..", L"C:\\Apps\\"},
        {L"C:\\Apps\\.\\Sub\\\\x\\", L"C:\\Apps\\Sub\\x\\"},
        {L"  D:\\Apps. \\ YAVO.. ", L"D:\\Apps\\YAVO\\"},
        {L"C:Apps", L"C:\\Apps\\"},
        {L"C:", L"C:\\"},
        {L"c:\\", L"c:\\"},
        {L"\\\\srv\\share/Apps", L"\\\\srv\\share\\Apps\\"},
        {L"RelDir", scratch.Path() + L"RelDir\\"},
        {L".\\RelDir\\..\\Other", scratch.Path() + L"Other\\"},
        {L"..\\Up", parent + L"Up\\"},
        {L"D:\\" + std::wstring(240, L'x'), L"D:\\" + std::wstring(240, L'x') + L"\\"},
    };
    for (const auto& c : cases) {
        kwz::TFolderPath folder = kwz::CanonicalFolderPath(c.path);
        EXPECT_EQ(Text(folder.Path), Text(c.canonical)) << Text(c.path);
        // An accepted path carries no problem text.
        EXPECT_EQ(Text(folder.Problem), "") << Text(c.path);
    }

    // Short names of existing folders become long ones.
    const std::wstring programFiles = kwz::GetSpecialFolder(kwz::CSIDL_ProgramFiles);
    // GetShortPathNameW returns 0 on failure, and that would make the comparison meaningless.
    wchar_t shortName[MAX_PATH] = {};
    ASSERT_NE(GetShortPathNameW(programFiles.c_str(), shortName, MAX_PATH), 0u);
    // "New" does not exist, so only the existing short prefix can be expanded to its long name.
    // Both sides are upper-cased because the case of the expanded name may differ.
    EXPECT_EQ(Text(kwz::UpperCase(kwz::CanonicalFolderPath(std::wstring(shortName) + L"New").Path)),
              Text(kwz::UpperCase(programFiles + L"New\\")));
}

// A rejected path has an empty Path and a Problem naming the first fault found. "LPT9 " is still a
// device once its trailing space goes, and "com1.txt" is one despite its extension. A
// 256-character name is quoted by its first 20 characters followed by "...". The two-name case has
// no name over 255 characters, but it comes to 255 characters with its trailing backslash, so the
// path limit is what applies.
TEST(FolderPath, NamesNoFolderCanHave) {
    struct Case {
        std::wstring path;
        const char* problem;
    };
    const Case cases[] = {
        {L"", "no folder is given"},
        {L"C:\\Apps\\a:stream", "the name \"a:stream\" contains the character \":\""},
        {L"C:\\Apps\\a<b", "the name \"a<b\" contains the character \"<\""},
        {L"C:\\Apps\\a|b\\c", "the name \"a|b\" contains the character \"|\""},
        {L"C:\\Apps\\*", "the name \"*\" contains the character \"*\""},
        {L"C:\\Apps\\what?", "the name \"what?\" contains the character \"?\""},
        {L"C:\\Apps\\a\"b", "the name \"a\"b\" contains the character \"\"\""},
        {L"C:\\Apps\\a\tb", "the name \"a\tb\" contains a control character"},
        {L"C:\\Apps\\CON", "\"CON\" is the name of a device"},
        {L"C:\\nul\\x", "\"nul\" is the name of a device"},
        {L"C:\\Apps\\com1.txt", "\"com1.txt\" is the name of a device"},
        {L"C:\\Apps\\LPT9 ", "\"LPT9\" is the name of a device"},
        {L"C:\\Apps\\conin$", "\"conin$\" is the name of a device"},
        {L"C:\\Apps\\...", "the name \"...\" is made of dots and spaces only"},
        {L"\\\\?\\C:\\Apps", "it is a device path"},
        {L"\\\\.\\C:\\Apps", "it is a device path"},
        {L"1:\\Apps", "\"1:\" is not a drive"},
        {L"D:\\" + std::wstring(256, L'x'), "the name \"xxxxxxxxxxxxxxxxxxxx\"... is longer than 255 characters"},
        {L"D:\\" + std::wstring(200, L'x') + L"\\" + std::wstring(50, L'y'),
         "the path is longer than 247 characters"},
    };
    for (const auto& c : cases) {
        kwz::TFolderPath folder = kwz::CanonicalFolderPath(c.path);
        EXPECT_EQ(Text(folder.Problem), c.problem) << Text(c.path);
        EXPECT_EQ(Text(folder.Path), "") << Text(c.path);
    }
    // Names that only look alike are fine.
    for (const wchar_t* path : {L"C:\\Apps\\CONSOLE", L"C:\\Apps\\COM10", L"C:\\Apps\\nul-x", L"C:\\Apps\\LPT"})
        EXPECT_EQ(Text(kwz::CanonicalFolderPath(path).Problem), "") << Text(path);
}

TEST(ProtectedFolders, DrivesSharesAndSpecialFolders) {
    const std::wstring windows = kwz::GetSpecialFolder(CSIDL_WINDOWS);
    const std::wstring profile = kwz::GetSpecialFolder(CSIDL_PROFILE);
    const std::wstring documents = kwz::GetSpecialFolder(CSIDL_PERSONAL);
    const std::wstring programFiles = kwz::GetSpecialFolder(kwz::CSIDL_ProgramFiles);
    const std::wstring appData = kwz::GetSpecialFolder(CSIDL_APPDATA);
    // Not in the table of CSIDLs: only the shell's known folders name it.
    const std::wstring downloads = KnownFolder(FOLDERID_Downloads);
    // An empty entry would turn its cases into checks of an empty path, so the test stops here
    // instead.
    for (const auto& folder : {windows, profile, documents, programFiles, appData, downloads})
        ASSERT_FALSE(folder.empty());

    struct Case {
        std::wstring folder;
        std::string reason;
    };
    // An empty reason means the folder is allowed.
    const Case cases[] = {
        {L"C:\\", "it is the root of a drive"},
        {L"C:", "it is the root of a drive"},
        {L"d:/", "it is the root of a drive"},
        {L"\\\\srv\\share", "it is the root of a network share"},
        {L"\\\\srv\\share\\", "it is the root of a network share"},
        {L"\\\\srv", "it is the root of a network share"},
        {windows, "it is the special folder Windows"},
        {kwz::UpperCase(kwz::ExcludeTrailingBackslash(windows)), "it is the special folder Windows"},
        {windows + L"system32\\..", "it is the special folder Windows"},
        {kwz::GetSpecialFolder(CSIDL_SYSTEM), "it is the special folder System"},
        {programFiles, "it is the special folder Program Files"},
        {profile, "it is the special folder user profile"},
        {documents, "it is the special folder Documents"},
        {kwz::GetSpecialFolder(CSIDL_DESKTOPDIRECTORY), "it is the special folder Desktop"},
        {kwz::GetSpecialFolder(CSIDL_COMMON_APPDATA), "it is the special folder ProgramData"},
        {downloads, "it is the special folder Downloads"},
        // A folder that holds a special folder goes with it when it is deleted.
        {kwz::ExtractFilePath(kwz::ExcludeTrailingBackslash(appData)), "it contains the special folder AppData"},
        // Inside a special folder is fine.
        {L"C:\\Apps\\YAVO", ""},
        {L"\\\\srv\\share\\YAVO", ""},
        {programFiles + L"YAVO", ""},
        {documents + L"YAVO\\", ""},
        {windows + L"YAVO", ""},
    };
    // The list is made on a thread of its own; questions asked from several
    // threads while it may still be made all wait for it and get one answer.
    kwz::StartListingSpecialFolders();
    // Three threads ask every question while the listing started above may still be running.
    std::vector<std::vector<std::wstring>> answers(3);
    std::vector<std::thread> askers;
    // Each thread writes only its own vector and only reads the shared table, so no locking is
    // needed.
    for (auto& answer : answers)
        askers.emplace_back([&cases, &answer] {
            for (const auto& c : cases) answer.push_back(kwz::ProtectedFolderReason(c.folder));
        });
    for (auto& asker : askers) asker.join();
    // Every thread must match the table entry by entry. An answer computed from a half-made list
    // would differ from it.
    for (const auto& answer : answers)
        for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(Text(answer[i]), cases[i].reason) << i;

    // The same questions are asked again once the list is certainly complete. IsProtectedFolder
    // must be true exactly when a reason is given.
    for (const auto& c : cases) {
        EXPECT_EQ(Text(kwz::ProtectedFolderReason(c.folder)), c.reason) << Text(c.folder);
        EXPECT_EQ(kwz::IsProtectedFolder(c.folder), !c.reason.empty()) << Text(c.folder);
    }
}

// CheckedDestination returns the canonical form. The two cases show that a refusal quotes the
// canonical path, so "C:" appears as "C:\". A root-of-drive refusal suggests a new folder inside,
// while a bad name just asks for another folder.
TEST(Destination, RefusedWithTheReasonOrCanonical) {
    EXPECT_EQ(Text(CheckedDestination(L"C:/Apps/Fwd")), "C:\\Apps\\Fwd\\");
    struct Case {
        const wchar_t* path;
        const char* message;
    };
    const Case cases[] = {
        {L"C:", "\"C:\\\" cannot be the program's folder: it is the root of a drive. Choose a folder of its own for "
                "the program, such as a new folder inside it."},
        {L"C:\\Apps\\NUL", "\"C:\\Apps\\NUL\" cannot be the program's folder: \"NUL\" is the name of a device. "
                           "Choose another folder."},
    };
    for (const auto& c : cases) {
        // ADD_FAILURE instead of an assertion lets the remaining cases still run when one path is
        // accepted.
        try {
            CheckedDestination(c.path);
            ADD_FAILURE() << "accepted: " << Text(c.path);
        } catch (const EInstallerDestinationError& e) {
            EXPECT_EQ(Text(e.Message()), c.message);
        }
    }
}

}  // namespace
