// The entry sequence: rights, run modes, exit codes and the "Setup" box.
#include "app/entry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "core/installer.h"
#include "core/installer_action.h"
#include "core/elevation.h"
#include "core/installer_resources.h"
#include "core/spawn_service.h"
#include "core/package/package_reader.h"
#include "installer_builder.h"
#include "lib/strings.h"
#include "lib/win/file_utils.h"
#include "lib/win/named_mutex.h"
#include "lib/win/process.h"
#include "lib/win/shell_folders.h"
#include "scoped_override.h"
#include "scratch_folder.h"
#include "test_files.h"
#include "test_product.h"

namespace {

bool uninstallData = false;

class DataResources : public testing_support::TSettingsResources {
public:
    DataResources() : TSettingsResources(TSettings{{L"ProductName", L"YAVO Entry Test"}}) {}
    bool ProductPackageContains(const std::wstring& name) override {
        return uninstallData && kwz::SameText(name, L"Uninstall.ini");
    }
};

// Records, from the worker, the destination of the installer it works for.
std::vector<std::wstring> destinationsSeen;

class RecordDestination : public TInstallerAction {
public:
    void Execute() override { destinationsSeen.push_back(CurrentInstaller->DestPath()); }
};

class OneActionProduct : public TTestProductInfo {
public:
    void PopulateActions(const TClassCallback<TInstallerAction>& callback) override {
        callback(ClassOf<TInstallerAction, RecordDestination>(L"RecordDestination"));
    }
};

struct Recorder {
    std::vector<std::wstring> errors;
    std::vector<std::wstring> information;
    std::vector<std::wstring> relaunchArgs;
    std::vector<std::wstring> silentErrors;
    int elevations = 0;
    int forms = 0;
    int uninstallerRelaunches = 0;
    std::wstring relaunchDest;
    std::vector<std::wstring> handOvers;
};

class EntryTest : public ::testing::Test {
protected:
    void SetUp() override {
        uninstallData = false;
        builder_.Resources<DataResources>();
        env_.IsVistaOrLater = [] { return true; };
        env_.IsUserAdmin = [this] { return admin_; };
        env_.RelaunchElevated = [this](const std::wstring& args) {
            rec_.relaunchArgs.push_back(args);
            ++rec_.elevations;
            return 0;
        };
        env_.RelaunchUninstaller = [this](const std::wstring& args, const std::wstring& dest) -> int {
            rec_.relaunchArgs.push_back(args);
            ++rec_.uninstallerRelaunches;
            rec_.relaunchDest = dest;
            return relaunchCode_;
        };
        env_.TakeHandOver = [this](const std::wstring& processId, const std::wstring& folder) {
            rec_.handOvers.push_back(processId + L" " + folder);
            return handOverTaken_;
        };
        env_.ExecutableFolder = [this] { return exeFolder_; };
        env_.ExecutableName = [this] { return exeName_; };
        env_.ShowError = [this](const std::wstring& text) { rec_.errors.push_back(text); };
        env_.ShowInformation = [this](const std::wstring& text) { rec_.information.push_back(text); };
        env_.ReportSilentError = [this](const std::wstring& text) { rec_.silentErrors.push_back(text); };
        env_.RunMainForm = [this] { ++rec_.forms; return cancel_; };
    }

    void TearDown() override {
        TInstallerSpawnService::Finalize();
    }

    std::string LastError() const { return rec_.errors.empty() ? "" : kwz::WideToUtf8(rec_.errors.back()); }

    TEntryEnvironment env_;
    Recorder rec_;
    bool admin_ = true;
    bool cancel_ = false;
    int relaunchCode_ = 0;
    bool handOverTaken_ = true;
    std::wstring exeFolder_ = L"C:\\Apps\\YAVO\\";
    std::wstring exeName_ = L"YAVO-Setup.exe";
    // The runs make their installers; the builder holds the product and resources they take.
    testing_support::TInstallerBuilder builder_{ClassOf<TInstallerProductInfo, TTestProductInfo>(L"TTestProductInfo")};
    testing_support::TScopedOverride<decltype(TInstallerSpawnService::ShellOpenOverride)> shellOpen_{
        TInstallerSpawnService::ShellOpenOverride};
};

TEST_F(EntryTest, RefusesWithoutProductClass) {
    builder_.Product({});
    EXPECT_EQ(RunSetup(L"", env_), 1603);
    EXPECT_EQ(LastError(), "ProductInfoClass is nil");
}

TEST_F(EntryTest, AdministratorRights) {
    admin_ = false;
    // Vista and later without rights: the elevated copy does the work.
    EXPECT_EQ(RunSetup(L"/AUTO", env_), 0);
    EXPECT_EQ(rec_.elevations, 1);
    EXPECT_TRUE(rec_.errors.empty());

    // Started as the elevated copy, or on an older system: rights are required.
    EXPECT_EQ(RunSetup(L"/SKIPUAC=1234 /AUTO", env_), 1603);
    EXPECT_EQ(LastError(), "Administrator rights are required to process this operation.");
    env_.IsVistaOrLater = [] { return false; };
    EXPECT_EQ(RunSetup(L"/AUTO", env_), 1603);
    EXPECT_EQ(rec_.elevations, 1);
    EXPECT_EQ(rec_.errors.size(), 2u);
}

TEST_F(EntryTest, ExitCodes) {
    EXPECT_EQ(RunSetup(L"/AUTO=C:\\Apps\\X /SILENT", env_), 0);
    EXPECT_EQ(rec_.forms, 0);

    EXPECT_EQ(RunSetup(L"/AUTO=C:\\Apps\\X", env_), 0);
    EXPECT_EQ(rec_.forms, 1);

    cancel_ = true;
    EXPECT_EQ(RunSetup(L"", env_), 1602);
    EXPECT_TRUE(rec_.errors.empty());

    EXPECT_EQ(RunSetup(L"/AUTO /UPDATE /SILENT", env_), 1603);
    EXPECT_EQ(LastError(), "Cannot install update on v0.00");
    EXPECT_EQ(rec_.forms, 2);
}

TEST_F(EntryTest, EveryRunInOneProcessHasItsOwnInstaller) {
    builder_.Product(ClassOf<TInstallerProductInfo, OneActionProduct>(L"OneActionProduct"));
    destinationsSeen.clear();
    EXPECT_EQ(RunSetup(L"/AUTO=C:\\Apps\\First /SILENT", env_), 0);
    EXPECT_EQ(RunSetup(L"/AUTO=C:\\Apps\\Second /SILENT", env_), 0);
    EXPECT_EQ(destinationsSeen, (std::vector<std::wstring>{L"C:\\Apps\\First\\", L"C:\\Apps\\Second\\"}));
    EXPECT_TRUE(rec_.errors.empty());
    ASSERT_NE(CurrentInstaller, nullptr);
    EXPECT_EQ(CurrentInstaller->DestPath(), L"C:\\Apps\\Second\\");
}

TEST_F(EntryTest, UninstallerRelaunchesFromTheTemporaryFolder) {
    uninstallData = true;
    // The first process ends with the copy's exit code.
    relaunchCode_ = 3010;
    EXPECT_EQ(RunSetup(L"", env_), 3010);
    EXPECT_EQ(rec_.uninstallerRelaunches, 1);
    EXPECT_EQ(kwz::WideToUtf8(rec_.relaunchDest), "C:\\Apps\\YAVO\\");
    EXPECT_EQ(rec_.forms, 0);

    // Started from the installation folder, a PATH naming another existing
    // folder is not taken: the copy gets the real folder.
    EXPECT_EQ(RunSetup(L"/PATH=\"" + kwz::GetTempFolder() + L"\"", env_), 3010);
    EXPECT_EQ(rec_.uninstallerRelaunches, 2);
    EXPECT_EQ(kwz::WideToUtf8(rec_.relaunchDest), "C:\\Apps\\YAVO\\");
    EXPECT_EQ(rec_.forms, 0);

    // In the temporary folder, or in a private folder of the relaunch there,
    // a copy works only for the relaunch's own hand-over: the first process
    // (HANDOVER) must run the uninstaller of the folder PATH names. A copy
    // started by hand, with or without PATH, is refused before it takes
    // anything.
    const std::wstring temp = kwz::GetTempFolder();
    const std::wstring quoted = L"/PATH=\"" + temp + L"\"";
    const struct {
        std::wstring folder;
        std::wstring args;
        bool taken;
        int code;
    } cases[] = {
        {temp, L"/PATH=C:\\does\\not\\exist /HANDOVER=12", true, 1603},
        {temp, quoted, true, 1603},
        {temp, L"", true, 1603},
        {temp + L"YAVO-0123456789ABCDEF\\", quoted, true, 1603},
        {temp + L"YAVO-0123456789ABCDEF\\", L"/AUTO /SILENT", true, 1603},
        {temp + L"YAVO-0123456789ABCDEF\\", quoted + L" /HANDOVER=12", false, 1603},
        {temp, quoted + L" /HANDOVER=12", true, 0},
        {temp + L"YAVO-0123456789ABCDEF\\", quoted + L" /HANDOVER=12", true, 0},
    };
    int forms = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(kwz::WideToUtf8(c.folder + L" " + c.args));
        exeFolder_ = c.folder;
        handOverTaken_ = c.taken;
        rec_.handOvers.clear();
        EXPECT_EQ(RunSetup(c.args, env_), c.code);
        if (c.code != 0) EXPECT_EQ(LastError(), "Cannot Start the Uninstaller");
        if (c.code == 0) ++forms;
        EXPECT_EQ(rec_.forms, forms);
        EXPECT_EQ(rec_.uninstallerRelaunches, 2);
        // The hand-over is asked for the folder as the run will use it.
        if (c.args.find(L"HANDOVER") != std::wstring::npos && c.args.find(L"exist") == std::wstring::npos)
            EXPECT_EQ(rec_.handOvers, std::vector<std::wstring>{L"12 " + temp});
    }
}

// A silent run never waits for a person: every error, also one raised before
// the installer exists, ends it with 1603 and no box. SILENT counts only with
// AUTO, and an automatic update is shown, except by the uninstaller.
TEST_F(EntryTest, SilentRunsShowNoBox) {
    struct Case {
        const wchar_t* args;
        const wchar_t* exeName;
        bool silent;
    };
    const Case cases[] = {
        {L"/AUTO /SILENT", L"YAVO-Setup.exe", true},
        {L"-auto=C:\\Apps\\X -silent", L"YAVO-Setup.exe", true},
        {L"/SILENT", L"YAVO-Setup.exe", false},
        {L"/AUTO", L"YAVO-Setup.exe", false},
        {L"/AUTO /UPDATE /SILENT", L"YAVO-Setup.exe", false},
        {L"/AUTO /UPDATE /SILENT", L"uninstall.EXE", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(kwz::WideToUtf8(c.args) + " " + kwz::WideToUtf8(c.exeName));
        exeName_ = c.exeName;
        EXPECT_EQ(SilentBySwitches(c.args, kwz::SameText(c.exeName, L"Uninstall.exe")), c.silent);

        // Raised before the installer exists: a damaged package.
        builder_.Resources([]() -> std::unique_ptr<TInstallerResources> { throw ESetupPackageReadError(); });
        rec_ = Recorder();
        EXPECT_EQ(RunSetup(c.args, env_), 1603);
        EXPECT_EQ(rec_.errors.size(), c.silent ? 0u : 1u);
        EXPECT_EQ(rec_.silentErrors.size(), c.silent ? 1u : 0u);
        std::wstring text = c.silent ? rec_.silentErrors.at(0) : rec_.errors.at(0);
        EXPECT_EQ(kwz::WideToUtf8(text), "Package was corrupted");
    }

    // Raised once the installer exists: it also joins the error list.
    builder_.Resources<DataResources>();
    exeName_ = L"YAVO-Setup.exe";
    rec_ = Recorder();
    auto held = kwz::TNamedMutex::TryCreate(RunLockName(L"YAVO Entry Test"));
    ASSERT_TRUE(held);
    EXPECT_EQ(RunSetup(L"/AUTO=C:\\Apps\\X /SILENT", env_), 1603);
    EXPECT_TRUE(rec_.errors.empty());
    ASSERT_EQ(rec_.silentErrors.size(), 1u);
    ASSERT_NE(CurrentInstaller, nullptr);
    EXPECT_EQ(CurrentInstaller->ErrorText(), rec_.silentErrors[0] + L"\r\n");
}

// One process per product does the work; a second one says so and ends.
TEST_F(EntryTest, OneRunAtATime) {
    const std::string busy = kwz::WideToUtf8(AlreadyRunningMessage(L"YAVO Entry Test"));
    {
        auto held = kwz::TNamedMutex::TryCreate(RunLockName(L"YAVO Entry Test"));
        ASSERT_TRUE(held);
        EXPECT_EQ(RunSetup(L"/AUTO=C:\\Apps\\X", env_), 1603);
        EXPECT_EQ(LastError(), busy);
        EXPECT_EQ(rec_.forms, 0);

        // A first process that relaunches itself does no work and takes no lock.
        admin_ = false;
        EXPECT_EQ(RunSetup(L"/AUTO", env_), 0);
        EXPECT_EQ(rec_.elevations, 1);
        admin_ = true;
        uninstallData = true;
        EXPECT_EQ(RunSetup(L"", env_), 0);
        EXPECT_EQ(rec_.uninstallerRelaunches, 1);
        // The uninstaller's copy does the work: it needs the lock.
        exeFolder_ = kwz::GetTempFolder() + L"YAVO-0123456789ABCDEF\\";
        EXPECT_EQ(RunSetup(L"/PATH=\"" + kwz::GetTempFolder() + L"\" /HANDOVER=12", env_), 1603);
        EXPECT_EQ(LastError(), busy);
        uninstallData = false;
        EXPECT_EQ(rec_.errors.size(), 2u);

        // Another product's lock blocks nothing.
        auto other = kwz::TNamedMutex::TryCreate(RunLockName(L"Another Product"));
        EXPECT_TRUE(other);
    }
    // The lock is free again: the run proceeds and holds it while it works.
    EXPECT_EQ(RunSetup(L"/AUTO=C:\\Apps\\X", env_), 0);
    EXPECT_EQ(rec_.forms, 1);
    EXPECT_FALSE(kwz::TNamedMutex::TryCreate(RunLockName(L"YAVO Entry Test")));
    EXPECT_EQ(kwz::WideToUtf8(RunLockName(L"A\\B")), "Global\\A_B Setup is running");
}

// A process that ends with the given exit code, standing in for the elevated
// copy.
kwz::TKernelHandle ProcessEndingWith(int code) {
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    std::wstring line = L"cmd.exe /c exit " + std::to_wstring(code);
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                        &info))
        return kwz::TKernelHandle();
    CloseHandle(info.hThread);
    return kwz::TKernelHandle(info.hProcess);
}

// Without rights the program starts itself elevated with its spawn window and
// its arguments, and ends with the copy's exit code; a refused prompt ends
// it silently with 1602, another failure is the system's error.
TEST_F(EntryTest, ElevatedRelaunch) {
    admin_ = false;
    std::vector<kwz::TShellStart> starts;
    DWORD failure = ERROR_SUCCESS;
    env_.RelaunchElevated = [&](const std::wstring& args) {
        return RelaunchElevated(args, [&](const kwz::TShellStart& start, DWORD& error) {
            starts.push_back(start);
            error = failure;
            return failure == ERROR_SUCCESS ? ProcessEndingWith(3010) : kwz::TKernelHandle();
        });
    };
    EXPECT_EQ(RunSetup(L"/AUTO=C:\\Apps\\X /SILENT", env_), 3010);
    ASSERT_EQ(starts.size(), 1u);
    const kwz::TShellStart& start = starts[0];
    EXPECT_EQ(kwz::WideToUtf8(start.Verb), "runas");
    EXPECT_EQ(kwz::WideToUtf8(start.File), kwz::WideToUtf8(kwz::ExecutablePath()));
    ASSERT_TRUE(TInstallerSpawnService::OwnsWindow());
    EXPECT_EQ(kwz::WideToUtf8(start.Parameters),
              "/SKIPUAC=" + kwz::WideToUtf8(kwz::WindowHandleText(TInstallerSpawnService::Window())) +
                  " /AUTO=C:\\Apps\\X /SILENT");
    EXPECT_EQ(start.Mask | SEE_MASK_NOCLOSEPROCESS, 0x800540u);
    EXPECT_EQ(start.Show, SW_SHOWNORMAL);
    EXPECT_EQ(start.Directory.back(), L'\\');
    EXPECT_TRUE(rec_.errors.empty());
    EXPECT_EQ(rec_.forms, 0);

    failure = ERROR_CANCELLED;
    EXPECT_EQ(RunSetup(L"/AUTO", env_), 1602);
    EXPECT_TRUE(rec_.errors.empty());

    failure = ERROR_ACCESS_DENIED;
    EXPECT_EQ(RunSetup(L"/AUTO", env_), 1603);
    EXPECT_EQ(LastError().rfind("System Error.  Code: 5.\r\n", 0), 0u) << LastError();
    EXPECT_EQ(RunSetup(L"/AUTO /SILENT", env_), 1603);
    EXPECT_EQ(rec_.errors.size(), 1u);
    EXPECT_EQ(rec_.silentErrors.size(), 1u);
}

// /? and /HELP list the switches and end the run, before anything else:
// neither rights nor packages are needed for that.
TEST_F(EntryTest, HelpListsTheSwitchesAndEndsTheRun) {
    admin_ = false;
    builder_.Resources([]() -> std::unique_ptr<TInstallerResources> { throw ESetupPackageReadError(); });
    for (const wchar_t* args : {L"/?", L"/HELP", L"-help /AUTO /SILENT /LOG=\"C:\\\""}) {
        EXPECT_EQ(RunSetup(args, env_), 0) << kwz::WideToUtf8(args);
        ASSERT_FALSE(rec_.information.empty());
        EXPECT_EQ(rec_.information.back(), HelpText(false));
    }
    EXPECT_EQ(rec_.information.size(), 3u);
    EXPECT_TRUE(rec_.errors.empty() && rec_.silentErrors.empty());
    EXPECT_EQ(rec_.elevations + rec_.forms, 0);
    for (const wchar_t* sw : {L"/AUTO", L"/SILENT", L"/UPDATE", L"/PORTABLE", L"/NOBACKUP", L"/RUN", L"/LOG=", L"/HELP"})
        EXPECT_NE(HelpText(false).find(sw), std::wstring::npos) << kwz::WideToUtf8(sw);

    // The uninstaller lists what it reads.
    exeName_ = L"Uninstall.exe";
    EXPECT_EQ(RunSetup(L"/?", env_), 0);
    EXPECT_EQ(rec_.information.back(), HelpText(true));
    EXPECT_EQ(HelpText(true).find(L"/UPDATE"), std::wstring::npos);
}

class EntryLogTest : public EntryTest {
protected:
    void SetUp() override {
        EntryTest::SetUp();
        GetCurrentDirectoryW(MAX_PATH, previous_);
        SetCurrentDirectoryW(folder_.Path().c_str());
    }
    void TearDown() override {
        SetCurrentDirectoryW(previous_);
        EntryTest::TearDown();
    }
    // The log's lines without their time and process id.
    std::vector<std::string> LogLines(const std::wstring& name = L"run.log") const {
        std::vector<std::string> lines;
        std::string text = testing_support::ReadAll(folder_.Path() + name);
        for (size_t start = 0, end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
            const std::string line = text.substr(start, end - start);
            const size_t body = line.find("] ");
            lines.push_back(body == std::string::npos ? line : line.substr(body + 2));
        }
        return lines;
    }
    static bool Has(const std::vector<std::string>& lines, const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    TScratchFolder folder_;
    wchar_t previous_[MAX_PATH] = {};
};

TEST_F(EntryLogTest, ARunWritesItsCourseAndExitCode) {
    builder_.Product(ClassOf<TInstallerProductInfo, OneActionProduct>(L"OneActionProduct"));
    EXPECT_EQ(RunSetup(L"/AUTO=C:\\Apps\\X /SILENT /LOG=run.log", env_), 0);
    const std::vector<std::string> lines = LogLines();
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ(lines[1], "Switches: /AUTO=C:\\Apps\\X /SILENT /LOG=run.log");
    for (const char* line : {"Mode: install; flags: AUTO SILENT", "Destination: C:\\Apps\\X\\",
                             "Action: RecordDestination", "The run is over."})
        EXPECT_TRUE(Has(lines, line)) << line;
    EXPECT_EQ(lines.back(), "Exit code: 0");

    // An error: once in the log, then the exit code.
    EXPECT_EQ(RunSetup(L"/AUTO /UPDATE /LOG=run.log", env_), 1603);
    const std::vector<std::string> failed = LogLines();
    ASSERT_GE(failed.size(), 2u);
    EXPECT_EQ(failed[failed.size() - 2], "Error: Cannot install update on v0.00");
    EXPECT_EQ(failed.back(), "Exit code: 1603");
    EXPECT_EQ(std::count(failed.begin(), failed.end(), "Error: Cannot install update on v0.00"), 1);
}

// A process that only relaunches writes nothing to the log: it hands the full
// path on (the other process's current folder is another). The process that
// does the work starts the file afresh once it holds the run lock.
TEST_F(EntryLogTest, OnlyTheProcessThatDoesTheWorkWritesTheLog) {
    const std::string full = kwz::WideToUtf8(folder_.Path()) + "run.log";
    folder_.File(L"run.log", "an earlier run's log\r\n");
    admin_ = false;
    EXPECT_EQ(RunSetup(L"/AUTO /SILENT /LOG=run.log", env_), 0);
    uninstallData = true;
    admin_ = true;
    EXPECT_EQ(RunSetup(L"/AUTO /SILENT /LOG=sub\\..\\run.log /SKIPUAC=0", env_), 0);
    ASSERT_EQ(rec_.relaunchArgs.size(), 2u);
    EXPECT_EQ(kwz::WideToUtf8(rec_.relaunchArgs[0]), "/LOG=\"" + full + "\" /AUTO /SILENT /LOG=run.log");
    EXPECT_EQ(kwz::WideToUtf8(rec_.relaunchArgs[1]),
              "/LOG=\"" + full + "\" /AUTO /SILENT /LOG=sub\\..\\run.log /SKIPUAC=0");
    EXPECT_EQ(testing_support::ReadAll(folder_.Path() + L"run.log"), "an earlier run's log\r\n");

    // The uninstaller's copy in the temporary folder does the work. It logs
    // the switches as the person gave them, and what the relaunches added
    // apart, the log once.
    exeFolder_ = kwz::GetTempFolder() + L"YAVO-copy\\";
    exeName_ = L"Uninstall.exe";
    const std::wstring added = L"/PATH=\"" + folder_.Path() + L"\" /HANDOVER=12";
    const std::wstring copyArgs = added + L" " + rec_.relaunchArgs[1];
    EXPECT_EQ(RunSetup(copyArgs, env_), 0);
    const std::vector<std::string> lines = LogLines();
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], "Setup started: " + kwz::WideToUtf8(exeFolder_) + "Uninstall.exe");
    EXPECT_EQ(lines[1], "Switches: /AUTO /SILENT /LOG=sub\\..\\run.log /SKIPUAC=0");
    EXPECT_EQ(lines[2], "Switches added by the relaunch: " + kwz::WideToUtf8(added) + " /LOG=\"" + full + "\"");
    EXPECT_FALSE(Has(lines, "an earlier run's log"));
    EXPECT_EQ(lines.back(), "Exit code: 0");

    // Relaunched again (the elevated uninstaller's own copy), the log is
    // handed on once, after the switches the earlier relaunch added.
    EXPECT_EQ(RunSetup(L"/SKIPUAC=0 /LOG=\"" + kwz::Utf8ToWide(full) + L"\" /AUTO /LOG=u.log",
                       [this] {
                           TEntryEnvironment env = env_;
                           env.ExecutableFolder = [] { return std::wstring(L"C:\\Apps\\YAVO\\"); };
                           return env;
                       }()),
              0);
    ASSERT_EQ(rec_.relaunchArgs.size(), 3u);
    EXPECT_EQ(kwz::WideToUtf8(rec_.relaunchArgs[2]), "/SKIPUAC=0 /LOG=\"" + full + "\" /AUTO /LOG=u.log");
}

// A run refused because another run of the product holds the run lock
// leaves that run's log as it is, also when it fails before it would take
// the lock.
TEST_F(EntryLogTest, ARunRefusedByTheRunLockLeavesTheLogAlone) {
    RunSetup(L"/?", env_);  // lets go of the lock an earlier run of this process took
    const auto held = kwz::TNamedMutex::TryCreate(RunLockName(L"YAVO Entry Test"));
    ASSERT_TRUE(held);
    const std::string first = "the first run's log\r\n";
    folder_.File(L"run.log", first);
    for (const wchar_t* args : {L"/AUTO=C:\\Apps\\X /SILENT /LOG=run.log", L"/AUTO /UPDATE /SILENT /LOG=run.log"}) {
        EXPECT_EQ(RunSetup(args, env_), 1603) << kwz::WideToUtf8(args);
        EXPECT_EQ(testing_support::ReadAll(folder_.Path() + L"run.log"), first) << kwz::WideToUtf8(args);
    }
    EXPECT_EQ(kwz::WideToUtf8(rec_.silentErrors.at(0)), kwz::WideToUtf8(AlreadyRunningMessage(L"YAVO Entry Test")));
}

// A log that cannot be written stops the run before anything happens: no
// elevation, no packages; the reason in the box, or nowhere to see in a
// silent run.
TEST_F(EntryLogTest, ALogThatCannotBeCreatedStopsTheRun) {
    admin_ = false;
    int packagesOpened = 0;
    builder_.Resources([&] {
        ++packagesOpened;
        return std::make_unique<DataResources>();
    });
    EXPECT_EQ(RunSetup(L"/AUTO /LOG=\"" + folder_.Path() + L"\"", env_), 1603);
    EXPECT_EQ(LastError().rfind("Cannot create the log file \"", 0), 0u) << LastError();
    EXPECT_EQ(RunSetup(L"/AUTO /SILENT /LOG=NUL", env_), 1603);
    ASSERT_EQ(rec_.silentErrors.size(), 1u);
    EXPECT_EQ(kwz::WideToUtf8(rec_.silentErrors[0]).rfind("Cannot create the log file \"NUL\"", 0), 0u);
    EXPECT_EQ(rec_.errors.size(), 1u);
    // Unquoted, a name with a space would make a log of another name.
    EXPECT_EQ(RunSetup(L"/AUTO /LOG=my logs.txt", env_), 1603);
    EXPECT_EQ(LastError().rfind("The command line holds text that belongs to no switch: \"logs.txt\"", 0), 0u);
    // So for the uninstaller, which lets pass only the tail of its own path
    // started unquoted.
    exeName_ = L"Uninstall.exe";
    exeFolder_ = L"C:\\Program Files\\YAVO\\";
    EXPECT_EQ(RunSetup(L"Files\\YAVO\\Uninstall.exe /AUTO /LOG=my logs.txt", env_), 1603);
    EXPECT_EQ(LastError().rfind("The command line holds text that belongs to no switch: \"logs.txt\"", 0), 0u);
    EXPECT_EQ(testing_support::Names(folder_.Path()), std::vector<std::wstring>{});
    EXPECT_EQ(rec_.elevations + packagesOpened, 0);
    // Its own path's tail passes: the run goes on in the elevated process,
    // which is handed the log (this one writes none).
    EXPECT_EQ(RunSetup(L"Files\\YAVO\\Uninstall.exe /AUTO /LOG=u.log", env_), 0);
    ASSERT_EQ(rec_.relaunchArgs.size(), 1u);
    EXPECT_EQ(kwz::WideToUtf8(rec_.relaunchArgs[0]),
              "/LOG=\"" + kwz::WideToUtf8(folder_.Path()) + "u.log\" Files\\YAVO\\Uninstall.exe /AUTO /LOG=u.log");
    EXPECT_EQ(testing_support::Names(folder_.Path()), std::vector<std::wstring>{});
}

struct CopyDataReceiver {
    static std::vector<std::pair<ULONG_PTR, std::wstring>> received;
    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_COPYDATA) {
            const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
            received.emplace_back(data->dwData,
                                  std::wstring(static_cast<const wchar_t*>(data->lpData), data->cbData / 2));
            return TRUE;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }
};
std::vector<std::pair<ULONG_PTR, std::wstring>> CopyDataReceiver::received;

// The spawn window named by SKIPUAC: a number is another process's window
// that carries out the launches; no value or a non-number gives this process
// a window of its own, and its launches go through "explorer.exe".
TEST_F(EntryTest, SpawnWindowFromTheCommandLine) {
    std::vector<std::wstring> opened;
    shellOpen_.Set([&](const std::wstring& file, const std::wstring& parameters) {
        opened.push_back(file + L"|" + parameters);
    });
    for (const wchar_t* args : {L"/SKIPUAC /AUTO=C:\\Apps\\X /SILENT", L"/SKIPUAC=12ab /AUTO=C:\\Apps\\X /SILENT"}) {
        SCOPED_TRACE(kwz::WideToUtf8(args));
        EXPECT_EQ(RunSetup(args, env_), 0);
        ASSERT_TRUE(TInstallerSpawnService::OwnsWindow());
        const HWND own = TInstallerSpawnService::Window();
        opened.clear();
        TInstallerSpawnService::Spawn(L"C:\\Apps\\X\\YAVO.exe /a");
        EXPECT_EQ(opened, std::vector<std::wstring>{L"explorer.exe|C:\\Apps\\X\\YAVO.exe /a"});

        // Its window carries out requests tagged with the token, and only those.
        opened.clear();
        const std::wstring line = L"C:\\Apps\\X\\Readme.txt";
        COPYDATASTRUCT request{TInstallerSpawnService::Token(), static_cast<DWORD>(line.size() * 2),
                               const_cast<wchar_t*>(line.data())};
        SendMessageW(own, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&request));
        request.dwData = TInstallerSpawnService::Token() + 1;
        SendMessageW(own, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&request));
        EXPECT_EQ(opened, std::vector<std::wstring>{L"C:\\Apps\\X\\Readme.txt|"});

        try {
            TInstallerSpawnService::Initialize(nullptr);
            ADD_FAILURE() << "initialized twice";
        } catch (const kwz::Exception& e) {
            EXPECT_EQ(kwz::WideToUtf8(e.Message()), "SpawnService is already initialized");
        }
        TInstallerSpawnService::Finalize();
        EXPECT_FALSE(IsWindow(own));
    }
    EXPECT_NE(RegisterWindowMessageW(L"SpawnToken"), 0u);
    EXPECT_EQ(TInstallerSpawnService::Token(), RegisterWindowMessageW(L"SpawnToken"));

    // A user process's window (a spawn window, here with a procedure that
    // records): each launch is sent to it as one request.
    HWND receiver = CreateWindowExW(0, L"TInstallerSpawnService", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                    GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(receiver, nullptr);
    SetWindowLongPtrW(receiver, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CopyDataReceiver::Proc));
    opened.clear();
    CopyDataReceiver::received.clear();
    EXPECT_EQ(RunSetup(L"/SKIPUAC=" + kwz::WindowHandleText(receiver) + L" /AUTO=C:\\Apps\\X /SILENT", env_), 0);
    EXPECT_FALSE(TInstallerSpawnService::OwnsWindow());
    EXPECT_EQ(TInstallerSpawnService::Window(), receiver);
    TInstallerSpawnService::Spawn(L"C:\\Apps\\X\\YAVO.exe");
    ASSERT_EQ(CopyDataReceiver::received.size(), 1u);
    EXPECT_EQ(CopyDataReceiver::received[0].first, TInstallerSpawnService::Token());
    EXPECT_EQ(kwz::WideToUtf8(CopyDataReceiver::received[0].second), "C:\\Apps\\X\\YAVO.exe");
    EXPECT_TRUE(opened.empty());
    // A window received from another process is never destroyed here.
    TInstallerSpawnService::Finalize();
    EXPECT_TRUE(IsWindow(receiver));
    DestroyWindow(receiver);

    // A number that names no spawn window (the first process has ended, any
    // other window, every top-level window) receives nothing: the shell
    // launches the program in the user's session instead.
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = CopyDataReceiver::Proc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"EntryTestReceiver";
    RegisterClassW(&windowClass);
    HWND foreign = CreateWindowExW(0, L"EntryTestReceiver", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                   GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(foreign, nullptr);
    for (HWND window : {receiver, foreign, HWND_BROADCAST}) {
        SCOPED_TRACE(kwz::WideToUtf8(kwz::WindowHandleText(window)));
        opened.clear();
        CopyDataReceiver::received.clear();
        EXPECT_EQ(RunSetup(L"/SKIPUAC=" + kwz::WindowHandleText(window) + L" /AUTO=C:\\Apps\\X /SILENT", env_), 0);
        TInstallerSpawnService::Spawn(L"C:\\Apps\\X\\YAVO.exe");
        EXPECT_TRUE(CopyDataReceiver::received.empty());
        EXPECT_EQ(opened, std::vector<std::wstring>{L"explorer.exe|C:\\Apps\\X\\YAVO.exe"});
        TInstallerSpawnService::Finalize();
    }
    DestroyWindow(foreign);
}

// A file or program named by its path alone reaches explorer.exe quoted, so
// that a space in the path does not split it; a command with switches, a
// URL or a path already quoted go as they are.
TEST_F(EntryTest, ExplorerGetsAPathWithASpaceQuoted) {
    std::vector<std::wstring> opened;
    shellOpen_.Set([&](const std::wstring& file, const std::wstring& parameters) {
        opened.push_back(file + L"|" + parameters);
    });
    const TScratchFolder scratch;
    const std::wstring file = scratch.File(L"Read Me.txt");
    const std::wstring folder = kwz::ExtractFilePath(scratch.File(L"My Folder\\x.txt"));
    ASSERT_EQ(RunSetup(L"/SKIPUAC /AUTO=C:\\Apps\\X /SILENT", env_), 0);
    const struct {
        std::wstring command, parameters;
    } cases[] = {
        {file, L"\"" + file + L"\""},
        {folder, L"\"" + kwz::ExcludeTrailingBackslash(folder) + L"\""},
        {L"\"" + file + L"\"", L"\"" + file + L"\""},
        {file + L" /a", file + L" /a"},
        {L"C:\\No Such Folder\\Readme.txt", L"C:\\No Such Folder\\Readme.txt"},
        {L"https://example.com/a b", L"https://example.com/a b"},
    };
    for (const auto& c : cases) {
        opened.clear();
        TInstallerSpawnService::Spawn(c.command);
        EXPECT_EQ(opened, std::vector<std::wstring>{L"explorer.exe|" + c.parameters}) << kwz::WideToUtf8(c.command);
    }
    TInstallerSpawnService::Finalize();
}

// A spawn window whose thread never takes its messages (as a hung or hostile
// first process): the launch gives up after the time-out and fails with a
// message, instead of holding the elevated process forever.
TEST_F(EntryTest, SpawnWindowThatNeverAnswers) {
    const HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    const HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HWND hung = nullptr;
    std::thread owner([&] {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"TInstallerSpawnService";
        RegisterClassW(&windowClass);  // already there when the service made it before
        hung = CreateWindowExW(0, L"TInstallerSpawnService", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
        SetEvent(ready);
        WaitForSingleObject(release, INFINITE);  // takes no message
        if (hung) DestroyWindow(hung);
    });
    WaitForSingleObject(ready, INFINITE);
    ASSERT_NE(hung, nullptr);
    testing_support::TScopedOverride<unsigned> timeout(TInstallerSpawnService::RequestTimeoutMs, 500);

    EXPECT_EQ(RunSetup(L"/SKIPUAC=" + kwz::WindowHandleText(hung) + L" /AUTO=C:\\Apps\\X /SILENT", env_), 0);
    EXPECT_EQ(TInstallerSpawnService::Window(), hung);
    try {
        TInstallerSpawnService::Spawn(L"C:\\Apps\\X\\YAVO.exe");
        ADD_FAILURE() << "the launch did not fail";
    } catch (const EInstallerGeneralError& e) {
        EXPECT_EQ(kwz::WideToUtf8(e.Message()),
                  "\"C:\\Apps\\X\\YAVO.exe\" was not started: the setup process that started this one does not "
                  "answer. Start the program yourself.");
    }

    SetEvent(release);
    owner.join();
    CloseHandle(ready);
    CloseHandle(release);
}

}  // namespace
