// The product's pages on their own: what each reads from Options when shown,
// what its boxes write, when the integration page takes part, the add-ons
// page's link lines and its resources.
#include <gtest/gtest.h>

#include <windows.h>

#include "lib/exceptions.h"
#include "lib/ui/formatted_label.h"
#include "product_run.h"
#include "scratch_folder.h"
#include "test_files.h"
#include "ui/page_list.h"
#include "ui/product_pages/addons_page.h"
#include "ui/product_pages/integration_page.h"
#include "ui/product_pages/uninstall_params_page.h"
#include "wine_path.h"

using testing_support::TProductRun;
using testing_support::TProductRunSettings;

namespace {

// The add-ons page's two link lines, added to the product texts. The page fills the %s places.
// With the sample files the test expects "More about <b>YAVO Add-ons</b>", then "By YAVO Team,
// see" and the address, and that address is the second label's only link.
const std::wstring kPageTexts = testing_support::kProductTexts +
                                L"[PageAddons]\r\nL1=More about <b>%s</b>\r\nL2=By %s, see %s\r\n";

// Reads a file from the source tree's sample/setup folder, through WinePath, as raw bytes for a
// setup-file entry.
std::string SampleFile(const char* name) {
    return testing_support::ReadAll(testing_support::WinePath(std::string(YAVO_SOURCE_DIR) + "/sample/setup/" + name));
}

// The page's children of a kind, in creation order.
template <class T>
std::vector<T*> Children(const kwz::TKWZCustomControl& page) {
    // Walks only the page's direct children, from GW_CHILD along GW_HWNDNEXT. A handle with no kwz
    // window, or with a window of another kind, fails the dynamic_cast and is skipped.
    std::vector<T*> found;
    for (HWND child = GetWindow(page.Handle(), GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (auto* control = dynamic_cast<T*>(kwz::TKWZWindow::FromHandle(child))) found.push_back(control);
    return found;
}

// Matches the box by its Name. Throwing with that name makes a missing box fail the test with a
// readable message instead of a null reference.
kwz::TKWZCheckBox& Box(const kwz::TKWZCustomControl& page, const std::wstring& name) {
    for (auto* box : Children<kwz::TKWZCheckBox>(page))
        if (box->Name() == name) return *box;
    throw kwz::EInvalidOperation(L"No box " + name);
}

class ProductPagesTest : public ::testing::Test {
protected:
    // An installer over a package with the sample's add-ons files (unless
    // dropped) and the flags given.
    std::unique_ptr<TProductRun> Run(TInstallerFlags flags = 0, bool addonsIni = true, bool picture = true) {
        TProductRunSettings s;
        s.Dest = dest_.Path();
        s.Flags = flags;
        s.Texts = kPageTexts;
        if (addonsIni) s.SetupFiles.push_back({L"addons.ini", SampleFile("addons.ini")});
        if (picture) s.SetupFiles.push_back({L"addons.png", SampleFile("addons.png")});
        // Follows the flags so that the product's CanUpdate answer agrees with an ifUpdate run
        // instead of being set apart from it.
        s.Updatable = (flags & FlagBit(ifUpdate)) != 0;
        return std::make_unique<TProductRun>(s);
    }
    template <class T>
    T& Page(const wchar_t* className) {
        // The page list keeps the page. The static_cast holds only because AddPage builds the
        // class registered under className, so that name must be T's.
        return static_cast<T&>(pages_.AddPage(ClassOf<TInstallerCustomPage, T>(className)));
    }
    // Returns the whole section as text, so the checks see every key written, its value and its
    // order, and an empty string when nothing was written.
    std::wstring Common() { return CurrentInstaller->Options.ReadSectionText(L"Common"); }
    std::wstring Integration() { return CurrentInstaller->Options.ReadSectionText(L"Integration"); }

    TScratchFolder dest_;
    TInstallerPageList pages_;
};

TEST_F(ProductPagesTest, AddonsPageTicksByDefaultAndAlwaysWritesItsChoices) {
    auto run = Run();
    auto& page = Page<TInstallerPageAddons>(L"TInstallerPageAddons");
    const auto links = Children<kwz::TKWZFormattedLabel>(page);
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(links[0]->Caption(), L"More about <b>YAVO Add-ons</b>");
    EXPECT_EQ(links[1]->Caption(), L"By YAVO Team, see https://www.yavo.example/addons/");
    EXPECT_EQ(links[1]->Links(), std::vector<std::wstring>{L"https://www.yavo.example/addons/"});

    page.Prepare();  // untouched: all three written
    EXPECT_EQ(Common(), L"AddonsViewer=1\r\nAddonsExtensions=1\r\nAddonsShortcuts=1\r\n");
    // A click writes all three choices again, not only the one clicked, and AddonsExtensions turns
    // to 0 in its place.
    Box(page, L"CB2").Click();
    EXPECT_EQ(Common(), L"AddonsViewer=1\r\nAddonsExtensions=0\r\nAddonsShortcuts=1\r\n");
    // Shown again, the page keeps what was chosen.
    CurrentInstaller->Options.WriteBool(L"Common", L"AddonsViewer", false);
    // Prepare reads AddonsViewer back as false for CB1, while CB2 stays as it was clicked and CB3
    // as it was written.
    page.Prepare();
    EXPECT_FALSE(Box(page, L"CB1").Checked());
    EXPECT_FALSE(Box(page, L"CB2").Checked());
    EXPECT_TRUE(Box(page, L"CB3").Checked());
}

TEST_F(ProductPagesTest, AddonsPageFailsWithoutItsFiles) {
    // With no addons.ini the message names that file even though the picture is missing too, so
    // the ini file is looked for first. With the ini present, the picture is what is missing.
    for (const bool ini : {false, true}) {
        auto run = Run(0, ini, false);
        try {
            Page<TInstallerPageAddons>(L"TInstallerPageAddons");
            ADD_FAILURE() << "constructed without " << (ini ? "picture" : "addons.ini");
        } catch (const kwz::Exception& e) {
            EXPECT_EQ(e.Message(), std::wstring(L"Cannot locate \"") + (ini ? L"addons.png" : L"addons.ini") +
                                       L"\" file in setup archive");
        }
    }
}

TEST_F(ProductPagesTest, IntegrationPageIsForFreshNormalInstallations) {
    const struct {
        TInstallerFlags flags;
        bool available;
    } cases[] = {{0, true}, {FlagBit(ifPortable), false}, {FlagBit(ifUpdate), false}};
    for (const auto& c : cases) {
        auto run = Run(c.flags);
        // Checks that the flags took, so a wrong answer below comes from the page and not from the
        // run.
        ASSERT_EQ(CurrentInstaller->Flags(), c.flags);
        EXPECT_EQ(Page<TInstallerPageIntegration>(L"TInstallerPageIntegration").IsAvailable(), c.available)
            << c.flags;
    }
}

TEST_F(ProductPagesTest, IntegrationPageReadsWithoutWritingAndWritesAllOnAClick) {
    auto run = Run();
    auto& page = Page<TInstallerPageIntegration>(L"TInstallerPageIntegration");
    const wchar_t* names[] = {L"CB1", L"CB2", L"CB3", L"CB4", L"CB5"};
    page.Prepare();
    for (const wchar_t* name : names) EXPECT_TRUE(Box(page, name).Checked()) << name;
    // Prepare only reads: the defaults tick every box, yet the section stays empty.
    EXPECT_EQ(Integration(), L"");
    // An installed copy's choices (copied in with the destination) come back.
    CurrentInstaller->Options.WriteSectionText(L"Integration", L"ShortcutDesktop=0\r\nRegisterContextMenu=0\r\n");
    // ShortcutDesktop=0 unticks CB1 and RegisterContextMenu=0 unticks CB5. Boxes with no key keep
    // their ticked default, and Prepare leaves the section as written.
    page.Prepare();
    EXPECT_FALSE(Box(page, L"CB1").Checked());
    EXPECT_TRUE(Box(page, L"CB2").Checked());
    EXPECT_FALSE(Box(page, L"CB5").Checked());
    EXPECT_EQ(Integration(), L"ShortcutDesktop=0\r\nRegisterContextMenu=0\r\n");
    // Unticking CB3 writes all five keys. The two already present keep their places, the other
    // three are appended, and CB3's is AssociateWithFiles=0.
    Box(page, L"CB3").Click();
    EXPECT_EQ(Integration(), L"ShortcutDesktop=0\r\nRegisterContextMenu=0\r\nShortcutStartMenu=1\r\n"
                             L"AssociateWithFiles=0\r\nIntegrateToWindows=1\r\n");
}

TEST_F(ProductPagesTest, IntegrationPageDefaultsOffForPortableInstallations) {
    auto run = Run(FlagBit(ifPortable));
    auto& page = Page<TInstallerPageIntegration>(L"TInstallerPageIntegration");
    // The section is as empty as on a fresh run, but every default here is unticked.
    page.Prepare();
    for (const wchar_t* name : {L"CB1", L"CB2", L"CB3", L"CB4", L"CB5"}) EXPECT_FALSE(Box(page, name).Checked());
}

TEST_F(ProductPagesTest, UninstallParamsKeepEverythingUnlessTicked) {
    auto run = Run();
    auto& page = Page<TInstallerPageUninstallParams>(L"TInstallerPageUninstallParams");
    page.Prepare();
    EXPECT_FALSE(Box(page, L"CB1").Checked());
    EXPECT_FALSE(Box(page, L"CB2").Checked());
    EXPECT_EQ(Common(), L"");
    // One click writes both keys: the untouched box's as RemoveBackups=0, beside RemoveContent=1.
    // The next Prepare reads CB2 back as ticked.
    Box(page, L"CB2").Click();
    EXPECT_EQ(Common(), L"RemoveBackups=0\r\nRemoveContent=1\r\n");
    page.Prepare();
    EXPECT_TRUE(Box(page, L"CB2").Checked());
}

}  // namespace
