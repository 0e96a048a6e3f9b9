// The installer object: run mode, flags and their rules, destination folder,
// post-installation launches.
#include "core/installer.h"

#include <gtest/gtest.h>

#include <map>

#include "core/installer_resources.h"
#include "core/spawn_service.h"
#include "installer_builder.h"
#include "lib/strings.h"
#include "scoped_override.h"

namespace {

// What the fake product finds at a destination.
struct FakeInstallation {
    bool canUpdate = false;
    bool portable = false;
    int32_t version = 0;
};

struct FakeWorld {
    std::map<std::wstring, FakeInstallation> installations;  // by upper-case DestPath
    int reloads = 0;
    bool uninstallData = false;
    std::wstring defaultPath = L"C:\\Program Files\\YAVO\\";  // an installed copy's folder, or the standard one
    std::vector<std::wstring> actions;
    std::vector<std::wstring> launched;
};
FakeWorld* world = nullptr;

class FakeProductInfo : public TInstallerProductInfo {
public:
    bool CanUpdate() override { return current_.canUpdate; }
    bool IsPortable() override { return current_.portable; }
    int32_t GetInstalledVersion() override { return current_.version; }
    std::wstring GetDefaultPath() override { return world->defaultPath; }
    std::wstring GetName() override { return L"YAVO"; }
    std::wstring GetHomePage() override { return L"https://yavo.example/"; }
    std::wstring GetFullVersion() override { return L"5.10, 2024-05-17"; }
    void Reload() override {
        ++world->reloads;
        auto it = world->installations.find(kwz::UpperCase(CurrentInstaller->DestPath()));
        current_ = it == world->installations.end() ? FakeInstallation{} : it->second;
    }
    void PopulateActions(const TClassCallback<TInstallerAction>&) override {}
    void PopulatePages(const TClassCallback<TInstallerCustomPage>&) override {}

private:
    FakeInstallation current_;
};

class FakeResources : public TInstallerResources {
public:
    bool ProductPackageContains(const std::wstring& name) override {
        return world->uninstallData && kwz::SameText(name, L"Uninstall.ini");
    }
    std::vector<std::wstring> ActionNames() override { return world->actions; }
};

class InstallerTest : public ::testing::Test {
protected:
    void SetUp() override {
        world = &world_;
        builder_.Resources<FakeResources>();
        launch_.Set([](const std::wstring& line) { world->launched.push_back(line); });
    }
    void TearDown() override { world = nullptr; }
    std::unique_ptr<TInstaller> Make(const std::wstring& args) { return std::make_unique<TInstaller>(args); }

    static std::string Text(const std::wstring& s) { return kwz::WideToUtf8(s); }

    FakeWorld world_;
    // Several installers at a time: the tests make them, the builder holds what they take.
    testing_support::TInstallerBuilder builder_{ClassOf<TInstallerProductInfo, FakeProductInfo>(L"FakeProductInfo")};
    testing_support::TScopedOverride<decltype(TInstallerSpawnService::LaunchOverride)> launch_{
        TInstallerSpawnService::LaunchOverride};
};

constexpr TInstallerFlags AUTO = FlagBit(ifAuto), PORTABLE = FlagBit(ifPortable), UPDATE = FlagBit(ifUpdate),
                          SILENT = FlagBit(ifSilent), RUN = FlagBit(ifRun), NOBACKUP = FlagBit(ifNoBackup);

TEST_F(InstallerTest, ModeFlagsAndDestinationFromSwitches) {
    world_.installations[L"D:\\PORTABLE\\"] = {true, true, 5000};
    world_.installations[L"C:\\PROGRAM FILES\\YAVO\\"] = {true, false, 4000};
    world_.installations[L"C:\\PROGRAM FILES\\OLD\\"] = {true, true, 4000};
    struct Case {
        const wchar_t* args;
        TInstallerFlags flags;
        const wchar_t* dest;
    };
    const Case cases[] = {
        // Interactive: UPDATE follows what is installed at the default folder.
        {L"", UPDATE, L"C:\\Program Files\\YAVO\\"},
        {L"/SILENT", UPDATE, L"C:\\Program Files\\YAVO\\"},
        {L"/AUTO=D:\\Apps\\Player", AUTO, L"D:\\Apps\\Player\\"},
        {L"/AUTO", AUTO | UPDATE, L"C:\\Program Files\\YAVO\\"},
        {L"/AUTO=D:\\x /SILENT /NOBACKUP /RUN", AUTO | SILENT | NOBACKUP | RUN, L"D:\\x\\"},
        {L"/AUTO=D:\\x /PORTABLE", AUTO | PORTABLE, L"D:\\x\\"},
        // PORTABLE is dropped under a program files folder.
        {L"/AUTO=\"C:\\Program Files\\Other\" /PORTABLE", AUTO, L"C:\\Program Files\\Other\\"},
        // An existing portable installation makes the run portable.
        {L"/AUTO=D:\\Portable", AUTO | UPDATE | PORTABLE, L"D:\\Portable\\"},
        // ... but a portable installation found there stays portable when
        // it is updated (its settings are in its own folder).
        {L"/AUTO=\"C:\\Program Files\\Old\"", AUTO | UPDATE | PORTABLE, L"C:\\Program Files\\Old\\"},
        {L"/AUTO=\"C:\\Program Files\\Old\" /UPDATE", AUTO | UPDATE | PORTABLE, L"C:\\Program Files\\Old\\"},
        // With UPDATE, SILENT and PORTABLE are not read.
        {L"/AUTO /UPDATE /SILENT /PORTABLE", AUTO | UPDATE, L"C:\\Program Files\\YAVO\\"},
        {L"-auto=D:\\Portable -update -run", AUTO | UPDATE | PORTABLE | RUN, L"D:\\Portable\\"},
        // One canonical destination, whatever the spelling.
        {L"/AUTO=D:/Apps/Fwd", AUTO, L"D:\\Apps\\Fwd\\"},
        {L"/AUTO=D:\\Apps\\Sub\\..", AUTO, L"D:\\Apps\\"},
        {L"/AUTO=D:Portable.", AUTO | UPDATE | PORTABLE, L"D:\\Portable\\"},
        // A whole switch in quotes, as scripting hosts pass it.
        {L"\"/AUTO=D:\\x y\" /SILENT", AUTO | SILENT, L"D:\\x y\\"},
    };
    for (const auto& c : cases) {
        auto installer = Make(c.args);
        EXPECT_EQ(installer->Mode(), TInstallerMode::Install) << Text(c.args);
        EXPECT_EQ(int(installer->Flags()), int(c.flags)) << Text(c.args);
        EXPECT_EQ(Text(installer->DestPath()), Text(c.dest)) << Text(c.args);
        EXPECT_EQ(installer->State(), TInstallerState::Idle);
    }
}

TEST_F(InstallerTest, UpdateSwitchNeedsAnUpdatableInstallation) {
    world_.installations[L"D:\\OLD\\"] = {false, false, 3209};
    struct Case {
        const wchar_t* args;
        const char* message;
    };
    const Case cases[] = {
        {L"/AUTO=D:\\Empty /UPDATE", "Cannot install update on v0.00"},
        {L"/AUTO=D:\\Empty /UPDATE /SILENT", "Cannot install update on v0.00"},
        {L"/AUTO=D:\\Old /UPDATE", "Cannot install update on v3.20"},
    };
    for (const auto& c : cases) {
        try {
            Make(c.args);
            ADD_FAILURE() << "no error for " << Text(c.args);
        } catch (const EInstallerUpdateError& e) {
            EXPECT_EQ(Text(e.Message()), c.message);
        }
        EXPECT_EQ(CurrentInstaller, nullptr) << "a failed construction leaves no installer behind";
    }
}

TEST_F(InstallerTest, RefusesStrayTextAndUnusableDestinations) {
    const std::string stray =
        "The command line holds text that belongs to no switch: \"Files\\YAVO\".\r\nA folder whose name holds "
        "spaces must be quoted, for example /AUTO=\"C:\\Program Files\\My Folder\".";
    struct Case {
        const wchar_t* args;
        std::string message;
    };
    const Case cases[] = {
        {L"/AUTO=C:\\Program Files\\YAVO /SILENT", stray},
        {L"/AUTO=C:\\Program Files\\YAVO", stray},
        {L"C:\\Program Files\\YAVO", "The command line holds text that belongs to no switch: \"C:\\Program Files\\YAVO\"."
                                     "\r\nA folder whose name holds spaces must be quoted, for example "
                                     "/AUTO=\"C:\\Program Files\\My Folder\"."},
        {L"/AUTO=C:\\ /SILENT", "\"C:\\\" cannot be the program's folder: it is the root of a drive. Choose a folder "
                                "of its own for the program, such as a new folder inside it."},
        {L"/AUTO=D:\\x:y", "\"D:\\x:y\" cannot be the program's folder: the name \"x:y\" contains the character "
                            "\":\". Choose another folder."},
    };
    for (const auto& c : cases) {
        try {
            Make(c.args);
            ADD_FAILURE() << "no error for " << Text(c.args);
        } catch (const EInstallerGeneralError& e) {
            EXPECT_EQ(Text(e.Message()), c.message);
        }
        EXPECT_EQ(CurrentInstaller, nullptr);
    }
}

// An installed copy's folder that cannot be used (here registered in device
// form): the wizard starts at the standard folder for the person to choose
// another; a run without the wizard ends with a message that says why.
TEST_F(InstallerTest, UnusableInstalledFolder) {
    world_.defaultPath = L"\\\\?\\C:\\Apps\\YAVO\\";
    auto wizard = Make(L"");
    EXPECT_EQ(Text(wizard->DestPath()), Text(wizard->ProductInfo().GetStandardPath()));
    EXPECT_EQ(int(wizard->Flags()), 0);
    wizard.reset();
    for (const wchar_t* args : {L"/AUTO", L"/AUTO /SILENT"}) {
        try {
            Make(args);
            ADD_FAILURE() << "no error for " << Text(args);
        } catch (const EInstallerDestinationError& e) {
            EXPECT_EQ(Text(e.Message()),
                      "The folder where YAVO is installed cannot be used. \"\\\\?\\C:\\Apps\\YAVO\\\" cannot be the "
                      "program's folder: it is a device path. Choose another folder. Name the destination with "
                      "/AUTO=\"folder\".");
        }
    }
}

TEST_F(InstallerTest, UninstallModeComesFromTheDataPackage) {
    world_.uninstallData = true;
    struct Case {
        const wchar_t* args;
        TInstallerFlags flags;
    };
    // The system starts an uninstaller registered without quotes with the
    // rest of its path as arguments: no text is refused here.
    const Case cases[] = {{L"", 0},
                          {L"/SILENT", 0},
                          {L"/AUTO", AUTO},
                          {L"/AUTO /SILENT /RUN /PORTABLE", AUTO | SILENT},
                          {L"Test\\Uninstall.exe", 0}};
    for (const auto& c : cases) {
        auto installer = Make(c.args);
        EXPECT_EQ(installer->Mode(), TInstallerMode::Uninstall);
        EXPECT_EQ(int(installer->Flags()), int(c.flags)) << Text(c.args);
        EXPECT_TRUE(installer->DestPath().empty());
    }
}

TEST_F(InstallerTest, SetDestPathReloadsOnlyOnChange) {
    world_.installations[L"D:\\P\\"] = {true, true, 5000};
    auto installer = Make(L"/AUTO=D:\\A");
    int reloads = world_.reloads;
    installer->SetDestPath(L"D:\\A\\");  // the same string: nothing happens
    EXPECT_EQ(world_.reloads, reloads);
    installer->SetDestPath(L"D:\\A");  // same folder, other spelling: reloads
    EXPECT_EQ(world_.reloads, reloads + 1);
    EXPECT_EQ(Text(installer->DestPath()), "D:\\A\\");

    installer->SetDestPath(L"D:\\P");
    EXPECT_EQ(int(installer->Flags()), int(AUTO | UPDATE | PORTABLE));
    // Leaving the portable installation removes UPDATE, and PORTABLE with it:
    // the mode was that installation's, not the one asked for.
    installer->SetDestPath(L"D:\\Q");
    EXPECT_EQ(int(installer->Flags()), int(AUTO));

    // Relative parts are resolved to a full path.
    installer->SetDestPath(L"D:\\A\\.\\B\\..\\C");
    EXPECT_EQ(Text(installer->DestPath()), "D:\\A\\C\\");

    // A portable run asked for stays portable wherever it goes, except under
    // Program Files (the prefix test ignores case).
    installer.reset();
    auto portable = Make(L"/AUTO=D:\\A /PORTABLE");
    portable->SetDestPath(L"D:\\P");
    portable->SetDestPath(L"D:\\Q");
    EXPECT_EQ(int(portable->Flags()), int(AUTO | PORTABLE));
    portable->SetDestPath(L"c:\\program files\\Q");
    EXPECT_EQ(int(portable->Flags()), int(AUTO));
    portable->SetDestPath(L"D:\\Q");
    EXPECT_EQ(int(portable->Flags()), int(AUTO | PORTABLE));
}

TEST_F(InstallerTest, FlagRules) {
    world_.installations[L"D:\\U\\"] = {true, false, 5000};
    auto installer = Make(L"/AUTO=D:\\X");
    EXPECT_FALSE(installer->HasFlag(8));
    installer->SetFlag(8, true);
    EXPECT_EQ(int(installer->Flags()), int(AUTO));

    installer->SetFlag(ifNoBackup, true);
    installer->SetFlag(ifPortable, true);
    EXPECT_EQ(int(installer->Flags()), int(AUTO | NOBACKUP | PORTABLE));
    // UPDATE cannot be set where nothing can be updated.
    installer->SetFlag(ifUpdate, true);
    EXPECT_FALSE(installer->HasFlag(ifUpdate));

    for (unsigned fixed : {unsigned(ifAuto), unsigned(ifSilent)}) {
        try {
            installer->SetFlag(fixed, !installer->HasFlag(fixed));
            ADD_FAILURE() << "flag " << fixed << " changed";
        } catch (const EInstallerMysteryError& e) {
            EXPECT_EQ(Text(e.Message()), "Invalid Arguments");
        }
    }
    EXPECT_EQ(int(installer->Flags()), int(AUTO | NOBACKUP | PORTABLE));

    // The portable installation under Program Files: portable while it is
    // updated, a new installation there is not.
    world_.installations[L"C:\\PROGRAM FILES\\OLD\\"] = {true, true, 4000};
    auto programFiles = Make(L"/AUTO=\"C:\\Program Files\\Old\"");
    programFiles->SetFlag(ifUpdate, false);
    EXPECT_EQ(int(programFiles->Flags()), int(AUTO));
    programFiles->SetFlag(ifUpdate, true);
    EXPECT_EQ(int(programFiles->Flags()), int(AUTO | UPDATE | PORTABLE));

    // SILENT without AUTO is never set in install mode.
    auto interactive = Make(L"/SILENT /PORTABLE");
    EXPECT_FALSE(interactive->HasFlag(ifSilent));
    EXPECT_FALSE(interactive->HasFlag(ifPortable));
}

TEST_F(InstallerTest, PostInstallLaunches) {
    world_.actions = {L"$DESTYAVO.exe", L"$DESTReadMe.txt"};
    world_.installations[L"D:\\U\\"] = {true, false, 5000};

    // AUTO + UPDATE + RUN: every action is launched by default.
    auto installer = Make(L"/AUTO=D:\\U /UPDATE /RUN");
    installer->RunPostInstallActions();
    EXPECT_EQ(world_.launched, (std::vector<std::wstring>{L"D:\\U\\YAVO.exe", L"D:\\U\\ReadMe.txt"}));

    // A recorded choice wins over the default.
    world_.launched.clear();
    installer->Options.WriteBool(L"Actions", L"$DESTReadMe.txt", false);
    installer->RunPostInstallActions();
    EXPECT_EQ(world_.launched.size(), 1u);

    // Nothing after a failed run.
    world_.launched.clear();
    installer->AddError(L"failed");
    installer->RunPostInstallActions();
    EXPECT_TRUE(world_.launched.empty());
    installer.reset();

    // Any of the three flags missing: nothing by default.
    for (const wchar_t* args : {L"/AUTO=D:\\U /UPDATE", L"/AUTO=D:\\N /RUN", L""}) {
        world_.launched.clear();
        auto other = Make(args);
        other->RunPostInstallActions();
        EXPECT_TRUE(world_.launched.empty()) << Text(args);
    }
    // A choice made on the finish page launches without the flags.
    auto chosen = Make(L"");
    chosen->Options.WriteBool(L"Actions", L"$DESTYAVO.exe", true);
    chosen->RunPostInstallActions();
    EXPECT_EQ(world_.launched.size(), 1u);

    // Nothing in uninstall mode.
    chosen.reset();
    world_.launched.clear();
    world_.uninstallData = true;
    auto uninstaller = Make(L"/AUTO /UPDATE /RUN");
    uninstaller->Options.WriteBool(L"Actions", L"$DESTYAVO.exe", true);
    uninstaller->RunPostInstallActions();
    EXPECT_TRUE(world_.launched.empty());
}

TEST_F(InstallerTest, PostInstallCommandsGetTheirVariablesOnly) {
    // A command is not a path: URLs, switches and quotes stay as written.
    const struct {
        const wchar_t* action;
        const wchar_t* launched;
    } cases[] = {
        {L"$DESTYAVO.exe", L"D:\\U\\YAVO.exe"},
        {L"$LINKhelp?topic=install", L"https://yavo.example/help?topic=install"},
        {L"\"$DESTYAVO.exe\" /play \"$DESTDemo.mp3\"", L"\"D:\\U\\YAVO.exe\" /play \"D:\\U\\Demo.mp3\""},
        {L"mailto:support@yavo.example?subject=$NAME $VERSION", L"mailto:support@yavo.example?subject=YAVO 5.10, 2024-05-17"},
        {L"C:\\Windows\\notepad.exe \"$DESTnews.txt\"", L"C:\\Windows\\notepad.exe \"D:\\U\\news.txt\""},
    };
    world_.installations[L"D:\\U\\"] = {true, false, 5000};
    for (const auto& c : cases) world_.actions.push_back(c.action);
    auto installer = Make(L"/AUTO=D:\\U /UPDATE /RUN");
    installer->RunPostInstallActions();
    ASSERT_EQ(world_.launched.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(Text(world_.launched[i]), Text(cases[i].launched));
}

TEST_F(InstallerTest, AnOlderInstallerLeavesTheCurrentOneInPlace) {
    auto first = Make(L"/AUTO=D:\\A");
    auto second = Make(L"/AUTO=D:\\B");
    EXPECT_EQ(CurrentInstaller, second.get());
    first.reset();
    EXPECT_EQ(CurrentInstaller, second.get());
    second.reset();
    EXPECT_EQ(CurrentInstaller, nullptr);
}

TEST(InstallerVersionText, Formats) {
    EXPECT_EQ(kwz::WideToUtf8(VersionIdToText(0)), "0.00");
    EXPECT_EQ(kwz::WideToUtf8(VersionIdToText(5109)), "5.10");
    EXPECT_EQ(kwz::WideToUtf8(VersionIdToText(3090)), "3.09");
    EXPECT_EQ(kwz::WideToUtf8(VersionIdToText(4005)), "4.00");
}

}  // namespace
