// The wizard window with its real standard pages over the sample's setup
// files (texts, licence, artwork): what the user sees and can do on each page
// of an installation and an uninstallation, driven through the controls'
// window messages and the run's real worker thread.
#include <gtest/gtest.h>

#include <oleacc.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <fstream>
#include <future>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/installer.h"
#include "core/installer_action.h"
#include "core/installer_errors.h"
#include "core/extract_action.h"
#include "core/spawn_service.h"
#include "core/summary_builder.h"
#include "lib/strings.h"
#include "lib/ui/application.h"
#include "lib/ui/check_box.h"
#include "lib/ui/label.h"
#include "lib/ui/link_label.h"
#include "lib/ui/memo.h"
#include "lib/ui/message_dialog.h"
#include "lib/ui/rich_viewer.h"
#include "lib/ui/style_manager.h"
#include "lib/win/image.h"
#include "lib/win/registry.h"
#include "ui/finish_page.h"
#include "ui/install_page.h"
#include "ui/installer_form.h"
#include "ui/installer_page.h"
#include "ui/license_page.h"
#include "ui/ready_to_install_page.h"
#include "ui/wizard_layout.h"
#include "accessible_probe.h"
#include "installer_builder.h"
#include "message_box_driver.h"
#include "scoped_override.h"
#include "test_product.h"
#include "watchdog.h"
#include "window_pixel.h"

namespace {

using testing_support::PixelOf;

// How the run's action works in the tests that close the window.
enum class Work {
    Quick,   // done at once
    Stream,  // reports progress without pause until it is stopped
    Hold,    // waits for Release
    Ask,     // asks whether to retry a file in use
};

// What the run's actions did and what the summary asked of them.
struct RunRecord {
    bool fail = false;
    int executed = 0;
    int summaries = 0;
    Work work = Work::Quick;
    HANDLE release = nullptr;
    std::atomic<bool> cancelled{false};
    int answer = 0;  // of the question asked
};
RunRecord* record = nullptr;

class FilesAction : public TInstallerAction {
public:
    void PopulateSummary(TInstallerSummaryBuilder& builder) override {
        ++record->summaries;
        builder.SetHeading(L"Files:");
        builder.AddItem(L"YAVO.exe");
        builder.AddItemText(L"PageFinish", L"CB2");  // a caption with a mnemonic
        builder.SetHeading(L"Never shown:");  // no item follows
    }
    void Execute() override {
        ++record->executed;
        if (record->fail) throw EInstallerInstallError(L"Cannot write \"YAVO.exe\".");
        switch (record->work) {
            case Work::Quick:
                break;
            case Work::Stream:
                for (int i = 0; !record->cancelled; ++i) SetProgress(i % 100);
                break;
            case Work::Hold:
                WaitForSingleObject(record->release, 20000);
                break;
            case Work::Ask:
                record->answer = TInstallerExtractHelper::AskInUse(L"YAVO.exe is in use.");
                break;
        }
    }
    void Cancel() override { record->cancelled = true; }
};

// Welcome, licence and summary before the installation; the welcome page
// alone before the uninstallation.
class WizardProduct : public TTestProductInfo {
public:
    void PopulateActions(const TClassCallback<TInstallerAction>& callback) override {
        callback(ClassOf<TInstallerAction, FilesAction>(L"FilesAction"));
    }
    void PopulatePages(const TClassCallback<TInstallerCustomPage>& callback) override {
        callback(ClassOf<TInstallerCustomPage, TInstallerPageWelcome>(L"TInstallerPageWelcome"));
        if (CurrentInstaller->Mode() == TInstallerMode::Uninstall) return;
        callback(ClassOf<TInstallerCustomPage, TInstallerPageLicense>(L"TInstallerPageLicense"));
        callback(ClassOf<TInstallerCustomPage, TInstallerPageReadyToInstall>(L"TInstallerPageReadyToInstall"));
    }
};

std::string SampleSetupFile(const std::wstring& name) {
    std::ifstream file(std::string(YAVO_SOURCE_DIR) + "/sample/setup/" + kwz::WideToUtf8(name), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// The first library control of type T among the descendants of parent,
// with the caption given (any caption when empty).
template <class T>
T* Find(HWND parent, const std::wstring& caption = L"") {
    struct Search {
        const std::wstring& caption;
        T* found;
    } search{caption, nullptr};
    EnumChildWindows(
        parent,
        [](HWND child, LPARAM data) -> BOOL {
            auto& s = *reinterpret_cast<Search*>(data);
            auto* control = dynamic_cast<T*>(kwz::TKWZWindow::FromHandle(child));
            if (control == nullptr || (!s.caption.empty() && control->Text() != s.caption)) return TRUE;
            s.found = control;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

bool Shown(const kwz::TKWZWindow* control) { return control != nullptr && IsWindowVisible(control->Handle()); }
// Writes the user's app theme and tells every window, as the system does when
// the user switches it; the earlier value comes back at the end.
class TAppTheme {
public:
    TAppTheme() : key_(kwz::TRegistryKey::Create(HKEY_CURRENT_USER, kPersonalize, KEY_READ | KEY_WRITE)) {
        hadValue_ = key_.ReadInteger(L"AppsUseLightTheme", previous_);
    }
    ~TAppTheme() {
        if (hadValue_) key_.WriteInteger(L"AppsUseLightTheme", previous_);
        else key_.DeleteValue(L"AppsUseLightTheme");
        Broadcast();
    }
    TAppTheme(const TAppTheme&) = delete;
    TAppTheme& operator=(const TAppTheme&) = delete;

    void Switch(bool light) {
        key_.WriteInteger(L"AppsUseLightTheme", light ? 1 : 0);
        Broadcast();
    }

private:
    static constexpr wchar_t kPersonalize[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
    static void Broadcast() {
        DWORD_PTR result = 0;
        SendMessageTimeoutW(HWND_BROADCAST, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"ImmersiveColorSet"),
                            SMTO_ABORTIFHUNG, 5000, &result);
        kwz::ProcessMessages();
    }

    kwz::TRegistryKey key_;
    bool hadValue_ = false;
    uint32_t previous_ = 0;
};

void Click(const kwz::TKWZWindow& control) {
    SendMessageW(control.Handle(), BM_CLICK, 0, 0);
    kwz::ProcessMessages();
}

class WizardPagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        record = &record_;
        launch_.Set([this](const std::wstring& command) { launched_.push_back(command); });
    }
    void TearDown() override {
        form_.reset();
        builder_.End();
        record = nullptr;
    }

    // The installer over the sample's setup files (an uninstaller's data
    // package holds "Uninstall.ini") in the language given, and its window,
    // shown.
    void Open(bool uninstall, const std::wstring& language = L"English.lng",
              const std::vector<std::wstring>& moreFiles = {}, const test_packages::TEntries& extra = {}) {
        test_packages::TEntries setup;
        for (const wchar_t* name : {L"Install.xml", L"English.lng", L"German.lng", L"Russian.lng", L"License_EN.rtf",
                                    L"License_RU.rtf", L"header.png", L"header_dark.png", L"wizard_light.png",
                                    L"wizard_dark.png"})
            setup.push_back({name, SampleSetupFile(name)});
        for (const std::wstring& name : moreFiles) setup.push_back({name, SampleSetupFile(name)});
        setup.insert(setup.end(), extra.begin(), extra.end());
        test_packages::TEntries product;
        if (uninstall) product.push_back({L"Uninstall.ini", "[Common]\r\n"});
        builder_.Packages(setup, product);
        form_.reset();  // a window opened before ends with its installer
        TInstaller& installer = builder_.Start(L"", language);
        if (uninstall) installer.SetDestPath(L"C:\\Apps\\YAVO\\");
        form_ = std::make_unique<TInstallerForm>();
        form_->Show();
        kwz::ProcessMessages();
    }

    HWND Page() const { return form_->CurrentPage()->Handle(); }
    // The window at another DPI, as when it is moved to another monitor.
    void ChangeDpi(unsigned dpi) {
        RECT suggested{0, 0, 700, 500};  // the size is the window's to decide
        SendMessageW(form_->Handle(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
        kwz::ProcessMessages();
    }
    std::wstring PageName() const { return form_->CurrentPage()->Name(); }
    std::wstring NextCaption() const { return form_->NextButton().Caption(); }
    bool NextEnabled() const { return form_->NextButton().Enabled(); }
    bool BackShown() const { return Shown(&form_->BackButton()); }
    void Next() { Click(form_->NextButton()); }
    void Back() { Click(form_->BackButton()); }

    // Lets the worker run until the window has moved on to the finish page.
    void WaitForTheRun() {
        for (int i = 0; i < 1000 && builder_.Installer().State() != TInstallerState::Finished; ++i) {
            kwz::ProcessMessages();
            Sleep(10);
        }
        kwz::ProcessMessages();
        ASSERT_EQ(builder_.Installer().State(), TInstallerState::Finished);
    }

    RunRecord record_;
    std::vector<std::wstring> launched_;
    testing_support::TInstallerBuilder builder_{ClassOf<TInstallerProductInfo, WizardProduct>(L"WizardProduct")};
    testing_support::TScopedOverride<std::function<void(const std::wstring&)>> launch_{
        TInstallerSpawnService::LaunchOverride};
    std::unique_ptr<TInstallerForm> form_;
};

using kwz::TKWZCheckBox;
using kwz::TKWZLabel;
using kwz::TKWZMemo;
using kwz::TKWZRichViewer;

TEST_F(WizardPagesTest, AnInstallationFromWelcomeToFinish) {
    Open(false);
    EXPECT_EQ(PageName(), L"PageWelcome");
    EXPECT_EQ(GetFocus(), form_->NextButton().Handle());  // not the window's
    EXPECT_FALSE(BackShown());
    EXPECT_EQ(NextCaption(), L"&Next >");

    // The licence: Back hidden, Next only while the box is checked, the
    // focus in the licence text until it is accepted.
    Next();
    ASSERT_EQ(PageName(), L"PageLicense");
    auto* licence = Find<TKWZRichViewer>(Page());
    ASSERT_TRUE(Shown(licence));
    EXPECT_EQ(licence->Text().find(L"YAVO END-USER LICENSE AGREEMENT"), 0u);
    EXPECT_EQ(GetFocus(), licence->Editor());
    auto* accept = Find<TKWZCheckBox>(Page(), L"I &accept the terms of the license agreement");
    ASSERT_TRUE(Shown(accept));
    EXPECT_FALSE(accept->Checked());
    EXPECT_FALSE(BackShown());
    EXPECT_FALSE(NextEnabled());
    Next();  // refused
    EXPECT_EQ(PageName(), L"PageLicense");
    for (bool accepted : {true, false, true}) {
        Click(*accept);
        EXPECT_EQ(accept->Checked(), accepted);
        EXPECT_EQ(NextEnabled(), accepted);
        EXPECT_FALSE(BackShown());
    }

    // The summary: the actions' lines, a heading only where an item follows,
    // shown but not editable; shown again after Back, it is built anew and
    // the licence box is as the user left it.
    Next();
    ASSERT_EQ(PageName(), L"PageReadyToInstall");
    EXPECT_TRUE(BackShown());
    EXPECT_EQ(NextCaption(), L"&Install");
    auto* summary = Find<TKWZRichViewer>(Page());
    ASSERT_TRUE(Shown(summary));
    const std::wstring text = summary->Text();
    EXPECT_NE(text.find(L"Files:"), std::wstring::npos) << kwz::WideToUtf8(text);
    EXPECT_NE(text.find(L"YAVO.exe"), std::wstring::npos) << kwz::WideToUtf8(text);
    EXPECT_NE(text.find(L"Show the Read Me file"), std::wstring::npos) << kwz::WideToUtf8(text);
    EXPECT_EQ(text.find(L"Never shown"), std::wstring::npos) << kwz::WideToUtf8(text);
    // Read-only, but the keyboard and screen readers reach it.
    EXPECT_TRUE(summary->Enabled());
    EXPECT_TRUE(GetWindowLongPtrW(summary->Editor(), GWL_STYLE) & ES_READONLY);
    Back();
    ASSERT_EQ(PageName(), L"PageLicense");
    EXPECT_TRUE(accept->Checked());
    EXPECT_TRUE(NextEnabled());
    Next();
    EXPECT_EQ(summary->Text(), text);
    EXPECT_EQ(record_.summaries, 2);
    EXPECT_EQ(record_.executed, 0);  // the summary installs nothing

    // The progress page starts the run; the window moves on when it ends.
    Next();
    WaitForTheRun();
    ASSERT_EQ(PageName(), L"PageFinish");
    EXPECT_EQ(record_.executed, 1);
    EXPECT_FALSE(BackShown());
    EXPECT_TRUE(NextEnabled());
    EXPECT_EQ(NextCaption(), L"&Finish");
    auto* heading = Find<TKWZLabel>(Page(), L"YAVO has been installed");
    ASSERT_TRUE(Shown(heading));
    EXPECT_EQ(heading->TextColor(), kwz::TKWZWindow::Skin().Color(L"Labels.Colors.Text"));
    EXPECT_FALSE(Shown(Find<TKWZMemo>(Page())));  // no error list

    // Showing the progress page again does not start a second run.
    TInstallerCustomPage* finish = form_->CurrentPage();
    form_->SetActivePage(form_->Pages().FindPrevious(finish));
    EXPECT_EQ(PageName(), L"PageInstall");
    form_->SetActivePage(finish);
    EXPECT_EQ(record_.executed, 1);

    // The programs to start: both offered and checked; what the user leaves
    // checked is recorded at once and started when the window goes.
    auto* run = Find<TKWZCheckBox>(Page(), L"&Start YAVO now");
    auto* readme = Find<TKWZCheckBox>(Page(), L"Show the &Read Me file");
    ASSERT_TRUE(Shown(run) && Shown(readme));
    EXPECT_TRUE(run->Checked() && readme->Checked());
    EXPECT_TRUE(builder_.Installer().Options.ReadBool(L"Actions", L"$DESTReadme.txt", false));
    Click(*readme);
    EXPECT_FALSE(builder_.Installer().Options.ReadBool(L"Actions", L"$DESTReadme.txt", true));
    EXPECT_TRUE(builder_.Installer().Options.ReadBool(L"Actions", L"$DESTYAVO.exe", false));
    auto* homePage = Find<kwz::TKWZLinkLabel>(Page(), L"https://www.yavo.example/");
    ASSERT_TRUE(Shown(homePage));
    // The link opens through the spawn service, with the user's rights.
    EXPECT_TRUE(launched_.empty());
    homePage->Click();
    EXPECT_EQ(launched_, std::vector<std::wstring>{L"https://www.yavo.example/"});
    launched_.clear();
    form_.reset();
    EXPECT_EQ(launched_, std::vector<std::wstring>{L"C:\\Apps\\YAVO\\YAVO.exe"});
}

TEST_F(WizardPagesTest, AFailedInstallationListsItsErrorsAndOffersNoProgram) {
    record_.fail = true;
    Open(false);
    form_->SetActivePage(form_->Pages().FindNext(form_->Pages().FindNext(form_->Pages().First())));
    ASSERT_EQ(PageName(), L"PageReadyToInstall");
    Next();
    WaitForTheRun();
    ASSERT_EQ(PageName(), L"PageFinish");
    EXPECT_EQ(NextCaption(), L"&Finish");
    auto* heading = Find<TKWZLabel>(Page(), L"Installation failed");
    ASSERT_TRUE(Shown(heading));
    EXPECT_EQ(heading->TextColor(), kwz::TKWZColor::FromRgb(255, 0, 0));
    EXPECT_TRUE(Shown(Find<TKWZLabel>(Page(), L"Setup could not complete the installation of YAVO. The errors are "
                                              L"listed below.")));
    auto* errors = Find<TKWZMemo>(Page());
    ASSERT_TRUE(Shown(errors));
    EXPECT_EQ(errors->Lines(), std::vector<std::wstring>{L"Cannot write \"YAVO.exe\"."});
    EXPECT_FALSE(Shown(Find<TKWZCheckBox>(Page(), L"&Start YAVO now")));
    EXPECT_FALSE(Shown(Find<TKWZCheckBox>(Page(), L"Show the &Read Me file")));
    form_.reset();
    EXPECT_TRUE(launched_.empty());  // nothing starts after a failed run
}

namespace {

// The pages whose name change screen readers were told of, in order.
std::vector<HWND>* renamedWindows = nullptr;

void CALLBACK NameChanged(HWINEVENTHOOK, DWORD, HWND window, LONG object, LONG child, DWORD, DWORD) {
    if (renamedWindows && object == OBJID_CLIENT && child == CHILDID_SELF) renamedWindows->push_back(window);
}

}  // namespace

// What a screen reader hears: each page as it is shown, named by its title
// (a full-screen page by its heading) and described by its description; the
// window described by the page; the viewers named after their page and
// reachable; a failed run's errors named by the heading above them.
TEST_F(WizardPagesTest, ScreenReadersHearEachPageAndReachItsTexts) {
    using testing_support::ReadAccessible;
    std::vector<HWND> renamed;
    renamedWindows = &renamed;
    HWINEVENTHOOK hook = SetWinEventHook(EVENT_OBJECT_NAMECHANGE, EVENT_OBJECT_NAMECHANGE, nullptr, &NameChanged,
                                         GetCurrentProcessId(), 0, WINEVENT_OUTOFCONTEXT);
    ASSERT_NE(hook, nullptr);
    record_.fail = true;
    Open(false);
    struct Heard {
        std::wstring Page;
        std::wstring Description;
    };
    const auto hear = [&](const Heard& expected) {
        SCOPED_TRACE(kwz::WideToUtf8(PageName()));
        const auto page = ReadAccessible(Page());
        ASSERT_TRUE(page.has_value());
        EXPECT_EQ(page->Role, ROLE_SYSTEM_PROPERTYPAGE);
        EXPECT_EQ(page->Name.substr(0, expected.Page.size()), expected.Page);
        EXPECT_EQ(page->Description.substr(0, expected.Description.size()), expected.Description);
        EXPECT_EQ(ReadAccessible(form_->Handle())->Description, page->Name + L": " + page->Description);
        kwz::ProcessMessages();
        EXPECT_NE(std::find(renamed.begin(), renamed.end(), Page()), renamed.end());
        renamed.clear();
    };
    constexpr long announced = STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_READONLY | STATE_SYSTEM_UNAVAILABLE;

    hear({L"Welcome to the YAVO ", L"This wizard installs YAVO"});
    Next();
    hear({L"License Agreement", L"Please read the license agreement before installing YAVO."});
    const auto licence = ReadAccessible(Find<TKWZRichViewer>(Page())->Editor());
    EXPECT_EQ(licence->Role, ROLE_SYSTEM_TEXT);
    EXPECT_EQ(licence->Name, L"License Agreement");
    EXPECT_NE(licence->State & STATE_SYSTEM_FOCUSED, 0);
    EXPECT_EQ(licence->Value.find(L"YAVO END-USER LICENSE AGREEMENT"), 0u);
    Click(*Find<TKWZCheckBox>(Page(), L"I &accept the terms of the license agreement"));

    Next();
    hear({L"Ready to Install", L"Setup is ready to install YAVO with these settings."});
    const auto summary = ReadAccessible(Find<TKWZRichViewer>(Page())->Editor());
    EXPECT_EQ(summary->Role, ROLE_SYSTEM_TEXT);
    EXPECT_EQ(summary->Name, L"Ready to Install");
    EXPECT_EQ(summary->State & announced, STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_READONLY);
    EXPECT_NE(summary->Value.find(L"Files:"), std::wstring::npos);

    Next();
    WaitForTheRun();
    ASSERT_EQ(PageName(), L"PageFinish");
    hear({L"Installation failed", L"Setup could not complete the installation of YAVO."});
    const auto errors = ReadAccessible(Find<TKWZMemo>(Page())->EditHandle());
    EXPECT_EQ(errors->Name, L"Installation failed");
    EXPECT_EQ(errors->Value, L"Cannot write \"YAVO.exe\".");
    EXPECT_EQ(errors->State & announced, STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_READONLY);
    renamedWindows = nullptr;
    UnhookWinEvent(hook);
}

TEST_F(WizardPagesTest, AnUninstallationNamesItsButtonAndEndsOnItsOwnFinishPage) {
    Open(true);
    EXPECT_EQ(PageName(), L"PageWelcome");
    EXPECT_EQ(NextCaption(), L"&Uninstall");
    EXPECT_FALSE(BackShown());
    Next();
    WaitForTheRun();
    ASSERT_EQ(PageName(), L"PageUninstallFinish");
    EXPECT_EQ(record_.executed, 1);
    EXPECT_EQ(NextCaption(), L"&Finish");
    EXPECT_FALSE(BackShown());
    EXPECT_TRUE(Shown(Find<TKWZLabel>(Page(), L"YAVO has been removed")));
    EXPECT_EQ(Find<TKWZCheckBox>(Page()), nullptr);
    builder_.Installer().Options.WriteBool(L"Actions", L"$DESTYAVO.exe", true);
    form_.reset();
    EXPECT_TRUE(launched_.empty());  // an uninstallation starts nothing
}

// Hears of the run's end before the window does (registered after it).
class RunEnd : public IInstallerNotify {
public:
    std::atomic<int> Ends{0};
    std::atomic<bool> Stopped{false};
    void Notify(int32_t code, intptr_t data) override {
        if (code != ncFinished) return;
        Stopped = data != 0;
        ++Ends;
    }
};

// Closing the wizard of a German run while the run works, while it asks a
// question and as it ends: nothing hangs, the question takes its keys, a
// close during the question waits for the answer, and the window reports the
// run as it ended when the close question was answered. Every box is the
// skinned dialog in the run's language. The boxes are answered from a second
// thread, as a user would.
TEST_F(WizardPagesTest, ClosingDuringAndAtTheEndOfTheRun) {
    struct Case {
        const char* name;
        Work work;
        bool closes;        // the window goes
        bool cancelled;     // reported as left unfinished
        int questionAnswer; // of the in-use question (0: none asked)
    } cases[] = {
        {"during a stream of progress", Work::Stream, true, true, 0},
        {"as the run ends", Work::Hold, true, false, 0},
        {"during a question", Work::Ask, false, false, IDRETRY},
    };
    kwz::SetSkinnedMessageDialogs(true);  // as the wizard's entry does
    for (const Case& c : cases) {
        testing_support::Watchdog watchdog(60000);
        record_.executed = 0;
        record_.cancelled = false;
        record_.answer = 0;
        record_.work = c.work;
        record_.release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        Open(false, L"German.lng");
        RunEnd end;
        std::optional<TInstallerListening> listening(std::in_place, builder_.Installer(), end);
        form_->SetActivePage(form_->Pages().FindPrevious(form_->Pages().FindPrevious(form_->Pages().Last())));
        ASSERT_EQ(PageName(), L"PageReadyToInstall") << c.name;
        const HWND window = form_->Handle();
        const DWORD mainThread = GetCurrentThreadId();
        std::vector<std::wstring> boxes, buttons;
        auto user = std::async(std::launch::async, [&] {
            if (c.work == Work::Ask) {
                auto question = testing_support::WaitForMessageBox(GetCurrentProcessId(), 20000);
                if (!question) return;
                boxes.push_back(question->Text);
                buttons = question->Buttons;
                // A close now waits for the answer: no second box comes.
                PostMessageW(window, WM_CLOSE, 0, 0);
                Sleep(500);
                if (auto other = testing_support::WaitForMessageBox(GetCurrentProcessId(), 100);
                    other && other->Window != question->Window)
                    boxes.push_back(other->Text);
                // Space on the focused button (Retry, the default) answers.
                GUITHREADINFO info{};
                info.cbSize = sizeof(info);
                if (!GetGUIThreadInfo(mainThread, &info) || !info.hwndFocus) return;
                PostMessageW(info.hwndFocus, WM_KEYDOWN, VK_SPACE, 0x00390001);
                PostMessageW(info.hwndFocus, WM_KEYUP, VK_SPACE, 0xC0390001);
                return;
            }
            PostMessageW(window, WM_CLOSE, 0, 0);
            auto box = testing_support::WaitForMessageBox(GetCurrentProcessId(), 20000);
            if (!box) return;
            boxes.push_back(box->Text);
            buttons = box->Buttons;
            if (c.work == Work::Hold) {
                // The run ends while the question is open.
                SetEvent(record_.release);
                for (int i = 0; i < 1000 && end.Ends == 0; ++i) Sleep(10);
            }
            testing_support::PressButton(*box, IDOK);
        });
        Next();
        if (c.closes) kwz::RunMessageLoop();  // until the window has gone
        else WaitForTheRun();
        user.get();
        EXPECT_EQ(IsWindow(window) != FALSE, !c.closes) << c.name;
        EXPECT_EQ(end.Ends, 1) << c.name;
        EXPECT_EQ(end.Stopped, c.cancelled) << c.name;
        EXPECT_EQ(form_->ClosedByUser(), c.cancelled) << c.name;
        EXPECT_EQ(record_.answer, c.questionAnswer) << c.name;
        const bool asked = c.work == Work::Ask;
        EXPECT_EQ(boxes, std::vector<std::wstring>{asked ? L"YAVO.exe is in use."
                                                         : L"Das Setup ist nicht abgeschlossen. Möchten Sie es "
                                                           L"wirklich beenden?"})
            << c.name;
        const std::vector<std::wstring> expectedButtons =
            asked ? std::vector<std::wstring>{L"&Abbrechen", L"&Wiederholen", L"&Ignorieren"}
                  : std::vector<std::wstring>{L"OK", L"Abbrechen"};
        EXPECT_EQ(buttons, expectedButtons) << c.name;
        // Left through the question, the window starts nothing, even after
        // a run that completed: the person never chose on the finish page.
        form_.reset();
        EXPECT_EQ(launched_.empty(), c.closes) << c.name;
        launched_.clear();
        listening.reset();
        builder_.End();
        CloseHandle(record_.release);
    }
    kwz::SetSkinnedMessageDialogs(false);
}

TEST_F(WizardPagesTest, TheOpenWizardFollowsTheAppThemeLive) {
    TAppTheme theme;
    theme.Switch(true);
    Open(false);
    HWND window = form_->Handle();
    const RECT client = form_->ClientRect();
    const POINT footer{5, client.bottom - 5}, header{client.right / 2, 5};
    const int scale = client.right / 640;  // whole display scales only
    const POINT beside{client.right - 5, client.bottom / 2}, artwork{94 * scale, 200 * scale};
    HWND welcome = Page();
    ASSERT_FALSE(kwz::TKWZStyleManager::Instance().IsDark());
    EXPECT_EQ(PixelOf(window, footer.x, footer.y), RGB(222, 140, 51));
    EXPECT_EQ(PixelOf(welcome, beside.x, beside.y), RGB(255, 255, 255));
    const COLORREF lightHeader = PixelOf(window, header.x, header.y);
    const COLORREF sideArtwork = PixelOf(welcome, artwork.x, artwork.y);

    // Switched while the window shows: skin, palette, header artwork and the
    // page background change at once; the side artwork keeps the scheme it
    // was made in.
    theme.Switch(false);
    EXPECT_TRUE(kwz::TKWZStyleManager::Instance().IsDark());
    EXPECT_EQ(PixelOf(window, footer.x, footer.y), RGB(172, 103, 28));
    EXPECT_EQ(PixelOf(welcome, beside.x, beside.y), RGB(38, 38, 38));
    EXPECT_NE(PixelOf(window, header.x, header.y), lightHeader);
    EXPECT_EQ(PixelOf(welcome, artwork.x, artwork.y), sideArtwork);
    Next();
    EXPECT_EQ(PixelOf(Page(), 5, 5), RGB(38, 38, 38));

    theme.Switch(true);
    EXPECT_EQ(PixelOf(window, footer.x, footer.y), RGB(222, 140, 51));
    EXPECT_EQ(PixelOf(window, header.x, header.y), lightHeader);
    EXPECT_EQ(PixelOf(Page(), 5, 5), RGB(255, 255, 255));
}

// The 96-DPI pixels of an image of the sample's setup files, resampled to
// the size given as the wizard resamples its artwork.
std::unique_ptr<kwz::TKWZImage> SampleImageAt(const std::wstring& name, int width, int height) {
    const std::string bytes = SampleSetupFile(name);
    const auto image = kwz::DecodeImage(bytes.data(), bytes.size());
    return kwz::ResizeImage(*image, static_cast<unsigned>(width), static_cast<unsigned>(height));
}

COLORREF ImagePixel(const kwz::TKWZImage& image, int x, int y) {
    const uint8_t* p = &image.Pixels()[(size_t(y) * image.Width() + size_t(x)) * 4];
    return RGB(p[2], p[1], p[0]);
}

// The artwork drawn at each scale comes from the variant at or above it,
// resized to the scaled place: at 144 and 192 DPI the variant's own pixels,
// at 120 the 144-DPI variant made smaller. A package with the 96-DPI
// pictures only still works: they are enlarged. At no scale is there a line
// of the page's background under the side artwork (435 rows against the
// page's 436 at 96 DPI).
TEST_F(WizardPagesTest, TheArtworkOfTheDisplaysDpiIsDrawnWithoutALineUnderIt) {
    TAppTheme theme;
    theme.Switch(true);
    for (bool variants : {true, false}) {
        SCOPED_TRACE(variants ? "with the 144 and 192 DPI variants" : "96-DPI artwork only");
        std::vector<std::wstring> files;
        if (variants)
            files = {L"header_144.png", L"header_192.png", L"wizard_light_144.png", L"wizard_light_192.png",
                     L"header_dark_144.png", L"wizard_dark_192.png"};
        Open(false, L"English.lng", files);
        for (unsigned dpi : {96u, 120u, 144u, 192u}) {
            SCOPED_TRACE(dpi);
            ChangeDpi(dpi);
            const auto scale = kwz::TKWZScaleFactor::ForDpi(dpi);
            const std::wstring suffix = !variants || dpi == 96 ? L"" : dpi <= 144 ? L"_144" : L"_192";
            HWND welcome = Page();
            const auto side = SampleImageAt(L"wizard_light" + suffix + L".png", scale.Apply(188), scale.Apply(435));
            // Across the ring, the name and the version line.
            for (const POINT p : {POINT{94, 90}, POINT{94, 110}, POINT{70, 150}, POINT{60, 258}, POINT{94, 420}}) {
                const int x = scale.Apply(p.x), y = scale.Apply(p.y);
                EXPECT_EQ(PixelOf(welcome, x, y), ImagePixel(*side, x, y)) << p.x << "," << p.y;
            }
            RECT page;
            GetClientRect(welcome, &page);
            for (int x : {0, scale.Apply(94), scale.Apply(188) - 1})
                for (int y = scale.Apply(435); y < page.bottom; ++y)
                    EXPECT_EQ(PixelOf(welcome, x, y), ImagePixel(*side, x, side->Height() - 1)) << x << "," << y;
            const RECT client = form_->ClientRect();
            const auto header = SampleImageAt(L"header" + suffix + L".png", client.right, scale.Apply(53));
            // The logo at the header's left, clear of the title texts.
            for (const POINT p : {POINT{12, 26}, POINT{28, 12}, POINT{70, 28}}) {
                const int x = scale.Apply(p.x), y = scale.Apply(p.y);
                EXPECT_EQ(PixelOf(form_->Handle(), x, y), ImagePixel(*header, x, y)) << p.x << "," << p.y;
            }
        }
        form_.reset();
        builder_.End();
    }
}

// What a control shows: a label's text (a word-wrapped one as high as its
// lines, within its width), the whole window for the others.
RECT ShownRect(HWND page, kwz::TKWZCustomControl& control) {
    RECT rect;
    GetWindowRect(control.Handle(), &rect);
    MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&rect), 2);
    if (auto* label = dynamic_cast<TKWZLabel*>(&control)) {
        const SIZE text = label->TextExtent(label->WordWrap() ? rect.right - rect.left : 0);
        rect.right = std::min<LONG>(rect.right, rect.left + text.cx);
        rect.bottom = rect.top + text.cy;
    }
    return rect;
}

// On the page: no two visible controls show on the same pixels or come
// close from above or below, and each label's text fits into its control.
void ExpectTidy(HWND page) {
    std::vector<kwz::TKWZCustomControl*> controls;
    for (HWND child = GetWindow(page, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        auto* control = dynamic_cast<kwz::TKWZCustomControl*>(kwz::TKWZWindow::FromHandle(child));
        if (control == nullptr || !IsWindowVisible(child)) continue;
        if (auto* label = dynamic_cast<TKWZLabel*>(control); label != nullptr && label->Caption().empty()) continue;
        controls.push_back(control);
    }
    const auto name = [](kwz::TKWZCustomControl* c) { return kwz::WideToUtf8(c->Name() + L" \"" + c->Caption() + L"\""); };
    for (kwz::TKWZCustomControl* control : controls) {
        if (auto* label = dynamic_cast<TKWZLabel*>(control)) {
            const RECT client = label->ClientRect();
            const SIZE text = label->TextExtent(label->WordWrap() ? client.right : 0);
            EXPECT_LE(text.cy, client.bottom) << name(control);
            EXPECT_LE(text.cx, client.right) << name(control);
        }
    }
    // A label's text keeps at least 6 pixels (scaled) from what lies above
    // or below it; other controls keep at least 2.
    const kwz::TKWZScaleFactor scale = controls.empty() ? kwz::TKWZScaleFactor() : controls.front()->ScaleFactor();
    const auto isText = [](kwz::TKWZCustomControl* c) { return dynamic_cast<TKWZLabel*>(c) != nullptr; };
    for (size_t i = 0; i < controls.size(); ++i)
        for (size_t j = i + 1; j < controls.size(); ++j) {
            RECT a = ShownRect(page, *controls[i]);
            const RECT b = ShownRect(page, *controls[j]);
            InflateRect(&a, 0, scale.Apply(isText(controls[i]) || isText(controls[j]) ? 6 : 2) - 1);
            RECT both;
            EXPECT_FALSE(IntersectRect(&both, &a, &b)) << name(controls[i]) << " and " << name(controls[j]);
        }
}

// The footer's buttons hold their captions with room to spare.
void ExpectCaptionsFit(kwz::TKWZButton& button) {
    const std::wstring caption = button.Caption();
    kwz::TScreenDC screen;
    kwz::TSelectObject font(screen.Get(), button.FontHandle());
    RECT text{0, 0, 0, 0};
    DrawTextW(screen.Get(), caption.c_str(), static_cast<int>(caption.size()), &text, DT_SINGLELINE | DT_CALCRECT);
    EXPECT_LE(text.right + 2 * button.ScaleFactor().Apply(4), button.ClientRect().right) << kwz::WideToUtf8(caption);
}

// Every page of an installation, at every display scale the wizard is
// tried at, in each of the sample's languages and in one whose heading
// wraps to three lines and whose finish text is long: the headings that
// wrap (the welcome heading holds the full version and date) push the body
// down, the finish page's program boxes start below its body text, and no
// text runs out of its control.
TEST_F(WizardPagesTest, NoTwoControlsOfAPageOverlapAndEachTextFitsAtEveryScale) {
    const test_packages::TEntries wordy = {
        {L"Wordy.lng",
         test_packages::Utf8File(
             L"[File]\r\nName=Wordy\r\nLangId=1033\r\n\r\n[PageWelcome]\r\n"
             L"L1=Welcome to the installation of $NAME $VERSION, the audio player for every collection, large or small\r\n"
             L"[PageFinish]\r\nL2=Setup has installed $NAME on your computer. The player can be started from the "
             L"shortcuts that were made.\n\nClick Finish to close this wizard, or choose what starts first.\r\n")}};
    for (const wchar_t* language : {L"English.lng", L"German.lng", L"Russian.lng", L"Wordy.lng"}) {
        for (unsigned dpi : {96u, 120u, 144u, 192u}) {
            SCOPED_TRACE(testing::Message() << kwz::WideToUtf8(language) << " at " << dpi << " DPI");
            Open(false, language, {}, wordy);
            ChangeDpi(dpi);
            const auto check = [&] {
                SCOPED_TRACE(kwz::WideToUtf8(PageName()));
                ExpectTidy(Page());
                ExpectCaptionsFit(form_->NextButton());
                if (BackShown()) ExpectCaptionsFit(form_->BackButton());
            };
            check();  // welcome
            Next();
            Click(*Find<TKWZCheckBox>(Page()));
            check();  // licence
            Next();
            check();  // summary
            Next();
            WaitForTheRun();
            ASSERT_EQ(PageName(), L"PageFinish");
            check();
            form_.reset();
            builder_.End();
        }
    }
}

// The pixels of a window's client area as it paints itself (WM_PRINTCLIENT),
// within rect (client coordinates), as colours.
std::vector<COLORREF> Rendered(HWND window, const RECT& rect) {
    RECT client;
    GetClientRect(window, &client);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = client.right;
    info.bmiHeader.biHeight = -client.bottom;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    kwz::TScreenDC screen;
    kwz::TMemoryDC dc(screen.Get());
    kwz::TBitmap bitmap(CreateDIBSection(screen.Get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    kwz::TSelectObject select(dc.Get(), bitmap.Get());
    SendMessageW(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc.Get()), PRF_CLIENT);
    GdiFlush();
    std::vector<COLORREF> pixels;
    const auto* row = static_cast<const uint8_t*>(bits);
    for (LONG y = std::max(0L, rect.top); y < std::min(client.bottom, rect.bottom); ++y)
        for (LONG x = std::max(0L, rect.left); x < std::min(client.right, rect.right); ++x) {
            const uint8_t* p = row + (size_t(y) * client.right + x) * 4;
            pixels.push_back(RGB(p[2], p[1], p[0]));
        }
    return pixels;
}

double Luminance(COLORREF c) {
    const auto channel = [](int value) {
        const double v = value / 255.0;
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(GetRValue(c)) + 0.7152 * channel(GetGValue(c)) + 0.0722 * channel(GetBValue(c));
}

// The contrast of the text in the pixels against their background: the
// colour most pixels have is the background, and the pixel that differs
// most from it is the text at its full colour (edges are smoothed).
double TextContrast(const std::vector<COLORREF>& pixels) {
    std::map<COLORREF, size_t> counts;
    for (COLORREF c : pixels) ++counts[c];
    if (counts.empty()) return 0;
    const COLORREF back =
        std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
    double best = 1;
    const double lb = Luminance(back);
    for (const auto& [c, n] : counts) {
        const double lc = Luminance(c);
        best = std::max(best, (std::max(lb, lc) + 0.05) / (std::min(lb, lc) + 0.05));
    }
    return best;
}

// What the pages show, read from their pixels in both schemes: the text of
// every label, link, check box and button, the page's title in the header
// and the version line on the footer stand out at least 4.5:1 from what
// lies behind them. (The palette test computes the same from the skins;
// this one sees what is drawn, with smoothing and the controls' own
// choices of colour.)
TEST_F(WizardPagesTest, TheDrawnTextsMeetTheirContrastInBothSchemes) {
    TAppTheme theme;
    for (bool light : {true, false}) {
        SCOPED_TRACE(light ? "light" : "dark");
        theme.Switch(light);
        kwz::TKWZStyleManager::Instance().Refresh();  // no window is open to hear of it
        Open(false);
        const auto check = [&] {
            SCOPED_TRACE(kwz::WideToUtf8(PageName()));
            std::vector<kwz::TKWZCustomControl*> controls;
            for (HWND parent : {Page(), form_->Handle()})
                for (HWND child = GetWindow(parent, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
                    auto* control = dynamic_cast<kwz::TKWZCustomControl*>(kwz::TKWZWindow::FromHandle(child));
                    const bool text = dynamic_cast<TKWZLabel*>(control) != nullptr ||
                                      dynamic_cast<TKWZCheckBox*>(control) != nullptr ||
                                      dynamic_cast<kwz::TKWZButton*>(control) != nullptr;
                    if (text && IsWindowVisible(child) && !control->Caption().empty()) controls.push_back(control);
                }
            for (kwz::TKWZCustomControl* control : controls)
                EXPECT_GE(TextContrast(Rendered(control->Handle(), control->ClientRect())), 4.5)
                    << kwz::WideToUtf8(control->Caption());
            if (!form_->CurrentPage()->IsFullScreen()) {
                const TWizardFormLayout layout = CalculateFormLayout(form_->ClientRect(), form_->ScaleFactor());
                EXPECT_GE(TextContrast(Rendered(form_->Handle(), layout.TitleArea)), 4.5) << "title";
            }
        };
        check();
        Next();
        Click(*Find<TKWZCheckBox>(Page()));
        check();
        Next();
        check();
        Next();
        WaitForTheRun();
        check();
        form_.reset();
        builder_.End();
    }
    // The tests after this one start in the light scheme.
    theme.Switch(true);
    kwz::TKWZStyleManager::Instance().Refresh();
}

}  // namespace
