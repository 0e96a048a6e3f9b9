// The entry sequence: rights, run modes, exit codes and the "Setup" box.
#include "app/entry.h"

#include <gtest/gtest.h>

#include "core/installer.h"
#include "core/installer_action.h"
#include "core/installer_resources.h"
#include "lib/strings.h"
#include "lib/win/shell_folders.h"
#include "test_product.h"

namespace {

bool uninstallData = false;


class DataResources : public TInstallerResources {
public:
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
    int elevations = 0;
    int forms = 0;
    int uninstallerRelaunches = 0;
    std::wstring relaunchDest;
};

class EntryTest : public ::testing::Test {
protected:
    void SetUp() override {
        uninstallData = false;
        ProductInfoClass = ClassOf<TInstallerProductInfo, TTestProductInfo>(L"TTestProductInfo");
        TInstaller::ResourcesFactory = [] { return std::make_unique<DataResources>(); };
        env_.IsVistaOrLater = [] { return true; };
        env_.IsUserAdmin = [this] { return admin_; };
        env_.RelaunchElevated = [this](const std::wstring&) { ++rec_.elevations; return 0; };
        env_.RelaunchUninstaller = [this](const std::wstring&, const std::wstring& dest) {
            ++rec_.uninstallerRelaunches;
            rec_.relaunchDest = dest;
        };
        env_.ExecutableFolder = [this] { return exeFolder_; };
        env_.ShowError = [this](const std::wstring& text) { rec_.errors.push_back(text); };
        env_.RunMainForm = [this] { ++rec_.forms; return cancel_; };
    }

    std::string LastError() const { return rec_.errors.empty() ? "" : kwz::WideToUtf8(rec_.errors.back()); }

    TEntryEnvironment env_;
    Recorder rec_;
    bool admin_ = true;
    bool cancel_ = false;
    std::wstring exeFolder_ = L"C:\\Apps\\YAVO\\";
};

TEST_F(EntryTest, RefusesWithoutProductClass) {
    ProductInfoClass = {};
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
    ProductInfoClass = ClassOf<TInstallerProductInfo, OneActionProduct>(L"OneActionProduct");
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
    EXPECT_EQ(RunSetup(L"", env_), 0);
    EXPECT_EQ(rec_.uninstallerRelaunches, 1);
    EXPECT_EQ(kwz::WideToUtf8(rec_.relaunchDest), "C:\\Apps\\YAVO\\");
    EXPECT_EQ(rec_.forms, 0);

    // Already in the temporary folder and no usable PATH: refused.
    exeFolder_ = kwz::GetTempFolder();
    EXPECT_EQ(RunSetup(L"/PATH=C:\\does\\not\\exist", env_), 1603);
    EXPECT_EQ(LastError(), "Cannot Start the Uninstaller");

    // A PATH naming an existing folder is the destination.
    EXPECT_EQ(RunSetup(L"/PATH=\"" + kwz::GetTempFolder() + L"\"", env_), 0);
    EXPECT_EQ(rec_.forms, 1);
    EXPECT_EQ(rec_.uninstallerRelaunches, 1);
}

}  // namespace
