// The player's product information: what is installed at the destination,
// the update rules, detection of an installed copy and the run's actions.
#include "product/product_info_yavo.h"

#include <gtest/gtest.h>

#include "core/application_repository.h"
#include "core/extract_action.h"
#include "core/installer.h"
#include "core/installer_errors.h"
#include "core/installer_resources.h"
#include "core/page_classes.h"
#include "installer_builder.h"
#include "core/package/package_builder.h"
#include "core/package/package_reader.h"
#include "core/package/setup_package.h"
#include "lib/strings.h"
#include "product/windows_version.h"
#include "scoped_override.h"
#include "scratch_folder.h"
#include "ui/installer_page.h"
#include "ui/product_pages/product_pages.h"

namespace {

// Fixture whose installers use YAVO's product rules; the "YAVO" and "YAVO3" registrations are
// removed before and after each test, so a registration made by one test never decides the
// destination or the version found in another.
class ProductInfoYAVOTest : public ::testing::Test {
protected:
    // Both keys are cleared here, so FindsARegisteredCopy can expect FindInstalledPath to find
    // nothing until it registers a copy itself.
    void SetUp() override {
        builder_.Settings({{L"ProductName", L"YAVO"}});
        for (const wchar_t* key : {L"YAVO", L"YAVO3"}) TInstallerApplicationRepository::Unregister(key);
    }
    void TearDown() override {
        for (const wchar_t* key : {L"YAVO", L"YAVO3"}) TInstallerApplicationRepository::Unregister(key);
    }
    // The folder is quoted so that a path with spaces stays one argument; the installer reads its
    // configuration from that folder while it is being constructed.
    std::unique_ptr<TInstaller> InstallerAt(const std::wstring& folder) {
        return std::make_unique<TInstaller>(L"/AUTO=\"" + folder + L"\"");
    }

    // The tests construct TInstaller directly after configuring builder_, so its settings and
    // product info class are what those installers use.
    testing_support::TInstallerBuilder builder_{
        ClassOf<TInstallerProductInfo, TProductInfoYAVO>(L"TProductInfoYAVO")};
};

TEST_F(ProductInfoYAVOTest, VersionsThatCanBeUpdated) {
    TScratchFolder folder;
    struct Case {
        const char* config;
        bool canUpdate;
        bool portable;
        int32_t version;
    };
    // The bounds are fixed by neighbours: 3499 and 5110 cannot be updated, while 3500 and 5109
    // can. UserMode=0 marks a portable copy, and UserMode=1 or no UserMode does not; a file
    // without Version yields version 0.
    const Case cases[] = {
        {"[System]\r\nVersion=3499\r\n", false, false, 3499},
        {"[System]\r\nVersion=3500\r\n", true, false, 3500},
        {"[System]\r\nVersion=5109\r\nUserMode=1\r\n", true, false, 5109},
        {"[System]\r\nVersion=5110\r\n", false, false, 5110},
        {"[System]\r\nVersion=4702\r\nUserMode=0\r\n", true, true, 4702},
        {"[System]\r\nUserMode=0\r\n", false, true, 0},
    };
    // The same YAVO.ini is rewritten for each case, and a new installer is built each time, so
    // every case is read fresh.
    for (const auto& c : cases) {
        folder.File(L"YAVO.ini", c.config);
        auto installer = InstallerAt(folder.Path());
        TInstallerProductInfo& info = installer->ProductInfo();
        EXPECT_EQ(info.CanUpdate(), c.canUpdate) << c.config;
        EXPECT_EQ(info.IsPortable(), c.portable) << c.config;
        EXPECT_EQ(info.GetInstalledVersion(), c.version) << c.config;
        EXPECT_EQ(installer->HasFlag(ifUpdate), c.canUpdate) << c.config;
        // The last case is portable but has version 0 and cannot be updated, so ifPortable stays
        // clear: the flag needs both conditions.
        EXPECT_EQ(installer->HasFlag(ifPortable), c.canUpdate && c.portable) << c.config;
    }
}

// A run stopped after the registration but before "YAVO.ini" leaves a
// registered installation without configuration: /UPDATE still updates it,
// taking the version from the registration (this program's own id when the
// text is its own). A registration of another folder, or a version text that
// is no version, counts for nothing; "YAVO.ini" wins when present.
TEST_F(ProductInfoYAVOTest, RegisteredInstallationWithoutConfigurationIsUpdatable) {
    // The program's own version text "5.10" maps to its id 5109. Other texts are parsed; for
    // example "4.70" gives 4700.
    builder_.Settings({{L"ProductName", L"YAVO"}, {L"ProductVersionNo", L"5.10"}, {L"ProductVersionId", L"5109"}});
    TScratchFolder folder;
    TScratchFolder elsewhere;
    struct Case {
        std::wstring registered;  // folder of the registration
        const wchar_t* text;      // its version text
        int32_t version;
    };
    // Expected values: "4.70" gives 4700, and "5.09.0.5090" takes 5090 from its fourth field.
    // "3.4", "5.1x", "", "5.9.0.5090" and "5.09.0" all give 0, as does a registration of another
    // folder.
    const Case cases[] = {
        {folder.Path(), L"5.10", 5109}, {folder.Path(), L"4.70", 4700}, {folder.Path(), L"3.4", 0},
        {folder.Path(), L"5.1x", 0},    {folder.Path(), L"", 0},        {elsewhere.Path(), L"5.10", 0},
        {folder.Path(), L"5.09.0.5090", 5090}, {folder.Path(), L"5.9.0.5090", 0}, {folder.Path(), L"5.09.0", 0},
    };
    // Each Register overwrites the single "YAVO" entry; the "elsewhere" case depends on the
    // earlier folder's registration being gone.
    for (const Case& c : cases) {
        SCOPED_TRACE(kwz::WideToUtf8(c.registered) + " " + kwz::WideToUtf8(c.text));
        TInstallerApplicationRepository::Register(L"YAVO", c.registered + L"Uninstall.exe", c.text, L"", L"");
        std::unique_ptr<TInstaller> installer;
        // With /UPDATE and no version found, the constructor throws EInstallerUpdateError;
        // catching it leaves installer null.
        try {
            installer = std::make_unique<TInstaller>(L"/AUTO=\"" + folder.Path() + L"\" /UPDATE");
        } catch (const EInstallerUpdateError&) {
        }
        // An installer was built exactly when a version was found.
        EXPECT_EQ(static_cast<bool>(installer), c.version != 0);
        // Without /UPDATE the constructor does not refuse, so the installed version can still be
        // checked in the failing cases.
        if (!installer) installer = InstallerAt(folder.Path());
        EXPECT_EQ(installer->ProductInfo().GetInstalledVersion(), c.version);
        // No configuration file exists here, so no UserMode can mark the copy portable.
        EXPECT_FALSE(installer->HasFlag(ifPortable));
    }
    // The last registration left in place gives 0, so the 4002 can only come from the file.
    folder.File(L"YAVO.ini", "[System]\r\nVersion=4002\r\n");
    EXPECT_EQ(InstallerAt(folder.Path())->ProductInfo().GetInstalledVersion(), 4002);
}

// Only YAVO3.ini exists at first; its [Integration] section is copied into the installer's
// Options.
TEST_F(ProductInfoYAVOTest, ReadsTheCurrentConfigurationFileAndItsIntegration) {
    TScratchFolder folder;
    folder.File(L"YAVO3.ini", "[System]\r\nVersion=3600\r\n[Integration]\r\nDesktop=0\r\n");
    auto installer = InstallerAt(folder.Path());
    EXPECT_EQ(installer->ProductInfo().GetInstalledVersion(), 3600);
    EXPECT_EQ(kwz::WideToUtf8(installer->Options.ReadSectionText(L"Integration")), "Desktop=0\r\n");

    // "YAVO.ini" wins over "YAVO3.ini"; a folder without configuration
    // empties the section taken over from the previous destination.
    folder.File(L"YAVO.ini", "[System]\r\nVersion=5005\r\n");
    // The trailing "." names the same folder by a different string, and the new YAVO.ini is picked
    // up. It has no [Integration] section, so the copied section is cleared.
    installer->SetDestPath(folder.Path() + L".");
    EXPECT_EQ(installer->ProductInfo().GetInstalledVersion(), 5005);
    EXPECT_EQ(kwz::WideToUtf8(installer->Options.ReadSectionText(L"Integration")), "");
    // 5005 is shown as "5.00": the thousands give the major part, the hundreds and tens give the
    // minor part, and the last digit is dropped.
    EXPECT_EQ(kwz::WideToUtf8(installer->ProductInfo().GetInstalledVersionText()), "5.00");

    TScratchFolder empty;
    installer->SetDestPath(empty.Path());
    // In an empty folder no version is found, so CanUpdate is false.
    EXPECT_EQ(installer->ProductInfo().GetInstalledVersion(), 0);
    EXPECT_FALSE(installer->ProductInfo().CanUpdate());
}

TEST_F(ProductInfoYAVOTest, FindsARegisteredCopy) {
    TScratchFolder current;
    TScratchFolder old;
    std::wstring path;
    // When nothing is found, false is returned and path stays empty.
    EXPECT_FALSE(TProductInfoYAVO::FindInstalledPath(path));
    EXPECT_TRUE(path.empty());

    // "YAVO" names a folder that is gone; "YAVO3" is valid.
    TInstallerApplicationRepository::Register(L"YAVO", L"C:\\gone\\away\\Uninstall.exe", L"", L"", L"");
    // The "YAVO" entry points at a missing folder and is skipped, so the "YAVO3" entry supplies
    // the path. That path is the uninstaller's folder with its trailing separator, matching
    // Path().
    TInstallerApplicationRepository::Register(L"YAVO3", old.Path() + L"Uninstall.exe", L"", L"", L"");
    ASSERT_TRUE(TProductInfoYAVO::FindInstalledPath(path));
    EXPECT_EQ(kwz::WideToUtf8(path), kwz::WideToUtf8(old.Path()));

    // A registration that points at a drive root (older versions accepted
    // one) is not offered: the run would be refused there.
    TInstallerApplicationRepository::Register(L"YAVO", L"C:\\Uninstall.exe", L"", L"", L"");
    ASSERT_TRUE(TProductInfoYAVO::FindInstalledPath(path));
    EXPECT_EQ(kwz::WideToUtf8(path), kwz::WideToUtf8(old.Path()));

    // Once "YAVO" names a valid folder, it is preferred over "YAVO3" and becomes the default
    // destination of a run with an empty command line.
    TInstallerApplicationRepository::Register(L"YAVO", current.Path() + L"Uninstall.exe", L"", L"", L"");
    auto installer = std::make_unique<TInstaller>(L"");
    EXPECT_EQ(kwz::WideToUtf8(installer->DestPath()), kwz::WideToUtf8(current.Path()));
}

#ifdef YAVO_PLAYER_EXE
// SetUp removed every registration, so a found path can only come from the running player's
// window.
TEST_F(ProductInfoYAVOTest, FindsARunningPlayer) {
    const std::wstring exe = testing_support::WinePath(YAVO_PLAYER_EXE);
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi{};
    std::wstring line = L"\"" + exe + L"\"";
    // CreateProcessW may modify its command line, so it gets the writable buffer of a local copy
    // rather than a literal.
    ASSERT_TRUE(CreateProcessW(exe.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    WaitForInputIdle(pi.hProcess, 10000);
    HWND window = nullptr;
    // The window is polled for up to about 10 seconds (100 tries, 100 ms apart), after the wait
    // for input idle.
    for (int i = 0; i < 100 && !window; ++i, Sleep(100)) window = FindWindowW(L"TYAVOMainForm", nullptr);
    std::wstring path;
    bool found = TProductInfoYAVO::FindInstalledPath(path);
    // The player is closed and its handles released before any assertion, so a failed ASSERT does
    // not leave the process running.
    if (window) PostMessageW(window, WM_CLOSE, 0, 0);
    WaitForSingleObject(pi.hProcess, 10000);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    ASSERT_TRUE(found);
    // The expected path is the executable's folder including the trailing backslash; SameText
    // compares them without regard to case.
    EXPECT_TRUE(kwz::SameText(path, exe.substr(0, exe.find_last_of(L'\\') + 1))) << kwz::WideToUtf8(path);
}
#endif

// A folder known only from a running player's window is not taken as the
// default when users without administrator rights can change it: any program
// can open such a window. Whether users can write a folder is replaced here,
// since Wine shows every folder as writable to everyone.
TEST_F(ProductInfoYAVOTest, RunningPlayerInAFolderUsersCanChange) {
    TScratchFolder folder;
    bool writable = true;
    int checks = 0;
    // The override replaces the static finder for this scope only and restores it on destruction,
    // so the player folder is reported without starting a process.
    testing_support::TScopedOverride<decltype(TProductInfoYAVO::RunningPlayerFolder)> finder(
        TProductInfoYAVO::RunningPlayerFolder, [&](std::wstring& path) {
            path = folder.Path();
            return true;
        });
    // This check counts its calls and verifies which folder is tested; its answer is taken from
    // writable, which later steps change.
    testing_support::TScopedOverride<decltype(TProductInfoYAVO::FolderWritableByUsers)> check(
        TProductInfoYAVO::FolderWritableByUsers, [&](const std::wstring& path) {
            ++checks;
            EXPECT_EQ(kwz::WideToUtf8(path), kwz::WideToUtf8(folder.Path()));
            return writable;
        });
    const std::string refusal = "YAVO is running from \"" + kwz::WideToUtf8(folder.Path()) +
                                "\", a folder that users without administrator rights can change. Close it and "
                                "start Setup again, or name the destination with /AUTO=folder.";
    // With no folder named (an empty command line, or /AUTO without a folder, whether silent or
    // portable), the window's folder would become the default. The constructor must throw the
    // exact message instead.
    for (const wchar_t* args : {L"", L"/AUTO /SILENT", L"/AUTO /PORTABLE"}) {
        try {
            TInstaller installer(args);
            // Reaching this line means the constructor accepted the folder.
            ADD_FAILURE() << "took the folder for " << kwz::WideToUtf8(args);
        } catch (const EInstallerGeneralError& e) {
            EXPECT_EQ(std::string(e.what()), refusal);
        }
    }
    // Named on the command line: the person chose it.
    EXPECT_EQ(kwz::WideToUtf8(InstallerAt(folder.Path())->DestPath()), kwz::WideToUtf8(folder.Path()));

    // Only administrators can change it: the running player's folder is the default.
    writable = false;
    // When writable is false, the same window folder becomes the default without any refusal.
    EXPECT_EQ(kwz::WideToUtf8(std::make_unique<TInstaller>(L"")->DestPath()), kwz::WideToUtf8(folder.Path()));

    // A registration names it: the registration decides, not the window.
    writable = true;
    // The count is reset so the next check shows that a matching registration skips the
    // writability check entirely.
    checks = 0;
    TInstallerApplicationRepository::Register(L"YAVO", folder.Path() + L"Uninstall.exe", L"", L"", L"");
    EXPECT_EQ(kwz::WideToUtf8(std::make_unique<TInstaller>(L"")->DestPath()), kwz::WideToUtf8(folder.Path()));
    EXPECT_EQ(checks, 0);
}

// Resources of the sample's packages; the product package is the
// uninstaller's data package when uninstalling.
std::unique_ptr<TInstallerResources> SampleRunResources(bool uninstaller) {
    // For uninstalling, an in-memory package is built holding one Uninstall.ini, which contains
    // only a UTF-16 little-endian byte order mark. Otherwise the sample's product package is used.
    auto setup = testing_support::SamplePackage("SETUP.ipk");
    std::unique_ptr<TSetupPackageReader> product;
    if (uninstaller) {
        TSetupPackageBuilder builder(SetupPackageSeed());
        kwz::TMemoryStream ini(std::vector<uint8_t>{0xFF, 0xFE});
        builder.Add(ini, L"Uninstall.ini");
        kwz::TMemoryStream data;
        builder.Commit(data, 4);
        // The stream is rewound so that the reader parses the package from its start.
        data.SetPosition(0);
        product = std::make_unique<TSetupPackageReader>(data);
    } else {
        product = testing_support::SamplePackage("PRODUCT.ipk");
    }
    // The resources take ownership of both package readers.
    auto resources = std::make_unique<TInstallerResources>(std::move(setup), std::move(product));
    return resources;
}

TEST_F(ProductInfoYAVOTest, ActionsAndPagesOfARunAndAddons) {
    // The page classes must be registered, or FindPageClass finds none and the expected page lists
    // would shrink to nothing.
    RegisterStandardPages();
    RegisterProductPages();
    TScratchFolder folder;
    // There are three existing installations: a version 5 copy, a version 3 copy (YAVO3.ini) and a
    // portable version 3 copy. A case selects one by folder name after /UPDATE.
    folder.File(L"Updatable\\YAVO.ini", "[System]\r\nVersion=5000\r\n");
    folder.File(L"Version3\\YAVO3.ini", "[System]\r\nVersion=3900\r\n");
    folder.File(L"Portable3\\YAVO3.ini", "[System]\r\nVersion=3900\r\nUserMode=0\r\n");
    // The opening quote is left open; each case appends its folder name and the closing quote.
    const std::wstring dest = L"/AUTO=\"" + folder.Path();
    const kwz::TWindowsVersion win7{6, 1, 7601}, win10{10, 0, 19045};
    const std::string addons = "TInstallerActionAddonsInstall", extract = "TInstallerActionExtract",
                      integrate = "TInstallerActionIntegrate", shortcuts = "TInstallerActionShortcuts",
                      shellCache = "TInstallerActionUpdateShellCache", close = "TInstallerActionCloseApplications",
                      prepare = "TInstallerActionPrepare", config = "TInstallerActionConfig";
    struct Case {
        const char* what;
        std::wstring args;
        const wchar_t* language;
        bool uninstaller;
        kwz::TWindowsVersion version;
        std::vector<std::string> actions;
        bool addons;
        std::vector<std::string> pages;
    };
    const std::string welcome = "TInstallerPageWelcome", license = "TInstallerPageLicense",
                      setup = "TInstallerPageSetup", addonsPage = "TInstallerPageAddons",
                      integration = "TInstallerPageIntegration", ready = "TInstallerPageReadyToInstall";
    const std::vector<std::string> install = {welcome, license, setup, integration, ready},
                                   installRussian = {welcome, license, setup, addonsPage, integration, ready};
    // Only the interactive Russian run gets the addons action and page. The Windows 7 run has no
    // shell cache update, and a plain update gets neither integration nor shortcuts.
    const std::vector<Case> cases = {
        {"interactive, English", L"", L"English.lng", false, win10,
         {close, prepare, extract, config, integrate, shortcuts, shellCache}, false, install},
        {"interactive, Russian", L"", L"Russian.lng", false, win10,
         {close, prepare, addons, extract, config, integrate, shortcuts, shellCache}, true, installRussian},
        {"automatic, Russian", dest + L"Fresh\"", L"Russian.lng", false, win10,
         {close, prepare, extract, config, integrate, shortcuts, shellCache}, false, install},
        {"silent, Russian", dest + L"Fresh\" /SILENT", L"Russian.lng", false, win10,
         {close, prepare, extract, config, integrate, shortcuts, shellCache}, false, install},
        {"automatic, Windows 7", dest + L"Fresh\"", L"English.lng", false, win7,
         {close, prepare, extract, config, integrate, shortcuts}, false, install},
        {"update", dest + L"Updatable\" /UPDATE", L"English.lng", false, win10,
         {close, prepare, extract, config, shellCache}, false, install},
        // The old shortcuts were removed: the new ones are made.
        {"update of version 3", dest + L"Version3\" /UPDATE", L"English.lng", false, win10,
         {close, prepare, extract, config, shortcuts, shellCache}, false, install},
        // A portable copy's old shortcuts stay: it gets no new ones.
        {"update of a portable version 3", dest + L"Portable3\" /UPDATE", L"English.lng", false, win10,
         {close, prepare, extract, config, shellCache}, false, install},
        {"portable", dest + L"Portable\" /PORTABLE", L"English.lng", false, win10,
         {close, prepare, extract, config, shortcuts, shellCache}, false, install},
        {"uninstall", L"", L"English.lng", true, win10,
         {close, "TInstallerActionUninstallIntegration", "TInstallerActionUninstallFiles"}, false,
         {"TInstallerPageUninstallParams"}},
    };
    // The product's Windows version is replaced for the whole loop; Set changes it for each case.
    testing_support::TScopedOverride<std::function<kwz::TWindowsVersion()>> windows(ProductWindowsVersion);
    for (const auto& c : cases) {
        windows.Set([version = c.version] { return version; });
        // Resources are built anew for each Start, matching that case's choice between install and
        // uninstall.
        builder_.Resources([uninstaller = c.uninstaller] { return SampleRunResources(uninstaller); });
        TInstaller& installer = builder_.Start(c.args, c.language);
        std::vector<std::string> names;
        // The callback receives the action classes in the order the run performs them; comparing
        // the vectors checks that order too.
        installer.ProductInfo().PopulateActions(
            [&](const TInstallerActionClass& cls) { names.push_back(kwz::WideToUtf8(cls.ClassName)); });
        EXPECT_EQ(names, c.actions) << c.what;
        EXPECT_EQ(AddonsAvailable(), c.addons) << c.what;
        std::vector<std::string> pages;
        installer.ProductInfo().PopulatePages(
            [&](const TInstallerPageClass& cls) { pages.push_back(kwz::WideToUtf8(cls.ClassName)); });
        // The destination page is listed once the wizard registers it.
        std::vector<std::string> expected = c.pages;
        // Names that FindPageClass cannot resolve are dropped from the expected list, since
        // PopulatePages lists only registered pages.
        std::erase_if(expected, [](const std::string& name) { return !FindPageClass(kwz::Utf8ToWide(name)); });
        EXPECT_EQ(pages, expected) << c.what;
    }
}

}  // namespace
