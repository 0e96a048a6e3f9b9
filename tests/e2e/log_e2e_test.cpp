// The run's log (/LOG=file) and the list of switches (/?, /HELP) of the real
// executable, and what the uninstall registration tells deployment tools.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <set>

#include "core/application_repository.h"
#include "core/file_deletion.h"
#include "e2e_support.h"
#include "lib/strings.h"
#include "lib/win/file_utils.h"
#include "lib/win/registry.h"
#include "lib/win/shell_folders.h"
#include "test_files.h"

namespace {

using e2e::Outcome;
using e2e::RunSetup;
using testing_support::ReadAll;

struct LogLine {
    std::string pid;
    std::string text;
};

// The entries of a log: process id and text of each line (continuation
// lines of a text are left out).
std::vector<LogLine> ReadLog(const std::wstring& path) {
    std::vector<LogLine> lines;
    const std::string text = ReadAll(path);
    for (size_t start = 0, end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
        const std::string line = text.substr(start, end - start);
        const size_t open = line.find(" ["), close = line.find("] ");
        if (line.rfind("    ", 0) == 0 || open != 23 || close == std::string::npos) continue;
        lines.push_back({line.substr(open + 2, close - open - 2), line.substr(close + 2)});
    }
    return lines;
}

bool Has(const std::vector<LogLine>& lines, const std::string& text) {
    return std::any_of(lines.begin(), lines.end(), [&](const LogLine& l) { return l.text == text; });
}

bool HasPrefix(const std::vector<LogLine>& lines, const std::string& text) {
    return std::any_of(lines.begin(), lines.end(), [&](const LogLine& l) { return l.text.rfind(text, 0) == 0; });
}

// A line a run's log must hold (or must not), whole or as the beginning of a
// line.
struct Expected {
    std::string text;
    bool prefix = false;
    bool present = true;
};

std::string Missing(const std::vector<LogLine>& lines, const std::vector<Expected>& expected) {
    std::string missing;
    for (const Expected& e : expected)
        if ((e.prefix ? HasPrefix(lines, e.text) : Has(lines, e.text)) != e.present)
            missing += (e.present ? "missing: " : "unexpected: ") + e.text + "\n";
    return missing;
}

std::string Dump(const std::vector<LogLine>& lines) {
    std::string text;
    for (const LogLine& l : lines) text += "[" + l.pid + "] " + l.text + "\n";
    return text;
}

// The bytes of every file below folder but those named.
uint64_t TreeSize(const std::wstring& folder, const std::set<std::wstring>& except) {
    uint64_t size = 0;
    WIN32_FIND_DATAW data{};
    HANDLE find = FindFirstFileW((folder + L"*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return 0;
    do {
        const std::wstring name = data.cFileName;
        if (name == L"." || name == L"..") continue;
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            size += TreeSize(folder + name + L"\\", except);
        else if (!except.count(name))
            size += (uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
    } while (FindNextFileW(find, &data));
    FindClose(find);
    return size;
}

class LogTest : public ::testing::Test {
protected:
    void SetUp() override {
        Clean();
        CreateDirectoryW(L"C:\\Apps", nullptr);
        CreateDirectoryW(work_.c_str(), nullptr);
        GetCurrentDirectoryW(MAX_PATH, previous_);
        // Relative log paths are taken from the folder Setup is started in.
        ASSERT_TRUE(SetCurrentDirectoryW(work_.c_str()));
    }
    void TearDown() override {
        SetCurrentDirectoryW(previous_);
        Clean();
    }
    void Clean() {
        e2e::WaitForRunsToEnd();
        DeleteFolderTree(dest_);
        DeleteFolderTree(work_);
        TInstallerApplicationRepository::Unregister(L"YAVO");
    }
    std::wstring Args(const std::wstring& more) const { return e2e::AutoArgs(dest_, more); }
    Outcome RunUninstaller(const std::wstring& args) const {
        Outcome outcome;
        outcome.exitCode = testing_support::RunAnsweringBoxes(
            dest_ + L"Uninstall.exe", args, [](const testing_support::MessageBoxInfo&) { return IDOK; },
            &outcome.boxes);
        e2e::WaitForRunsToEnd();
        return outcome;
    }

    std::wstring dest_ = L"C:\\Apps\\YAVO Log\\";
    std::wstring work_ = L"C:\\Apps\\YAVO Log Work\\";
    wchar_t previous_[MAX_PATH] = {};
};

// Install, update and uninstall each leave a log of their course in the
// folder they were started from; the uninstaller's copy in the temporary
// folder goes on writing the log its first process began.
TEST_F(LogTest, InstallUpdateAndUninstallLogTheirCourse) {
    // Wine reports Windows 10 to the setup program: the installation then
    // notifies the shell.
    const wchar_t* const versionKey = L"Software\\Wine\\AppDefaults\\YAVO-Setup.exe";
    ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, versionKey, L"Version", REG_SZ, L"win10", 12), ERROR_SUCCESS);
    Outcome install = RunSetup(Args(L"/SILENT /LOG=install.log"));
    RegDeleteTreeW(HKEY_CURRENT_USER, versionKey);
    ASSERT_EQ(install.exitCode, 0) << e2e::BoxTexts(install);
    const std::string dest = kwz::WideToUtf8(dest_);
    std::vector<LogLine> log = ReadLog(work_ + L"install.log");
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log[1].text, "Switches: " + kwz::WideToUtf8(Args(L"/SILENT /LOG=install.log"))) << Dump(log);
    // Every change outside the installation folder is in the log: the
    // registration, the registration program with its outcome, the shortcuts,
    // the shell's notice.
    const std::string key = "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\YAVO";
    const std::string elevator = "\"" + dest + "Elevator.exe\"";
    const std::string desktopLink = kwz::WideToUtf8(kwz::GetSpecialFolder(kwz::CSIDL_CommonDesktop)) + "YAVO.lnk";
    const std::string menuLink = kwz::WideToUtf8(kwz::GetSpecialFolder(kwz::CSIDL_CommonPrograms)) + "YAVO\\YAVO.lnk";
    const std::string integrate = elevator + " /REG=L1 /REG=D1 /REG=R1 /REG=M1 /REG=R2";
    const std::vector<Expected> installLines = {
        {"Mode: install; flags: AUTO SILENT"}, {"Destination: " + dest}, {"Action: TInstallerActionExtract"},
        {"Written: " + dest + "YAVO.exe"}, {"Written: " + dest + "Plugins\\yavo_flac.dll"},
        {"Written: " + dest + "Uninstall.exe"}, {"Written: " + dest + "Uninstall.dat"},
        {"Written: " + dest + "YAVO.ini"}, {"Registry key written: " + key}, {"Started: " + integrate},
        {"Ended with exit code 0: " + integrate}, {"Written: " + desktopLink}, {"Written: " + menuLink},
        {"The shell was told that file associations changed."}, {"The run is over."}};
    EXPECT_EQ(Missing(log, installLines), "") << Dump(log);
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const LogLine& l) { return l.text.rfind("Status: ", 0) == 0; }));
    EXPECT_EQ(log.back().text, "Exit code: 0");

    // The registration: the silent uninstallation, the folder and the size
    // of what was installed (all but the configuration file, which the
    // installation writes but never records).
    {
        auto key = kwz::TRegistryKey::Open(HKEY_LOCAL_MACHINE, TInstallerApplicationRepository::KeyPath(L"YAVO"),
                                           KEY_READ | KEY_WOW64_64KEY);
        ASSERT_TRUE(key);
        std::wstring text;
        EXPECT_TRUE(key.ReadString(L"QuietUninstallString", text));
        EXPECT_EQ(kwz::WideToUtf8(text), "\"" + dest + "Uninstall.exe\" /AUTO /SILENT");
        EXPECT_TRUE(key.ReadString(L"InstallLocation", text));
        EXPECT_EQ(kwz::WideToUtf8(text), dest);
        uint32_t size = 0;
        EXPECT_TRUE(key.ReadInteger(L"EstimatedSize", size));
        EXPECT_EQ(size, (TreeSize(dest_, {L"YAVO.ini"}) + 1023) / 1024);
    }

    // An update (always shown in a window) logs the backup and the new files.
    Outcome update = RunSetup(Args(L"/UPDATE /LOG=update.log"));
    ASSERT_EQ(update.exitCode, 0) << e2e::BoxTexts(update);
    log = ReadLog(work_ + L"update.log");
    // An update keeps the shortcuts and starts no registration program.
    const std::vector<Expected> updateLines = {{"Mode: install; flags: AUTO UPDATE"},
                                               {"Registry key written: " + key},
                                               {"Started: " + elevator, true, false},
                                               {"Written: " + desktopLink, false, false}};
    EXPECT_EQ(Missing(log, updateLines), "") << Dump(log);
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [&](const LogLine& l) {
        return l.text.rfind("Written: " + dest + "!Backup\\z Before install ", 0) == 0;
    })) << Dump(log);
    EXPECT_TRUE(Has(log, "Written: " + dest + "YAVO.exe")) << Dump(log);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back().text, "Exit code: 0");

    // The installation's own files are never the log: the run ends before it
    // starts, with the log's refusal, and the file stays as it was. The
    // backup archive (the users' files) is one of them.
    const std::vector<std::wstring> archives = testing_support::Names(dest_ + L"!Backup\\");
    ASSERT_EQ(archives.size(), 1u);
    for (const std::wstring& own : {std::wstring(L"Uninstall.dat"), std::wstring(L"Uninstall.exe"),
                                    std::wstring(L"YAVO.ini"), std::wstring(L"YAVO.exe"),
                                    std::wstring(L"Plugins\\yavo_flac.dll"), L"!Backup\\" + archives[0]}) {
        const std::wstring file = dest_ + own;
        const std::string before = ReadAll(file);
        Outcome refused = RunUninstaller(L"/AUTO /SILENT /LOG=\"" + file + L"\"");
        EXPECT_EQ(refused.exitCode, 1603) << kwz::WideToUtf8(own);
        EXPECT_TRUE(ReadAll(file) == before) << kwz::WideToUtf8(own);
        Outcome update = RunSetup(Args(L"/UPDATE /LOG=\"" + file + L"\""));
        EXPECT_EQ(update.exitCode, 1603) << kwz::WideToUtf8(own);
        ASSERT_EQ(update.boxes.size(), 1u) << kwz::WideToUtf8(own);
        EXPECT_EQ(kwz::WideToUtf8(update.boxes[0].Text).rfind("Cannot create the log file \"" + kwz::WideToUtf8(file), 0), 0u)
            << e2e::BoxTexts(update);
        EXPECT_TRUE(ReadAll(file) == before) << kwz::WideToUtf8(own);
    }

    // The uninstaller: its first process only hands the log on; the copy in
    // the temporary folder, which does the work, writes it.
    Outcome uninstall = RunUninstaller(L"/AUTO /SILENT /LOG=uninstall.log");
    ASSERT_EQ(uninstall.exitCode, 0) << e2e::BoxTexts(uninstall);
    log = ReadLog(work_ + L"uninstall.log");
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log[0].text.rfind("Setup started: " + kwz::WideToUtf8(kwz::GetTempFolder()), 0), 0u) << Dump(log);
    // The switches as the person gave them, then what the relaunch added
    // (the log's full path once); the flags are the person's, not those the
    // folder implies.
    EXPECT_EQ(log[1].text, "Switches: /AUTO /SILENT /LOG=uninstall.log") << Dump(log);
    EXPECT_EQ(log[2].text.rfind("Switches added by the relaunch: /PATH=\"" + dest + "\" /HANDOVER=", 0), 0u)
        << Dump(log);
    EXPECT_TRUE(log[2].text.ends_with(" /LOG=\"" + kwz::WideToUtf8(work_) + "uninstall.log\"")) << Dump(log);
    const std::string uninstallIntegration = elevator + " /REG=U";
    std::vector<Expected> uninstallLines = {
        {"Mode: uninstall; flags: AUTO SILENT"}, {"Started: " + uninstallIntegration},
        {"Ended with exit code 0: " + uninstallIntegration}, {"Deleted: " + desktopLink}, {"Deleted: " + menuLink},
        {"Registry key deleted: " + key}, {"Exit code handed to the first process: 0"},
        {"Mode: uninstall; flags: AUTO UPDATE SILENT", false, false}};
    for (const char* file : {"YAVO.exe", "Plugins\\yavo_flac.dll", "Uninstall.dat"})
        uninstallLines.push_back({"Deleted: " + dest + file});
    // The first process runs the installed uninstaller until the result is
    // handed over: moved aside, it goes right after.
    uninstallLines.push_back({"Moved aside until the first process has ended: " + dest + "Uninstall.exe -> ", true});
    EXPECT_EQ(Missing(log, uninstallLines), "") << Dump(log);
    std::set<std::string> processes;
    for (const LogLine& l : log) processes.insert(l.pid);
    EXPECT_EQ(processes.size(), 1u) << Dump(log);
    EXPECT_EQ(log.back().text, "Exit code: 0") << Dump(log);
    // The registration went with the rest.
    EXPECT_FALSE(kwz::TRegistryKey::Open(HKEY_LOCAL_MACHINE, TInstallerApplicationRepository::KeyPath(L"YAVO"),
                                         KEY_READ | KEY_WOW64_64KEY));
}

// A run that asked for a log that cannot be written does nothing: the box
// says why, a silent run ends without one; both with 1603.
TEST_F(LogTest, ALogThatCannotBeCreatedStopsTheRunFirst) {
    for (const wchar_t* more : {L"/SILENT", L""}) {
        Outcome run = RunSetup(Args(std::wstring(more) + L" /LOG=\"" + work_ + L"\""));
        EXPECT_EQ(run.exitCode, 1603);
        if (*more) {
            EXPECT_TRUE(run.boxes.empty()) << e2e::BoxTexts(run);
        } else {
            ASSERT_EQ(run.boxes.size(), 1u) << e2e::BoxTexts(run);
            EXPECT_EQ(kwz::WideToUtf8(run.boxes[0].Caption), "Setup");
            EXPECT_EQ(kwz::WideToUtf8(run.boxes[0].Text).rfind("Cannot create the log file \"" +
                                                               kwz::WideToUtf8(work_) + "\"", 0),
                      0u)
                << e2e::BoxTexts(run);
        }
        EXPECT_FALSE(kwz::DirectoryExists(dest_));
    }
}

TEST(SetupHelp, ListsTheSwitchesInABox) {
    for (const wchar_t* args : {L"/?", L"/HELP"}) {
        Outcome run = RunSetup(args);
        EXPECT_EQ(run.exitCode, 0) << kwz::WideToUtf8(args);
        ASSERT_EQ(run.boxes.size(), 1u) << e2e::BoxTexts(run);
        EXPECT_EQ(kwz::WideToUtf8(run.boxes[0].Caption), "Setup");
        const std::string text = kwz::WideToUtf8(run.boxes[0].Text);
        for (const char* sw : {"/AUTO[=folder]", "/SILENT", "/UPDATE", "/PORTABLE", "/NOBACKUP", "/RUN", "/LOG=file"})
            EXPECT_NE(text.find(sw), std::string::npos) << sw << "\n" << text;
    }
}

}  // namespace
