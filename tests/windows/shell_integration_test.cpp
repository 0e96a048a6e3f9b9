// Shell integration: the registration program's switches per choice, flag
// and Windows version; starting the real stand-in (quoted path, what it
// registers); and the uninstall steps with their progress.
#include "product/shell_integration.h"
#include "product/update_tasks.h"

#include <gtest/gtest.h>

#include <windows.h>

#include "core/active_x.h"
#include "core/application_repository.h"
#include "core/package/package_builder.h"
#include "folder_link.h"
#include "lib/win/shell_folders.h"
#include "product_run.h"
#include "scratch_folder.h"
#include "standin_log.h"
#include "wine_path.h"

using testing_support::Registrations;
using testing_support::TProductRun;
using testing_support::TProductRunSettings;
using testing_support::TStandinLog;

namespace {

const kwz::TWindowsVersion win7{6, 1, 7601}, win8{6, 2, 9200}, win10{10, 0, 19045};

std::wstring ElevatorStandin() { return testing_support::WinePath(YAVO_ELEVATOR_EXE); }

}  // namespace

TEST(IntegrateAction, SwitchesPerChoiceFlagAndWindowsVersion) {
    const std::string all = " /REG=L1 /REG=D1 /REG=R1 /REG=M1 /REG=R2";
    struct Case {
        std::string integration;
        bool automatic;
        kwz::TWindowsVersion version;
        std::string switches;
    };
    const std::string onlyFiles = "IntegrateToWindows=0\r\nRegisterContextMenu=0\r\n";
    const std::vector<Case> cases = {
        {"", false, win10, all + " /REG_UI"},
        {"", false, win8, all + " /REG_UI"},
        {"", false, win7, all},
        {"", true, win10, all},
        {onlyFiles, false, win10, " /REG=R2 /REG_UI"},
        {onlyFiles, true, win10, " /REG=R2"},
        {"RegisterContextMenu=0\r\nAssociateWithFiles=0\r\n", false, win10, " /REG=L1 /REG=D1 /REG=R1"},
        {"IntegrateToWindows=0\r\nAssociateWithFiles=0\r\n", false, win10, " /REG=M1"},
        {"IntegrateToWindows=0\r\nRegisterContextMenu=0\r\nAssociateWithFiles=0\r\n", false, win10, ""},
    };
    TScratchFolder dest;
    for (const Case& c : cases) {
        TProductRunSettings settings;
        settings.Dest = dest.Path();
        settings.Flags = c.automatic ? FlagBit(ifAuto) : 0;
        TProductRun run(settings, c.version);
        run.Installer().Options.WriteSectionText(L"Integration", kwz::Utf8ToWide(c.integration));
        EXPECT_EQ(kwz::WideToUtf8(TInstallerActionIntegrate::Switches()), c.switches)
            << c.integration << " auto " << c.automatic << " version " << c.version.Major << "." << c.version.Minor;
    }
}

// The folder has a blank in its name and a program "Dest.exe" beside it: an
// unquoted command line would start that one.
TEST(IntegrateAction, StartsTheRegistrationProgramQuotedAndWaitsForIt) {
    TScratchFolder scratch;
    const std::wstring dest = scratch.Path() + L"Dest Folder\\";
    CreateDirectoryW(dest.c_str(), nullptr);
    ASSERT_TRUE(CopyFileW(ElevatorStandin().c_str(), (scratch.Path() + L"Dest.exe").c_str(), FALSE));
    TStandinLog log(scratch.Path() + L"standin.log");
    testing_support::ClearRegistrations();

    TProductRunSettings settings;
    settings.Dest = dest;
    settings.Flags = FlagBit(ifAuto);
    TProductRun run(settings, win10);
    // Without the program nothing is started and nothing fails.
    TInstallerActionIntegrate().Execute();
    EXPECT_TRUE(log.Take().empty());

    ASSERT_TRUE(CopyFileW(ElevatorStandin().c_str(), (dest + L"Elevator.exe").c_str(), FALSE));
    TInstallerActionIntegrate().Execute();
    const std::vector<std::string> expected = {"Elevator.exe: \"" + kwz::WideToUtf8(dest) +
                                               "Elevator.exe\" /REG=L1 /REG=D1 /REG=R1 /REG=M1 /REG=R2"};
    EXPECT_EQ(log.Take(), expected);
    EXPECT_EQ(Registrations(), (std::vector<std::string>{"D1", "L1", "M1", "R1", "R2"}));

    // Nothing chosen: the program is not started.
    run.Installer().Options.WriteSectionText(
        L"Integration", L"IntegrateToWindows=0\r\nRegisterContextMenu=0\r\nAssociateWithFiles=0\r\n");
    TInstallerActionIntegrate().Execute();
    EXPECT_TRUE(log.Take().empty());
    testing_support::ClearRegistrations();
}

// Context-menu libraries and the registration program with "/REG=U", with
// progress after each step; the shortcuts and the uninstall registration
// stay for the removal of the files, which takes them last. While the
// product is registered for another folder, the registrations are that
// installation's and the registration program is not started.
TEST(UninstallIntegrationAction, UndoesTheIntegrationInOrder) {
    TScratchFolder scratch;
    TScratchFolder elsewhere;
    const std::wstring dest = scratch.Path() + L"Dest Folder\\";
    scratch.File(L"Dest Folder\\System\\yavo_menu32.dll", "not a library");
    scratch.File(L"Dest Folder\\System\\yavo_menu64.dll", "not a library");
    ASSERT_TRUE(CopyFileW(ElevatorStandin().c_str(), (dest + L"Elevator.exe").c_str(), FALSE));
    const std::wstring programs = kwz::GetSpecialFolder(kwz::CSIDL_CommonPrograms) + L"YAVO\\";
    CreateDirectoryW(programs.c_str(), nullptr);
    CloseHandle(CreateFileW((programs + L"YAVO.lnk").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    TStandinLog log(scratch.Path() + L"standin.log");

    TProductRunSettings settings;
    settings.Dest = dest;
    settings.Flags = FlagBit(ifAuto);
    TProductRun run(settings);
    for (const std::wstring& registeredFolder : {elsewhere.Path(), dest}) {
        TInstallerApplicationRepository::Register(L"YAVO", registeredFolder + L"Uninstall.exe", L"5.10", L"", L"");
        testing_support::ClearRegistrations();
        RunRegistrationProgram(dest, L" /REG=L1 /REG=M1");
        ASSERT_EQ(Registrations(), (std::vector<std::string>{"L1", "M1"}));
        log.Take();

        TInstallerActionUninstallIntegration action;
        std::vector<int32_t> progress;
        action.OnProgress = [&](TInstallerAction& sender) { progress.push_back(sender.Progress()); };
        action.Execute();
        EXPECT_EQ(progress, (std::vector<int32_t>{50, 100}));
        EXPECT_FALSE(kwz::FileExists(dest + L"System\\yavo_menu32.dll"));
        EXPECT_FALSE(kwz::FileExists(dest + L"System\\yavo_menu64.dll"));
        EXPECT_TRUE(kwz::DirectoryExists(programs));
        if (registeredFolder == dest) {
            EXPECT_EQ(log.Take(), (std::vector<std::string>{"Elevator.exe: \"" + kwz::WideToUtf8(dest) +
                                                             "Elevator.exe\" /REG=U"}));
            EXPECT_TRUE(Registrations().empty());
        } else {
            EXPECT_TRUE(log.Take().empty());
            EXPECT_EQ(Registrations(), (std::vector<std::string>{"L1", "M1"}));
        }
        std::wstring path;
        EXPECT_TRUE(TInstallerApplicationRepository::GetInstallPath(L"YAVO", path));
    }
    TInstallerApplicationRepository::Unregister(L"YAVO");
    DeleteFolderTree(programs);
}

namespace {

// Writes dest's data package with an "Uninstall.ini" that records the files
// given (relative to dest), as an installation leaves it.
void WriteDataPackage(const std::wstring& dest, const std::vector<std::wstring>& records) {
    std::wstring text = L"[Uninstall]\r\n";
    for (size_t i = 0; i < records.size(); ++i) text += std::to_wstring(i) + L"=" + records[i] + L"\r\n";
    text += L"Count=" + std::to_wstring(records.size()) + L"\r\n";
    std::vector<uint8_t> bytes = {0xFF, 0xFE};
    for (wchar_t c : text) {
        bytes.push_back(static_cast<uint8_t>(c & 0xFF));
        bytes.push_back(static_cast<uint8_t>(c >> 8));
    }
    kwz::TMemoryStream ini(bytes);
    TSetupPackageBuilder builder(SetupPackageSeed());
    builder.Add(ini, L"Uninstall.ini");
    builder.Commit(dest + L"Uninstall.dat", 4);
}

}  // namespace

// A context-menu library runs its code in the setup program (with its
// administrator rights) only when the installation recorded it and nobody
// without those rights can have put it there: not the library, its folder or
// the installation folder may be changeable by users, and no link may lead
// there. Any other is only deleted, and one behind a link not even that.
// Who can change a folder is replaced here, since Wine shows every folder as
// changeable by everyone.
TEST(RemoveShellMenuTask, LoadsOnlyRecordedLibrariesThatOnlyAdministratorsCanChange) {
    struct Case {
        const char* what;
        bool recorded;
        const wchar_t* changeable;  // relative to the installation folder; null for none
        bool linkedFolder;
        bool loads;
    };
    const Case cases[] = {
        {"recorded, only administrators can change it", true, nullptr, false, true},
        {"planted: not recorded", false, nullptr, false, false},
        {"the library itself changeable", true, L"System\\yavo_menu64.dll", false, false},
        {"its folder changeable", true, L"System", false, false},
        {"the installation folder changeable", true, L"", false, false},
        {"its folder a link", true, nullptr, true, false},
    };
    testing_support::TScopedOverride<decltype(TInstallerActiveX::WritableByUsers)> writable(
        TInstallerActiveX::WritableByUsers);
    for (const Case& c : cases) {
        TScratchFolder scratch;
        const std::wstring dest = scratch.Path() + L"Dest\\";
        CreateDirectoryW(dest.c_str(), nullptr);
        std::unique_ptr<testing_support::TFolderLink> link;
        if (c.linkedFolder) {
            CreateDirectoryW((scratch.Path() + L"Elsewhere").c_str(), nullptr);
            link = std::make_unique<testing_support::TFolderLink>(dest + L"System", scratch.Path() + L"Elsewhere");
            ASSERT_TRUE(link->Made());
        } else {
            CreateDirectoryW((dest + L"System").c_str(), nullptr);
        }
        const std::wstring library = dest + L"System\\yavo_menu64.dll";
        ASSERT_TRUE(CopyFileW(testing_support::WinePath(YAVO_MARKING_LIBRARY).c_str(), library.c_str(), FALSE));
        WriteDataPackage(dest, c.recorded ? std::vector<std::wstring>{L"YAVO.exe", L"System\\yavo_menu64.dll"}
                                          : std::vector<std::wstring>{L"YAVO.exe"});
        writable.Set([&](const std::wstring& path) {
            return c.changeable != nullptr && kwz::SameText(path, kwz::ExcludeTrailingBackslash(dest + c.changeable));
        });
        {
            TProductRunSettings settings;
            settings.Dest = dest;
            settings.Flags = FlagBit(ifAuto);
            TProductRun run(settings);
            TInstallerUpdateTaskRemoveShellMenu().Execute(nullptr);
        }
        EXPECT_EQ(kwz::FileExists(library + L".loaded"), c.loads) << c.what;
        EXPECT_EQ(kwz::FileExists(library + L".unregistered"), c.loads) << c.what;
        // Only the installation's own copy is deleted; behind a link it is
        // someone else's.
        EXPECT_EQ(kwz::FileExists(library), c.linkedFolder) << c.what;
    }
}
