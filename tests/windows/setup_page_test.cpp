// The destination page in-process: typing, the folder browser's naming rule,
// the mode switch that moves the destination, the update state with its
// warnings, and folders that are refused on the page with Next disabled.
#include <gtest/gtest.h>

#include <oleacc.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "accessible_probe.h"
#include "core/installer.h"
#include "core/page_classes.h"
#include "installer_builder.h"
#include "lib/streams.h"
#include "lib/ui/application.h"
#include "lib/win/file_utils.h"
#include "lib/win/shell_folders.h"
#include "product/product_info_yavo.h"
#include "scoped_override.h"
#include "scratch_folder.h"
#include "ui/page_list.h"
#include "ui/setup_page.h"

namespace {

// The page's English texts: W1 and W3 are the warnings the tests compare, the [Common] entries are
// the folder browser's prompt and button captions, and the '&' in LB1 gives the Alt+D shortcut
// that the accessibility test reads.
const std::wstring kEnglish = testing_support::EnglishTexts(
    L"[Common]\r\nlBrowse=Choose a folder:\r\nlNewFolder=&New\r\nlCancel=Cancel\r\nlOk=OK\r\n\r\n"
    L"[PageSetup]\r\nLB1=&Destination folder\r\nBrowse=Browse...\r\n"
    L"CB1=Update\r\nCB2=Normal\r\nCB3=Portable\r\nCB4=Back up\r\n"
    L"W1=Will update\r\nW3=Another copy\r\n");

// The product is YAVO 5.10 with no components, so the tests exercise only the destination logic
// and never install files.
const std::string kScript =
    "<?xml version=\"1.0\"?><setup><product><Settings><S name=\"ProductName\" value=\"YAVO\"/>"
    "<S name=\"ProductVersion\" value=\"5.10\"/><S name=\"ProductVersionId\" value=\"5109\"/></Settings>"
    "<Components/></product></setup>";

// Each test gets a fresh scratch folder with an empty Dest subfolder; the three overrides put the
// originals back when the fixture ends, so a replacement set with Set lasts only one test.
class SetupPageTest : public testing::Test {
protected:
    void SetUp() override {
        builder_.Packages(testing_support::SetupFiles(kScript, kEnglish));
        // scratch_.Path() ends in a backslash, so dest_ does too, and it compares equal to
        // Installer().DestPath(), which the tests always see with a trailing backslash.
        dest_ = scratch_.Path() + L"Dest\\";
        CreateDirectoryW(dest_.c_str(), nullptr);
    }
    void TearDown() override {
        // The page list goes before builder_.End(), so the page is destroyed while its installer
        // still exists.
        pages_.reset();
        builder_.End();
    }

    // The page over an installer whose destination is dest_ (or the folder
    // given), shown as the wizard shows it.
    TInstallerPageSetup& Show(const std::wstring& more = L"", std::wstring dest = L"") {
        // An empty dest means dest_, so Show(L"", L"") in the mode test still starts at dest_.
        if (dest.empty()) dest = dest_;
        pages_.reset();  // a page shown before ends with its installer
        // Extra switches follow the destination switch; for example, "/NOBACKUP" in the first test
        // leaves Back up unticked.
        builder_.Start(testing_support::AutoSwitch(dest) + L" " + more);
        pages_ = std::make_unique<TInstallerPageList>();
        // The cast relies on the class registered under "TInstallerPageSetup" being that type.
        auto& page = static_cast<TInstallerPageSetup&>(
            pages_->AddPage(ClassOf<TInstallerCustomPage, TInstallerPageSetup>(L"TInstallerPageSetup")));
        page.Prepare();
        return page;
    }

    // Replaces the edit's text as the user's typing does, and waits for the
    // typed folder's check.
    static void Type(TInstallerPageSetup& page, const std::wstring& text) {
        TypeOnly(page, text);
        // Waits for at most 1000 rounds of about 5 ms and pumps messages each round, because the
        // answer of a check made off the page's thread reaches the page only through its message
        // loop.
        for (int i = 0; i < 1000 && page.Checking(); ++i) {
            kwz::ProcessMessages();
            // Sleeps only while the check is still running, so an answer that is already in
            // returns at once.
            if (page.Checking()) Sleep(5);
        }
        // Names the typed text when the check has not finished within the limit.
        ASSERT_FALSE(page.Checking()) << testing::PrintToString(text);
    }
    // Replaces the edit's text and returns at once.
    static void TypeOnly(TInstallerPageSetup& page, const std::wstring& text) {
        HWND edit = page.PathEdit->EditHandle();
        // Selecting 0..-1 selects all the text, so the replacement below swaps out the whole edit
        // content, as typing over a selection would, and the edit reports the change to the page.
        SendMessageW(edit, EM_SETSEL, 0, -1);
        SendMessageW(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text.c_str()));
    }

    void Installed(int version, bool portable) {
        // UserMode=0 marks a portable copy and 1 a normal one; for example, Installed(5000, true)
        // writes "Version=5000" and "UserMode=0" to Dest\YAVO.ini.
        scratch_.File(L"Dest\\YAVO.ini", "[System]\r\nVersion=" + std::to_string(version) +
                                             "\r\nUserMode=" + (portable ? "0" : "1") + "\r\n");
    }

    TInstaller& Installer() { return builder_.Installer(); }

    template <class T>
    using TOverride = testing_support::TScopedOverride<T>;

    TScratchFolder scratch_;
    std::wstring dest_;
    testing_support::TInstallerBuilder builder_{
        ClassOf<TInstallerProductInfo, TProductInfoYAVO>(L"TProductInfoYAVO")};
    std::unique_ptr<TInstallerPageList> pages_;
    // By default this calls the real browser; the browsing test sets a replacement that records
    // the parameters and returns a prepared answer.
    TOverride<decltype(TInstallerPageSetup::BrowseForFolder)> browse_{TInstallerPageSetup::BrowseForFolder};
    // Saved() gives the real check back, so a test can wrap it or restore it in the middle of the
    // test.
    TOverride<decltype(TInstallerPageSetup::CheckFolder)> check_{TInstallerPageSetup::CheckFolder};
    // No running player tells where the product is.
    TOverride<decltype(TProductInfoYAVO::RunningPlayerFolder)> player_{TProductInfoYAVO::RunningPlayerFolder, nullptr};
};

}  // namespace

TEST_F(SetupPageTest, AnUpdatableCopyShowsTheUpdateStateAndUncheckingUpdateLeavesIt) {
    // A portable copy of version 5000 is at dest_, so the page opens in the update state.
    Installed(5000, true);
    auto& page = Show(L"/NOBACKUP");
    EXPECT_EQ(page.PathEdit->EditText(), dest_);
    EXPECT_TRUE(page.CB1->Visible() && page.CB1->Checked());
    EXPECT_TRUE(page.CB4->Visible());
    EXPECT_FALSE(page.CB4->Checked());  // NOBACKUP was given
    // The mode is the installation's, and cannot be changed.
    EXPECT_TRUE(page.CB3->Checked());
    EXPECT_FALSE(page.CB2->Checked());
    EXPECT_FALSE(page.CB3->Enabled() || page.CB2->Enabled());
    EXPECT_EQ(page.Warnings(), std::vector<std::wstring>{L"Will update"});

    // Ticking Back up clears the ifNoBackup flag that the switch had set.
    page.CB4->Click();
    EXPECT_FALSE(Installer().HasFlag(ifNoBackup));
    // Unticking Update leaves the update state: Back up is hidden and both mode radios become
    // choosable.
    page.CB1->Click();
    EXPECT_FALSE(Installer().HasFlag(ifUpdate));
    EXPECT_TRUE(page.CB1->Visible());
    EXPECT_FALSE(page.CB4->Visible());
    EXPECT_TRUE(page.CB3->Enabled() && page.CB2->Enabled());
    // The copy there has a version: another copy is installed.
    EXPECT_EQ(page.Warnings(), std::vector<std::wstring>{L"Another copy"});
    EXPECT_TRUE(page.CanGoNext());
}

TEST_F(SetupPageTest, ScreenReadersReadTheDestinationEditUnderItsLabelsName) {
    auto& page = Show();
    const auto edit = testing_support::ReadAccessible(page.PathEdit->EditHandle());
    ASSERT_TRUE(edit.has_value());
    EXPECT_EQ(edit->Role, ROLE_SYSTEM_TEXT);
    // The name is the label's text without the '&', and the shortcut comes from the letter that
    // follows it.
    EXPECT_EQ(edit->Name, L"Destination folder");
    EXPECT_EQ(edit->Shortcut, L"Alt+D");
    EXPECT_EQ(edit->Value, dest_);
}

TEST_F(SetupPageTest, TypingMovesTheDestinationAtEveryKeystrokeAndNeverRewritesTheEdit) {
    Installed(5000, false);
    auto& page = Show();
    ASSERT_TRUE(Installer().HasFlag(ifUpdate));
    const std::wstring other = scratch_.Path() + L"Other";
    // The first value lacks the last character, so the two values are consecutive keystrokes, and
    // each one moves the destination even though neither folder exists.
    for (const std::wstring& typed : {other.substr(0, other.size() - 1), other}) {
        Type(page, typed);
        EXPECT_EQ(page.PathEdit->EditText(), typed);
        EXPECT_EQ(Installer().DestPath(), typed + L"\\");
    }
    // Leaving the folder of the installed copy drops the update state; typing dest_ again restores
    // it with Update ticked.
    EXPECT_FALSE(Installer().HasFlag(ifUpdate));
    EXPECT_FALSE(page.CB1->Visible());
    EXPECT_TRUE(page.CB2->Enabled());
    Type(page, dest_);
    EXPECT_TRUE(Installer().HasFlag(ifUpdate));
    EXPECT_TRUE(page.CB1->Checked());

    // An empty edit disables Next but leaves the last accepted destination, dest_, in place.
    Type(page, L"");
    EXPECT_FALSE(page.CanGoNext());
    EXPECT_EQ(Installer().DestPath(), dest_);
}

TEST_F(SetupPageTest, AFolderThatCannotBeTheDestinationIsRefusedOnThePage) {
    auto& page = Show();
    const std::wstring file = scratch_.File(L"afile");
    const struct {
        std::wstring Typed;
        std::wstring Reason;
    } cases[] = {
        {L"C:\\", L"root of a drive"},
        {L"C:\\windows", L"special folder"},
        {dest_ + L"a|b", L"character"},
        {dest_ + std::wstring(240, L'x'), L"longer than"},
        {L"Q:\\Apps\\YAVO", L"cannot be reached"},
        {file + L"\\YAVO", L"is a file"},
        {L"Games", L"not a full path"},
        {L"\\Apps\\YAVO", L"not a full path"},
        {L"C:Apps", L"not a full path"},
    };
    for (const auto& c : cases) {
        Type(page, c.Typed);
        ASSERT_EQ(page.Warnings().size(), 1u) << testing::PrintToString(c.Typed);
        EXPECT_NE(page.Warnings()[0].find(c.Reason), std::wstring::npos) << testing::PrintToString(page.Warnings()[0]);
        EXPECT_FALSE(page.CanGoNext()) << testing::PrintToString(c.Typed);
        EXPECT_EQ(page.PathEdit->EditText(), c.Typed);
        // A refused folder never becomes the destination, and the edit keeps the refused text.
        EXPECT_EQ(Installer().DestPath(), dest_);
    }
    // A subfolder that does not exist yet is accepted, and DestPath gets a trailing backslash.
    Type(page, dest_ + L"Sub");
    EXPECT_TRUE(page.CanGoNext());
    EXPECT_TRUE(page.Warnings().empty());
    EXPECT_EQ(Installer().DestPath(), dest_ + L"Sub\\");
}

TEST_F(SetupPageTest, BrowsingTakesAFolderNamedLikeTheProductElseAddsTheProductsFolder) {
    auto& page = Show();
    kwz::TKWZFolderBrowserParams asked;
    std::optional<std::wstring> answer;
    browse_.Set([&](const kwz::TKWZFolderBrowserParams& params) {
        asked = params;
        return answer;
    });
    const struct {
        std::optional<std::wstring> Chosen;
        std::wstring Dest;
    } cases[] = {
        {scratch_.Path() + L"Apps", scratch_.Path() + L"Apps\\YAVO\\"},
        {scratch_.Path() + L"yavo", scratch_.Path() + L"yavo\\"},
        {scratch_.Path() + L"yavo\\", scratch_.Path() + L"yavo\\"},
        {std::nullopt, scratch_.Path() + L"yavo\\"},  // cancelled: nothing changes
    };
    // The cases depend on their order: InitialFolder is the destination left by the case before,
    // and the cancelled case expects the third case's result.
    for (const auto& c : cases) {
        const std::wstring before = Installer().DestPath();
        answer = c.Chosen;
        page.Browse();
        EXPECT_EQ(asked.InitialFolder, before);
        EXPECT_EQ(Installer().DestPath(), c.Dest);
        EXPECT_EQ(page.PathEdit->EditText(), c.Dest);
    }
    // The browser is owned by the page's top-level window, and its captions are the [Common]
    // texts.
    EXPECT_EQ(asked.Owner, GetAncestor(page.Handle(), GA_ROOT));
    EXPECT_EQ(asked.Prompt, L"Choose a folder:");
    EXPECT_EQ(asked.NewFolder + asked.Ok + asked.Cancel, L"&NewOKCancel");
}

TEST_F(SetupPageTest, PortableModeLeavesProgramFilesAndNormalModeReturnsFromTheDefaultPortableFolder) {
    auto& page = Show(L"", L"");
    const std::wstring programFiles = Installer().Resources().ProgramFilesFolder() + L"YAVO Test\\";
    // The typed path is the Program Files folder plus "YAVO Test\", which puts the destination in
    // Program Files.
    Type(page, programFiles);
    ASSERT_TRUE(Installer().IsDestInProgramFiles());
    TInstallerProductInfo& product = Installer().ProductInfo();
    // Choosing Portable while in Program Files moves the destination to the product's default
    // portable path; choosing Normal afterwards moves it to the default path.
    page.CB3->Click();
    EXPECT_EQ(Installer().DestPath(), product.GetDefaultPortablePath());
    EXPECT_EQ(page.PathEdit->EditText(), product.GetDefaultPortablePath());
    EXPECT_TRUE(Installer().HasFlag(ifPortable));
    EXPECT_TRUE(page.CB3->Checked());
    page.CB2->Click();
    EXPECT_EQ(Installer().DestPath(), product.GetDefaultPath());
    EXPECT_FALSE(Installer().HasFlag(ifPortable));

    // Elsewhere the destination stays whatever the mode.
    Type(page, dest_);
    page.CB3->Click();
    EXPECT_EQ(Installer().DestPath(), dest_);
    EXPECT_TRUE(Installer().HasFlag(ifPortable));
    page.CB2->Click();
    EXPECT_EQ(Installer().DestPath(), dest_);
    EXPECT_FALSE(Installer().HasFlag(ifPortable));
}

// A portable copy under Program Files is updated as portable, and the page
// shows that mode; with Update unticked no portable mode is offered there.
TEST_F(SetupPageTest, PortableCopyUnderProgramFilesIsUpdatedAsPortable) {
    // This test uses the real Program Files folder, so it removes the INI file and the folder
    // itself at its end.
    const std::wstring folder = kwz::GetSpecialFolder(kwz::CSIDL_ProgramFiles) + L"YAVO Portable Page\\";
    CreateDirectoryW(folder.c_str(), nullptr);
    {
        // The inner scope closes the stream, so the file is complete before the installer reads
        // it.
        kwz::TFileStream config(folder + L"YAVO.ini", kwz::FileMode::Create);
        const std::string text = "[System]\r\nVersion=5000\r\nUserMode=0\r\n";
        config.WriteBuffer(text.data(), text.size());
    }
    auto& page = Show(L"", folder);
    EXPECT_TRUE(Installer().HasFlag(ifUpdate));
    EXPECT_TRUE(Installer().HasFlag(ifPortable));
    EXPECT_TRUE(page.CB3->Checked());
    EXPECT_FALSE(page.CB3->Enabled());
    // Unticking Update on a portable copy under Program Files drops portable mode and selects
    // Normal.
    page.CB1->Click();
    EXPECT_FALSE(Installer().HasFlag(ifUpdate));
    EXPECT_FALSE(Installer().HasFlag(ifPortable));
    EXPECT_TRUE(page.CB2->Checked());
    pages_.reset();
    builder_.End();
    DeleteFileW((folder + L"YAVO.ini").c_str());
    RemoveDirectoryW(folder.c_str());
}

// The mode follows the installation being updated while Update is ticked,
// and the person's own radio choice otherwise; folders passed while typing
// leave nothing behind, and the integration choices survive typing.
TEST_F(SetupPageTest, TypingAndTickingKeepTheModeAndChoicesThePersonMade) {
    using Step = std::function<void(TInstallerPageSetup&)>;
    const std::wstring portableCopy = scratch_.Path() + L"P";
    const std::wstring empty = scratch_.Path() + L"P2";
    const Step updateBox = [](TInstallerPageSetup& page) { page.CB1->Click(); };
    const Step portableRadio = [](TInstallerPageSetup& page) { page.CB3->Click(); };
    // Each step created here holds its own copy of the text to type.
    const auto type = [](const std::wstring& text) { return Step([text](TInstallerPageSetup& page) { Type(page, text); }); };
    const Step noDesktopShortcut = [this](TInstallerPageSetup&) {
        Installer().Options.WriteBool(L"Integration", L"ShortcutDesktop", false);
    };
    struct Case {
        const char* name;
        bool normalCopyAtDest;  // else dest_ holds nothing
        std::vector<Step> steps;
        bool update, portable, desktopShortcut;
    } cases[] = {
        {"update unticked, portable chosen, update ticked again", true, {updateBox, portableRadio, updateBox}, true,
         false, true},
        {"typing through a portable copy", false, {type(portableCopy), type(empty)}, false, false, true},
        {"stopping at the portable copy updates it as portable", false, {type(empty), type(portableCopy)}, true, true,
         true},
        {"portable chosen, typing through an updatable normal copy", false,
         {portableRadio, type(dest_), type(empty)}, false, true, true},
        {"a character typed and deleted", false, {noDesktopShortcut, type(dest_ + L"x"), type(dest_)}, false, false,
         false},
    };
    for (const Case& c : cases) {
        // Every case starts from a portable copy at P and, only when the case asks for one, a
        // normal copy at dest_.
        DeleteFileW((dest_ + L"YAVO.ini").c_str());
        if (c.normalCopyAtDest) Installed(5000, false);
        scratch_.File(L"P\\YAVO.ini", "[System]\r\nVersion=5000\r\nUserMode=0\r\n");
        auto& page = Show();
        for (const Step& step : c.steps) step(page);
        EXPECT_EQ(Installer().HasFlag(ifUpdate), c.update) << c.name;
        EXPECT_EQ(Installer().HasFlag(ifPortable), c.portable) << c.name;
        EXPECT_EQ(page.CB3->Checked(), c.portable) << c.name;
        EXPECT_EQ(page.CB2->Checked(), !c.portable) << c.name;
        EXPECT_EQ(Installer().Options.ReadBool(L"Integration", L"ShortcutDesktop", true), c.desktopShortcut) << c.name;
        // Each case ends its page and installer, so that the next Show starts from a fresh
        // installer.
        pages_.reset();
        builder_.End();
    }
}

// A folder on a network share is checked off the page's thread: typing never
// waits for the share, Next waits for the answer, and only the answer for the
// text typed last is shown.
TEST_F(SetupPageTest, ANetworkFolderIsCheckedWithoutHoldingThePage) {
    auto& page = Show();
    HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::atomic<int> answered{0};
    // Each check blocks until release is set, up to 10 s, then refuses the folder with a warning
    // that names the path.
    check_.Set([&](const std::wstring& path) {
        WaitForSingleObject(release, 10000);  // a share that is slow to answer
        ++answered;
        return L"No share: " + path;
    });
    const ULONGLONG start = GetTickCount64();
    TypeOnly(page, L"\\\\server\\share\\YAV");
    TypeOnly(page, L"\\\\server\\share\\YAVO");
    // Both checks are still blocked, so typing returning in under 5 s shows that it did not wait
    // for either of them.
    EXPECT_LT(GetTickCount64() - start, 5000u);
    EXPECT_EQ(answered, 0);
    EXPECT_FALSE(page.CanGoNext());
    EXPECT_EQ(Installer().DestPath(), dest_);
    SetEvent(release);
    // Waits up to about 5 s for both checks to answer and a warning to appear; only the answer for
    // the last text is expected to be shown.
    for (int i = 0; i < 500 && (answered < 2 || page.Warnings().empty()); ++i) {
        kwz::ProcessMessages();
        Sleep(10);
    }
    kwz::ProcessMessages();
    EXPECT_EQ(page.Warnings(), std::vector<std::wstring>{L"No share: \\\\server\\share\\YAVO"});
    EXPECT_FALSE(page.CanGoNext());
    EXPECT_EQ(page.PathEdit->EditText(), L"\\\\server\\share\\YAVO");
    EXPECT_EQ(Installer().DestPath(), dest_);
    // The real check is restored, so typing dest_ is checked at once and Next becomes possible
    // again.
    check_.Set(check_.Saved());
    Type(page, dest_);
    EXPECT_TRUE(page.CanGoNext());
    CloseHandle(release);
}

// Every typed folder is checked and read off the page's thread: the copy
// found there is offered only once the answer comes. A check still under
// way when the page and the installer go ends without touching either and
// leaves nothing behind.
TEST_F(SetupPageTest, TypedFoldersAreReadOffThePageAndACheckMayOutliveIt) {
    Installed(5000, false);
    auto& page = Show();
    // Typing to another folder first makes the later return to dest_ the one that brings back the
    // update state.
    Type(page, scratch_.Path() + L"Other");
    ASSERT_FALSE(Installer().HasFlag(ifUpdate));
    HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    auto token = std::make_shared<int>(0);
    const std::weak_ptr<int> held = token;
    // The replacement wraps the real check behind a wait, and its captured token lets the test see
    // when the last copy of the replacement is destroyed.
    check_.Set([release, token, savedCheck = check_.Saved()](const std::wstring& path) {
        WaitForSingleObject(release, 10000);  // a folder that is slow to answer
        return savedCheck(path);
    });
    // From here on the token lives only in copies of the replacement, so held expires when the
    // last copy goes.
    token.reset();

    TypeOnly(page, dest_);
    // The copy at dest_ is not offered until the answer comes: Update stays off and Next is
    // disabled.
    EXPECT_TRUE(page.Checking());
    EXPECT_FALSE(page.CanGoNext());
    EXPECT_FALSE(Installer().HasFlag(ifUpdate));
    SetEvent(release);
    for (int i = 0; i < 500 && page.Checking(); ++i) {
        kwz::ProcessMessages();
        Sleep(10);
    }
    EXPECT_EQ(Installer().DestPath(), dest_);
    EXPECT_TRUE(Installer().HasFlag(ifUpdate));
    EXPECT_TRUE(page.CanGoNext());

    // Resetting the event blocks the next check, so that it is still running when the page and
    // installer are destroyed.
    ResetEvent(release);
    TypeOnly(page, scratch_.Path() + L"Third");
    ASSERT_TRUE(page.Checking());
    pages_.reset();
    builder_.End();
    check_.Set(check_.Saved());  // the check under way holds its own copy
    SetEvent(release);
    // Waits up to about 5 s for the released check to finish and drop its copy of the replacement.
    for (int i = 0; i < 500 && !held.expired(); ++i) Sleep(10);
    EXPECT_TRUE(held.expired());
    // Pumps messages, so that anything the finished check left for the destroyed page is handled
    // while the test is still running.
    kwz::ProcessMessages();
    CloseHandle(release);
}
