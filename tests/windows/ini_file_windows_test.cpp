// INI files on a real Windows file system: files that others hold open,
// read-only files, files that cannot be created.
#include <windows.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <memory>
#include <string>

#include "lib/ini_file.h"
#include "process_runner.h"
#include "scratch_folder.h"

using namespace kwz;

namespace {

// Owns a kernel handle.
class THandle {
public:
    explicit THandle(HANDLE handle = nullptr) : handle_(handle == INVALID_HANDLE_VALUE ? nullptr : handle) {}
    ~THandle() {
        if (handle_) CloseHandle(handle_);
    }
    THandle(const THandle&) = delete;
    THandle& operator=(const THandle&) = delete;
    HANDLE Get() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr; }

private:
    HANDLE handle_;
};

const char kContent[] = "[Common]\r\nA1=held open\r\n";

bool WriteAll(HANDLE file, const char* text) {
    DWORD written = 0;
    return WriteFile(file, text, static_cast<DWORD>(strlen(text)), &written, nullptr) &&
           written == strlen(text) && FlushFileBuffers(file);
}

// Opens a file the way a program that keeps writing to it does: write
// access, others may read and write.
HANDLE OpenForWriting(const std::wstring& path, DWORD disposition) {
    return CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, disposition,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

// --- The holder process ------------------------------------------------------
// This test binary started as "--ini-holder FILE READY RELEASE" opens FILE
// for writing, writes an INI text into it, signals the READY event, keeps the
// file open until the RELEASE event, then appends a line (proving that the
// reader did not lock it out) and exits with 0 on success.

constexpr wchar_t kHolderSwitch[] = L"--ini-holder";

int RunHolder(const std::wstring& path, const std::wstring& ready, const std::wstring& release) {
    THandle readyEvent(OpenEventW(EVENT_MODIFY_STATE, FALSE, ready.c_str()));
    THandle releaseEvent(OpenEventW(SYNCHRONIZE, FALSE, release.c_str()));
    if (!readyEvent || !releaseEvent) return 2;
    THandle file(OpenForWriting(path, CREATE_ALWAYS));
    if (!file || !WriteAll(file.Get(), kContent)) return 3;
    SetEvent(readyEvent.Get());
    if (WaitForSingleObject(releaseEvent.Get(), 60000) != WAIT_OBJECT_0) return 4;
    return WriteAll(file.Get(), "A2=after\r\n") ? 0 : 5;
}

// Runs before the test framework starts: a holder never reaches it.
const bool kRanAsHolder = [] {
    int argc = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (argv && argc == 5 && std::wstring(argv[1]) == kHolderSwitch)
        ExitProcess(static_cast<UINT>(RunHolder(argv[2], argv[3], argv[4])));
    if (argv) LocalFree(argv);
    return false;
}();

std::wstring ThisExe() {
    wchar_t path[MAX_PATH * 2];
    DWORD n = GetModuleFileNameW(nullptr, path, static_cast<DWORD>(std::size(path)));
    return std::wstring(path, n);
}

// Starts a holder for the file and waits until it has the file open.
class THolder {
public:
    explicit THolder(const std::wstring& path) {
        const std::wstring id = std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(GetTickCount());
        const std::wstring ready = L"yavo-ini-ready-" + id;
        const std::wstring release = L"yavo-ini-release-" + id;
        ready_ = std::make_unique<THandle>(CreateEventW(nullptr, TRUE, FALSE, ready.c_str()));
        release_ = std::make_unique<THandle>(CreateEventW(nullptr, TRUE, FALSE, release.c_str()));
        process_ = std::make_unique<testing_support::TestProcess>(
            ThisExe(), std::wstring(kHolderSwitch) + L" \"" + path + L"\" " + ready + L" " + release);
        ready_ok_ = WaitForSingleObject(ready_->Get(), 30000) == WAIT_OBJECT_0;
    }
    bool Ready() const { return ready_ok_; }
    // Lets the holder finish; its exit code.
    long Release() {
        SetEvent(release_->Get());
        return process_->WaitExitCode(30000);
    }

private:
    std::unique_ptr<THandle> ready_;
    std::unique_ptr<THandle> release_;
    std::unique_ptr<testing_support::TestProcess> process_;
    bool ready_ok_ = false;
};

// --- Tests -------------------------------------------------------------------

TEST(IniFileWindows, LoadsFileThatAnotherProcessHoldsOpenForWriting) {
    TScratchFolder folder;
    const std::wstring path = folder.Path() + L"held.ini";
    THolder holder(path);
    ASSERT_TRUE(holder.Ready());

    TKWZIniFile ini(path);
    EXPECT_EQ(ini.ReadString(L"Common", L"A1"), L"held open");
    EXPECT_EQ(ini.Encoding(), TKWZTextEncoding::Ansi);

    // The holder could go on writing, and the new line is read the next time.
    EXPECT_EQ(holder.Release(), 0);
    ini.LoadFromFile(path);
    EXPECT_EQ(ini.ReadString(L"Common", L"A2"), L"after");
}

TEST(IniFileWindows, LoadsFileThatAnotherHandleHoldsOpenForWriting) {
    TScratchFolder folder;
    const std::wstring path = folder.Path() + L"held.ini";
    THandle writer(OpenForWriting(path, CREATE_ALWAYS));
    ASSERT_TRUE(writer);
    ASSERT_TRUE(WriteAll(writer.Get(), kContent));
    TKWZIniFile ini(path);
    EXPECT_EQ(ini.ReadString(L"Common", L"A1"), L"held open");
    EXPECT_TRUE(WriteAll(writer.Get(), "A2=after\r\n"));
}

TEST(IniFileWindows, LockedFileLoadsEmptyWithoutError) {
    TScratchFolder folder;
    const std::wstring path = folder.File(L"locked.ini", kContent);
    THandle exclusive(CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(exclusive);
    TKWZIniFile ini;
    ini.WriteString(L"Old", L"k", L"v");
    ini.LoadFromFile(path);
    EXPECT_TRUE(ini.IsEmpty());
    EXPECT_FALSE(ini.Modified());
    EXPECT_EQ(ini.FileName(), path);
}

TEST(IniFileWindows, SaveToFileReplacesReadOnlyFile) {
    TScratchFolder folder;
    const std::wstring path = folder.File(L"YAVO.ini", "[Old]\r\nk=1\r\n");
    ASSERT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));

    TKWZIniFile ini(path);
    ini.WriteString(L"Old", L"k", L"2");
    EXPECT_TRUE(ini.UpdateFile());
    EXPECT_FALSE(ini.Modified());

    DWORD attributes = GetFileAttributesW(path.c_str());
    EXPECT_EQ(attributes & FILE_ATTRIBUTE_READONLY, 0u);
    TKWZIniFile reread(path);
    EXPECT_EQ(reread.ReadString(L"Old", L"k"), L"2");
    EXPECT_EQ(reread.Encoding(), TKWZTextEncoding::Ansi);  // the encoding it was read in
}

TEST(IniFileWindows, SaveToFileGivesFalseWhenTheFileCannotBeCreated) {
    TScratchFolder folder;
    const std::wstring existing = folder.File(L"locked.ini", kContent);
    const std::wstring heldByOther = folder.File(L"held.ini", kContent);
    CreateDirectoryW((folder.Path() + L"sub").c_str(), nullptr);

    THandle exclusive(CreateFileW(existing.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(exclusive);
    THolder holder(heldByOther);
    ASSERT_TRUE(holder.Ready());

    struct Case {
        const char* what;
        std::wstring path;
    };
    const Case cases[] = {
        {"missing folder", folder.Path() + L"no-such-folder\\x.ini"},
        {"a folder", folder.Path() + L"sub"},
        {"invalid name", folder.Path() + L"bad<name>.ini"},
        {"opened without sharing", existing},
        {"open for writing in another process", heldByOther},
    };
    TKWZIniFile ini;
    ini.WriteString(L"S", L"k", L"v");
    for (const auto& c : cases) {
        bool saved = true;
        EXPECT_NO_THROW(saved = ini.SaveToFile(c.path)) << c.what;
        EXPECT_FALSE(saved) << c.what;
        ini.SetFileName(c.path);
        EXPECT_FALSE(ini.UpdateFile()) << c.what;
        EXPECT_TRUE(ini.Modified()) << c.what;  // still to be saved
    }
    EXPECT_EQ(holder.Release(), 0);
}

}  // namespace
