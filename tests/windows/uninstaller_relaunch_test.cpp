// The uninstaller's relaunch from a private temporary folder: its folder, the
// copies' deletion at restart, the copy's command line and failed copies.
#include "core/uninstaller_relaunch.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <sddl.h>

#include <memory>
#include <thread>

#include <tlhelp32.h>

#include "core/installer_types.h"
#include "lib/command_line.h"
#include "lib/strings.h"
#include "lib/win/file_utils.h"
#include "lib/win/folder_security.h"
#include "lib/win/os_error.h"
#include "lib/win/process.h"
#include "lib/win/shell_folders.h"
#include "pending_renames.h"
#include "process_runner.h"
#include "wine_path.h"
#include "scratch_folder.h"

namespace {

using testing_support::TPendingRenames;

std::string Upper(const std::wstring& text) { return kwz::WideToUtf8(kwz::UpperCase(text)); }

// The restart deletions scheduled after the first `before` entries, as paths.
std::vector<std::string> DeletionsSince(size_t before) {
    const std::vector<std::wstring> entries = TPendingRenames::Entries();
    std::vector<std::string> deleted;
    for (size_t i = before; i + 1 < entries.size(); i += 2) {
        EXPECT_TRUE(entries[i + 1].empty());
        deleted.push_back(Upper(entries[i].substr(4)));  // after "\??\"
    }
    return deleted;
}

TEST(UninstallerRelaunch, EachRunGetsANewUnpredictableFolder) {
    const std::wstring a = kwz::CreateUniqueTempFolder(L"YAVO-");
    const std::wstring b = kwz::CreateUniqueTempFolder(L"YAVO-");
    EXPECT_NE(a, b);
    for (const std::wstring& folder : {a, b}) {
        EXPECT_TRUE(kwz::StartsText(kwz::GetTempFolder() + L"YAVO-", folder));
        EXPECT_EQ(folder.size(), kwz::GetTempFolder().size() + 5 + 16 + 1);
        EXPECT_TRUE(kwz::DirectoryExists(folder));
        RemoveDirectoryW(folder.c_str());
    }
}

// The private folder and the copies in it are for administrators only: an
// unelevated program of the user could otherwise swap the executable or the
// data package that the elevated copy runs and reads. Wine keeps no access
// lists on its folders (it maps them to Unix modes and reports the user as
// owner), so the descriptor is checked as it is written; on Windows the
// folder's own descriptor is that one.
TEST(UninstallerRelaunch, ThePrivateFolderIsForAdministratorsOnly) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(kwz::kAdministratorsOnlyFolder, SDDL_REVISION_1,
                                                                     &descriptor, nullptr));
    std::unique_ptr<void, decltype(&LocalFree)> owned(descriptor, &LocalFree);
    EXPECT_FALSE(kwz::IsSecurityDescriptorWritableByUsers(descriptor));
    // Nothing is inherited from the temporary folder, which its user may
    // change, and files put into the folder get the same entries.
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    ASSERT_TRUE(GetSecurityDescriptorControl(descriptor, &control, &revision));
    EXPECT_TRUE(control & SE_DACL_PROTECTED);
    const std::wstring text = kwz::kAdministratorsOnlyFolder;
    EXPECT_EQ(text.find(L"(A;;"), std::wstring::npos);

    const std::wstring folder = kwz::CreateUniqueTempFolder(L"YAVO-", true);
    EXPECT_TRUE(kwz::DirectoryExists(folder));
    RemoveDirectoryW(folder.c_str());
}

// The installation folder comes first: a PATH among the original arguments
// never overrides it.
TEST(UninstallerRelaunch, TheCopyIsToldTheRealFolder) {
    const std::wstring line = TempCopyArguments(L"C:\\Apps\\YAVO", 42, L"/PATH=C:\\nope /AUTO /SILENT");
    EXPECT_EQ(kwz::WideToUtf8(line), "/PATH=\"C:\\Apps\\YAVO\\\" /HANDOVER=42 /PATH=C:\\nope /AUTO /SILENT");
    std::wstring value;
    ASSERT_TRUE(kwz::GetSwitchValue(line, L"PATH", value));
    EXPECT_EQ(kwz::WideToUtf8(value), "C:\\Apps\\YAVO\\");
    EXPECT_TRUE(kwz::HasSwitch(line, L"SILENT"));
    EXPECT_EQ(kwz::WideToUtf8(TempCopyArguments(L"C:\\A\\", 7, L"")), "/PATH=\"C:\\A\\\" /HANDOVER=7");
}

// A missing data package stops the relaunch with the system's error naming
// both paths; the copy already made and its folder go at the next restart.
TEST(UninstallerRelaunch, AFailedCopyOfTheDataPackageStopsTheRelaunch) {
    TPendingRenames keep;
    TScratchFolder install;
    const std::wstring exe = install.File(L"Uninstall.exe", "MZ");
    const size_t before = TPendingRenames::Entries().size();
    try {
        RelaunchFromTemp(exe, install.Path(), L"/AUTO /SILENT");
        FAIL() << "the relaunch went on without its data package";
    } catch (const kwz::EOSError& e) {
        EXPECT_EQ(e.ErrorCode(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
        const std::string text = kwz::WideToUtf8(e.Message());
        EXPECT_EQ(text.rfind("System Error.  Code: 2.", 0), 0u) << text;
        EXPECT_NE(text.find(kwz::WideToUtf8(install.Path() + L"Uninstall.dat -> ")), std::string::npos) << text;
        EXPECT_NE(text.find("\\Uninstall.dat"), text.rfind("\\Uninstall.dat")) << text;
    }
    const std::vector<std::string> deleted = DeletionsSince(before);
    ASSERT_EQ(deleted.size(), 2u);
    const std::string folder = deleted[1];
    EXPECT_EQ(deleted[0], folder + "\\UNINSTALL.EXE");
    EXPECT_EQ(folder.rfind(Upper(kwz::GetTempFolder() + L"YAVO-"), 0), 0u) << folder;
    DeleteFileW(kwz::Utf8ToWide(deleted[0]).c_str());
    RemoveDirectoryW(kwz::Utf8ToWide(folder).c_str());
}

// Only the uninstaller of the installation folder is ever handed over.
TEST(UninstallerRelaunch, HandOverTakesOnlyTheFirstUninstaller) {
    const std::wstring self = std::to_wstring(GetCurrentProcessId());
    for (const wchar_t* value : {L"", L"x12", L"-1", L"99999999999", L"0"})
        EXPECT_FALSE(TUninstallerHandOver::Take(value, L"C:\\Apps\\YAVO\\")) << kwz::WideToUtf8(value);
    // This test program is running, but it is not that uninstaller.
    EXPECT_FALSE(TUninstallerHandOver::Take(self, kwz::ExtractFilePath(kwz::ExecutablePath())));
}

// The copy's release: the first process (here the stand-in player, running
// as "Uninstall.exe" of the installation folder) ends with the run's exit
// code, and then the uninstaller, its data package and the emptied folder go.
TEST(UninstallerRelaunch, ReleaseEndsTheFirstProcessWithTheRunsCodeThenDeletes) {
    TScratchFolder scratch;
    const std::wstring install = scratch.Path() + L"YAVO\\";
    const std::wstring exe = install + L"Uninstall.exe";
    scratch.File(L"YAVO\\Uninstall.dat", "data");
    ASSERT_TRUE(CopyFileW(kwz::ExpandFileName(testing_support::WinePath(YAVO_PLAYER_EXE)).c_str(), exe.c_str(), TRUE));
    testing_support::TestProcess first(exe, L"");

    // Only that process, and only as the uninstaller of that folder; a
    // number beyond 32 bits does not wrap around to it.
    EXPECT_FALSE(TUninstallerHandOver::Take(std::to_wstring(first.Pid()), scratch.Path()));
    EXPECT_FALSE(TUninstallerHandOver::Take(std::to_wstring(first.Pid() + 0x100000000ull), install));
    auto handOver = TUninstallerHandOver::Take(std::to_wstring(first.Pid()), install);
    ASSERT_TRUE(handOver);
    // The uninstall action finds it to leave the files to it.
    EXPECT_EQ(TUninstallerHandOver::Current(), handOver.get());
    for (const wchar_t* name : {L"Uninstall.exe", L"Uninstall.dat", L""}) handOver->DeleteAfterRelease(install + name);
    handOver->Release(3010);
    long code = 0;
    EXPECT_TRUE(first.HasEnded(code));
    EXPECT_EQ(code, 3010);
    EXPECT_FALSE(kwz::FileExists(exe));
    EXPECT_FALSE(kwz::DirectoryExists(install));
    handOver.reset();
    EXPECT_EQ(TUninstallerHandOver::Current(), nullptr);
}

// The processes that the process with this id started, by id.
std::vector<DWORD> ChildrenOf(DWORD parent) {
    std::vector<DWORD> children;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return children;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry))
        if (entry.th32ParentProcessID == parent) children.push_back(entry.th32ProcessID);
    CloseHandle(snapshot);
    return children;
}

// Started without rights, the first process is the elevated copy of a user's
// process that runs the same uninstaller and waits for it (here the box
// driver copied as "Uninstall.exe", which starts a second copy of itself that
// runs the player). The release waits for that parent too, so the
// uninstaller can go at once instead of at the next restart.
TEST(UninstallerRelaunch, ReleaseWaitsForTheUsersProcessOfTheSameUninstaller) {
    TScratchFolder scratch;
    const std::wstring install = scratch.Path() + L"YAVO\\";
    const std::wstring exe = install + L"Uninstall.exe";
    scratch.File(L"YAVO\\Uninstall.dat", "data");
    ASSERT_TRUE(CopyFileW(kwz::ExpandFileName(testing_support::WinePath(YAVO_BOXDRIVER_EXE)).c_str(), exe.c_str(), TRUE));
    const std::wstring player = kwz::ExpandFileName(testing_support::WinePath(YAVO_PLAYER_EXE));
    testing_support::TestProcess user(exe, L"\"" + exe + L"\" \"" + player + L"\"");

    DWORD elevated = 0;
    for (int i = 0; i < 200 && elevated == 0; ++i, Sleep(50))
        for (DWORD child : ChildrenOf(user.Pid())) elevated = child;
    ASSERT_NE(elevated, 0u);
    std::vector<DWORD> players;
    for (int i = 0; i < 200 && players.empty(); ++i, Sleep(50)) players = ChildrenOf(elevated);

    auto handOver = TUninstallerHandOver::Take(std::to_wstring(elevated), install);
    ASSERT_TRUE(handOver);
    EXPECT_TRUE(handOver->HoldsParent());
    for (const wchar_t* name : {L"Uninstall.exe", L"Uninstall.dat", L""}) handOver->DeleteAfterRelease(install + name);
    handOver->Release(3010);
    long code = 0;
    EXPECT_TRUE(user.HasEnded(code));
    EXPECT_EQ(code, 3010);  // the driver passes its child's code on
    EXPECT_FALSE(kwz::FileExists(exe));
    EXPECT_FALSE(kwz::DirectoryExists(install));

    for (DWORD id : players) {
        HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, id);
        if (process) TerminateProcess(process, 0), CloseHandle(process);
    }
}

// A copy that ends without handing over (here killed with exit code 0, as a
// killed process reads under Wine) did not finish the uninstallation: the
// first process reports failure, never the copy's 0.
TEST(UninstallerRelaunch, ACopyThatEndsWithoutHandingOverIsAFailure) {
    TPendingRenames keep;
    TScratchFolder scratch;
    const std::wstring install = scratch.Path() + L"YAVO\\";
    const std::wstring exe = install + L"Uninstall.exe";
    scratch.File(L"YAVO\\Uninstall.dat", "data");
    ASSERT_TRUE(CopyFileW(kwz::ExpandFileName(testing_support::WinePath(YAVO_PLAYER_EXE)).c_str(), exe.c_str(), TRUE));
    int code = -1;
    std::thread first([&] { code = RelaunchFromTemp(exe, install, L"/AUTO /SILENT"); });
    DWORD copy = 0;
    for (int i = 0; i < 200 && copy == 0; ++i, Sleep(50))
        for (DWORD child : ChildrenOf(GetCurrentProcessId())) {
            HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, child);
            if (!process) continue;
            if (kwz::StartsText(kwz::GetTempFolder() + L"YAVO-", kwz::ProcessImagePath(process))) copy = child;
            CloseHandle(process);
        }
    EXPECT_NE(copy, 0u);
    HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, copy);
    if (process) {
        EXPECT_TRUE(TerminateProcess(process, 0));
        WaitForSingleObject(process, 10000);
        CloseHandle(process);
    }
    first.join();
    EXPECT_EQ(code, ExitCode::Failure);
}

}  // namespace
