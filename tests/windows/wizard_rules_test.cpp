// The wizard's rules that need no drawing: the page list, navigation (button
// captions, hidden Back, skipped pages, Prepare once per activation), the
// close question, the run's notifications, the palette of each scheme and
// the geometry at several display scales.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "core/installer_notify.h"
#include "lib/ui/skin.h"
#include "lib/ui/style_manager.h"
#include "ui/page_list.h"
#include "ui/wizard_artwork.h"
#include "ui/wizard_layout.h"
#include "ui/wizard_navigator.h"
#include "ui/wizard_palette.h"

namespace {

// Checks the installer wizard's rules without drawing anything, through small fakes. FakePage and
// its role subclasses return whatever flags a test sets and count Prepare calls. FakeView records
// what the navigator asks of the window, and FakeRun reports a run's state and lets a test inject
// the worker's last notification. InstallWizard wires five pages, a view and a run into a
// TWizardNavigator, and the tests drive it with SetActivePage, NextClick, BackClick, Notify and
// CloseQuery, then check what the view was told. The remaining tests call the palette, layout,
// strip, contrast and artwork functions directly with table-driven cases.
class FakePage : public TInstallerCustomPage {
public:
    // Each flag is returned unchanged by its override, so a test flips a field and then makes the
    // navigator read it again (Notify with ncNavigation, or UpdateNavigation) before checking the
    // view.
    bool Available = true, Back = true, Next = true;
    TInstallerPageRole PageRole = TInstallerPageRole::Other;
    // Counts Prepare calls so a test can tell one preparation per activation from one per
    // SetActivePage call.
    int Prepared = 0;
    int Progress = 0;

    int GetProgress() override { return Progress; }
    bool CanGoBack() override { return Back; }
    bool CanGoNext() override { return Next; }
    bool IsAvailable() override { return Available; }
    void Prepare() override { ++Prepared; }
    TInstallerPageRole Role() const override { return PageRole; }
};

// With this role, the page placed before it gets bInstall as its Next caption, as the navigation
// test checks on Ready.
class FakeInstallPage : public FakePage {
public:
    FakeInstallPage() { PageRole = TInstallerPageRole::Install; }
};
// With this role, the page placed before it gets bUninstall as its Next caption.
class FakeUninstallPage : public FakePage {
public:
    FakeUninstallPage() { PageRole = TInstallerPageRole::Uninstall; }
};

// Log keeps place, show and hide calls as text in call order, Shown keeps only the last navigation
// applied, and the counters tally questions, closes and repaints.
class FakeView : public IWizardView {
public:
    std::vector<std::wstring> Log;
    TWizardNavigation Shown;
    bool Answer = false;
    int Questions = 0, Closes = 0, Repaints = 0;

    // Page names are the class name without its leading "TInstaller", e.g. TInstallerPageWelcome
    // gives PageWelcome, as the page-list test checks.
    void PlacePage(TInstallerCustomPage& page) override { Log.push_back(L"place " + page.Name()); }
    void ShowPage(TInstallerCustomPage& page, bool visible) override {
        Log.push_back((visible ? L"show " : L"hide ") + page.Name());
    }
    void ApplyNavigation(const TWizardNavigation& navigation) override { Shown = navigation; }
    void FocusNextIfNone() override {}
    void Repaint() override { ++Repaints; }
    void CloseWindow() override { ++Closes; }
    // WhileAsking runs before the answer is returned, so a test can make things happen while the
    // question is open, including a second CloseQuery.
    bool ConfirmClose() override {
        ++Questions;
        if (WhileAsking) WhileAsking();
        return Answer;
    }
    std::function<void()> WhileAsking;  // what happens while the question is open
};

class FakeRun : public IWizardRun {
public:
    TInstallerState RunState = TInstallerState::Idle;
    bool Errors = false, Auto = false, Waiting = false;
    int Freed = 0;
    bool WorkerIsWaiting() const override { return Waiting; }
    TInstallerState State() const override { return RunState; }
    bool HasErrors() const override { return Errors; }
    bool IsAuto() const override { return Auto; }
    // OnFree runs before the state becomes Finished, like a worker that sends its last
    // notification while it is being waited for; after this, CloseQuery sees a finished run and
    // asks nothing.
    void FreeThread() override {
        ++Freed;
        if (OnFree) OnFree();
        RunState = TInstallerState::Finished;
    }
    std::function<void()> OnFree;  // the worker's last report, made while it is waited for
};

// Registers a page class under the given name and casts the base reference back to T; the
// static_cast is valid only if AddPage creates an object of the class ClassOf describes.
template <class T>
T& Add(TInstallerPageList& list, const wchar_t* className) {
    return static_cast<T&>(list.AddPage(ClassOf<TInstallerCustomPage, T>(className)));
}

// An installation's pages: welcome, licence, ready, install, finish.
struct InstallWizard {
    // Members initialise in declaration order, so Pages exists before the references below add to
    // it, and the list holds Welcome, License, Ready, Install, Finish in that order.
    TInstallerPageList Pages;
    FakePage& Welcome = Add<FakePage>(Pages, L"TInstallerPageWelcome");
    FakePage& License = Add<FakePage>(Pages, L"TInstallerPageLicense");
    FakePage& Ready = Add<FakePage>(Pages, L"TInstallerPageReadyToInstall");
    FakeInstallPage& Install = Add<FakeInstallPage>(Pages, L"TInstallerPageInstall");
    FakePage& Finish = Add<FakePage>(Pages, L"TInstallerPageFinish");
    FakeView View;
    FakeRun Run;
    // Declared last so the page list, view and run it is handed are already constructed.
    TWizardNavigator Navigator{Pages, View, Run};
};

TEST(WizardPageList, NamesPagesAndSkipsUnavailableOnes) {
    InstallWizard w;
    EXPECT_EQ(w.Welcome.Name(), L"PageWelcome");
    EXPECT_EQ(w.Ready.Name(), L"PageReadyToInstall");
    // An added page stays hidden until the navigator shows it.
    EXPECT_FALSE(w.Welcome.Visible());
    w.Welcome.Available = false;
    w.License.Available = false;
    EXPECT_EQ(w.Pages.First(), &w.Welcome);  // availability not consulted
    EXPECT_EQ(w.Pages.Last(), &w.Finish);
    // Find and Has skip unavailable pages: with Welcome and License unavailable, Ready follows
    // Welcome and nothing precedes Ready.
    EXPECT_EQ(w.Pages.FindNext(&w.Welcome), &w.Ready);
    EXPECT_EQ(w.Pages.FindPrevious(&w.Ready), nullptr);
    EXPECT_FALSE(w.Pages.HasPrevious(&w.Ready));
    EXPECT_EQ(w.Pages.FindNext(&w.Finish), nullptr);
    w.Ready.Next = false;
    // HasNext also consults the page's own CanGoNext, and is false for a null page.
    EXPECT_FALSE(w.Pages.HasNext(&w.Ready));
    EXPECT_FALSE(w.Pages.HasNext(nullptr));
}

TEST(WizardNavigation, CaptionsBackAndNextThroughAnInstallation) {
    InstallWizard w;
    w.Welcome.Available = false;  // an unavailable first page is still shown at start
    w.Navigator.SetActivePage(w.Pages.First());
    EXPECT_EQ(w.Navigator.CurrentPage(), &w.Welcome);
    // The first field follows whether Back applies (false on the first page); the second is
    // NextEnabled; the last stays true on every page before the finished last page.
    EXPECT_EQ(w.View.Shown, (TWizardNavigation{false, true, L"bNext", true}));

    w.Navigator.NextClick();
    EXPECT_EQ(w.Navigator.CurrentPage(), &w.License);
    w.License.Back = false;
    w.License.Next = false;  // not accepted yet
    // The new flags only reach the view once a navigation notification makes the navigator read
    // them again.
    w.Navigator.Notify(ncNavigation, 0);
    EXPECT_EQ(w.View.Shown, (TWizardNavigation{false, false, L"bNext", true}));
    w.Navigator.NextClick();  // Next is refused
    EXPECT_EQ(w.Navigator.CurrentPage(), &w.License);
    w.License.Next = true;
    w.Navigator.Notify(ncNavigation, 0);
    EXPECT_TRUE(w.View.Shown.NextEnabled);

    w.Navigator.NextClick();
    // Ready comes just before the Install-role page, so its Next reads bInstall and Back is now
    // shown.
    EXPECT_EQ(w.View.Shown, (TWizardNavigation{true, true, L"bInstall", true}));
    w.Navigator.BackClick();
    EXPECT_EQ(w.Navigator.CurrentPage(), &w.License);
    w.Navigator.NextClick();
    w.Navigator.NextClick();
    EXPECT_EQ(w.Navigator.CurrentPage(), &w.Install);
    // The Install page itself has no install-role page after it, so its caption returns to bNext.
    EXPECT_EQ(w.View.Shown.NextCaptionKey, L"bNext");

    w.Navigator.NextClick();
    w.Run.RunState = TInstallerState::Finished;
    w.Finish.Back = false;
    w.Finish.Next = false;  // the last page's Next is enabled whatever it says
    w.Navigator.UpdateNavigation();
    // On the last page with the run finished, Next is enabled despite CanGoNext being false, reads
    // bFinish, and the last field turns false.
    EXPECT_EQ(w.View.Shown, (TWizardNavigation{false, true, L"bFinish", false}));
    w.Navigator.NextClick();
    // Next on the last page closes the window rather than moving on.
    EXPECT_EQ(w.View.Closes, 1);
}

TEST(WizardNavigation, UninstallCaptionAndPrepareOncePerActivation) {
    TInstallerPageList pages;
    FakePage& product = Add<FakePage>(pages, L"TInstallerPageProduct");
    Add<FakeUninstallPage>(pages, L"TInstallerPageUninstall");
    FakeView view;
    FakeRun run;
    TWizardNavigator navigator(pages, view, run);
    navigator.SetActivePage(&product);
    EXPECT_EQ(view.Shown.NextCaptionKey, L"bUninstall");
    // SetActivePage with the page that is already current places, shows and prepares nothing.
    navigator.SetActivePage(&product);  // already current: nothing again
    EXPECT_EQ(product.Prepared, 1);
    EXPECT_EQ(view.Log, (std::vector<std::wstring>{L"place PageProduct", L"show PageProduct"}));
    navigator.NextClick();
    navigator.SetActivePage(&product);
    EXPECT_EQ(product.Prepared, 2);
    // Leaving a page hides it before the next page is placed and shown, and coming back to Product
    // counts as a new activation, so it is prepared a second time.
    EXPECT_EQ(view.Log, (std::vector<std::wstring>{L"place PageProduct", L"show PageProduct", L"hide PageProduct",
                                                    L"place PageUninstall", L"show PageUninstall",
                                                    L"hide PageUninstall", L"place PageProduct",
                                                    L"show PageProduct"}));
}

TEST(WizardNavigation, CloseQueryAsksUntilTheRunHasFinished) {
    InstallWizard w;
    w.Navigator.SetActivePage(w.Pages.First());
    w.Run.RunState = TInstallerState::Running;
    // View.Answer is still false, so the question is refused: the run is not freed and the window
    // stays.
    EXPECT_FALSE(w.Navigator.CloseQuery());  // Cancel keeps the window and the work
    EXPECT_EQ(w.Run.Freed, 0);
    w.View.Answer = true;
    EXPECT_TRUE(w.Navigator.CloseQuery());
    EXPECT_EQ(w.Run.Freed, 1);
    EXPECT_EQ(w.View.Questions, 2);
    // The accepted close freed the thread, which set the state to Finished, so this close is not
    // asked about.
    EXPECT_TRUE(w.Navigator.CloseQuery());  // finished: no question
    EXPECT_EQ(w.View.Questions, 2);
}

// The answer is judged when it is given: what the run did while the question
// was open decides whether it is stopped and how the window ends.
TEST(WizardNavigation, TheCloseAnswerIsJudgedWhenGiven) {
    enum class During { Nothing, RunCompletes, RunFails };
    enum class AtStop { Stopped, CompletedFirst };
    struct Case {
        const char* name;
        TInstallerState before;
        During during;
        bool answer;
        AtStop atStop;
        // closes is CloseQuery's result and LeftThroughQuestion, freed whether FreeThread ran,
        // unfinished what LeftUnfinished must report.
        bool closes, freed, unfinished;
    } cases[] = {
        {"before the run", TInstallerState::Idle, During::Nothing, true, AtStop::Stopped, true, false, true},
        {"run stopped", TInstallerState::Running, During::Nothing, true, AtStop::Stopped, true, true, true},
        {"run completed meanwhile", TInstallerState::Running, During::RunCompletes, true, AtStop::Stopped, true, false,
         false},
        {"run failed meanwhile", TInstallerState::Running, During::RunFails, true, AtStop::Stopped, true, false, false},
        {"completed, then Cancel", TInstallerState::Running, During::RunCompletes, false, AtStop::Stopped, false,
         false, false},
        // The stop comes after the worker's last action: it reports a
        // completed run, and the window says so.
        {"completed as it was stopped", TInstallerState::Running, During::Nothing, true, AtStop::CompletedFirst, true,
         true, false},
    };
    for (const Case& c : cases) {
        InstallWizard w;
        w.Navigator.SetActivePage(&w.Install);
        w.Run.RunState = c.before;
        w.View.Answer = c.answer;
        w.View.WhileAsking = [&] {
            // The nested close is refused and not asked again, which is why Questions stays 1 in
            // every case.
            EXPECT_FALSE(w.Navigator.CloseQuery()) << c.name;  // a second close waits for this answer
            if (c.during == During::Nothing) return;
            w.Run.Errors = c.during == During::RunFails;
            w.Run.RunState = TInstallerState::Finished;
            w.Navigator.Notify(ncFinished, 0);
        };
        // The second argument is 1 for a stopped run and 0 for one that completed first; e.g.
        // "completed as it was stopped" frees the thread, gets 0, and so reports the run as
        // finished rather than unfinished.
        w.Run.OnFree = [&] { w.Navigator.Notify(ncFinished, c.atStop == AtStop::Stopped ? 1 : 0); };
        // E.g. "run completed meanwhile": the run reaches Finished while the question is open, so
        // the yes closes without freeing anything and the run is not left unfinished.
        EXPECT_EQ(w.Navigator.CloseQuery(), c.closes) << c.name;
        EXPECT_EQ(w.View.Questions, 1) << c.name;
        EXPECT_EQ(w.Run.Freed, c.freed ? 1 : 0) << c.name;
        EXPECT_EQ(w.Navigator.LeftUnfinished(), c.unfinished) << c.name;
        EXPECT_EQ(w.Navigator.LeftThroughQuestion(), c.closes) << c.name;
    }
}

// A close while the worker waits for a question's answer would wait for that
// answer inside the question's own message loop: it is refused, unasked.
TEST(WizardNavigation, CloseQueryRefusesWhileTheWorkerWaitsForAnAnswer) {
    InstallWizard w;
    w.Navigator.SetActivePage(w.Pages.First());
    w.Run.RunState = TInstallerState::Running;
    w.Run.Waiting = true;
    w.View.Answer = true;
    // Refused without a question and without touching the worker.
    EXPECT_FALSE(w.Navigator.CloseQuery());
    EXPECT_EQ(w.View.Questions, 0);
    EXPECT_EQ(w.Run.Freed, 0);
}

TEST(WizardNavigation, FinishedNotificationClosesOnlyAnAutomaticCleanRun) {
    struct Case {
        bool automatic, errors;
        int closes;
        bool onFinishPage;
    } cases[] = {{true, false, 1, false}, {true, true, 0, true}, {false, false, 0, true}, {false, true, 0, true}};
    for (const Case& c : cases) {
        InstallWizard w;
        w.Run.Auto = c.automatic;
        w.Run.Errors = c.errors;
        w.Navigator.SetActivePage(&w.Install);
        // Only an automatic run without errors closes the window; otherwise the wizard moves to
        // the Finish page.
        w.Navigator.Notify(ncFinished, 0);
        EXPECT_EQ(w.View.Closes, c.closes) << c.automatic << c.errors;
        EXPECT_EQ(w.Navigator.CurrentPage() == &w.Finish, c.onFinishPage) << c.automatic << c.errors;
        const int repaints = w.View.Repaints;
        w.Navigator.Notify(ncRepaint, 0);
        w.Navigator.Notify(ncProgress, 0x00640032);  // not the window's
        // ncRepaint repaints exactly once; the progress notification does not repaint the window.
        EXPECT_EQ(w.View.Repaints, repaints + 1);
    }
}

TEST(WizardPalette, EachSchemeHasItsColours) {
    const TWizardPalette light = PaletteForScheme(false), dark = PaletteForScheme(true);
    EXPECT_EQ(light.Accent, RGB(222, 140, 51));
    EXPECT_EQ(light.Background, RGB(255, 255, 255));
    EXPECT_EQ(light.Text, RGB(0, 0, 0));
    EXPECT_EQ(dark.Accent, RGB(172, 103, 28));
    EXPECT_EQ(dark.Background, RGB(38, 38, 38));
    EXPECT_EQ(dark.StripBackground, RGB(42, 42, 42));
    EXPECT_EQ(dark.Text, RGB(255, 255, 255));
    // The footer text colour is the same in both schemes.
    EXPECT_EQ(dark.FooterText, light.FooterText);
    EXPECT_EQ(light.HomePageLink, RGB(0, 102, 204));
    UpdateWizardPalette(true);
    EXPECT_EQ(WizardPalette().Background, RGB(38, 38, 38));
    UpdateWizardPalette(false);
    // Ending with the light scheme leaves the shared palette light for any test run after this
    // one.
    EXPECT_EQ(WizardPalette().Background, RGB(255, 255, 255));
}

// EqualRect returns a Windows BOOL; comparing it with FALSE turns it into a plain bool for the
// expectations.
bool Same(const RECT& a, const RECT& b) { return EqualRect(&a, &b) != FALSE; }

TEST(WizardLayout, GeometryAtEachDisplayScale) {
    struct Case {
        unsigned dpi;
        RECT header, line, footer, strip, page, title;
    } cases[] = {
        {96, {0, 0, 640, 53}, {0, 52, 640, 53}, {0, 436, 640, 480}, {0, 53, 640, 63}, {0, 67, 640, 436}, {144, 6, 624, 41}},
        {120, {0, 0, 800, 66}, {0, 65, 800, 66}, {0, 545, 800, 600}, {0, 66, 800, 79}, {0, 84, 800, 545}, {180, 8, 780, 51}},
        {144, {0, 0, 960, 80}, {0, 78, 960, 80}, {0, 654, 960, 720}, {0, 80, 960, 95}, {0, 101, 960, 654}, {216, 9, 936, 62}},
        {192, {0, 0, 1280, 106}, {0, 104, 1280, 106}, {0, 872, 1280, 960}, {0, 106, 1280, 126}, {0, 134, 1280, 872}, {288, 12, 1248, 82}},
    };
    for (const Case& c : cases) {
        const auto scale = kwz::TKWZScaleFactor::ForDpi(c.dpi);
        const RECT client{0, 0, scale.Apply(WizardClientWidth), scale.Apply(WizardClientHeight)};
        const TWizardFormLayout l = CalculateFormLayout(client, scale);
        EXPECT_TRUE(Same(l.Header, c.header)) << c.dpi;
        EXPECT_TRUE(Same(l.HeaderLine, c.line)) << c.dpi;
        EXPECT_TRUE(Same(l.Footer, c.footer)) << c.dpi;
        EXPECT_TRUE(Same(l.Strip, c.strip)) << c.dpi;
        EXPECT_TRUE(Same(l.Page, c.page)) << c.dpi;
        // The full-screen page covers everything above the footer, header and strip included.
        EXPECT_TRUE(Same(l.FullScreenPage, RECT{0, 0, client.right, c.footer.top})) << c.dpi;
        EXPECT_TRUE(Same(l.TitleArea, c.title)) << c.dpi;
    }
    // 144/96 is 1.5, so a left edge of 511 scales to 766.5, which Apply rounds up.
    EXPECT_EQ(kwz::TKWZScaleFactor::ForDpi(144).Apply(NextButtonBounds.Left), 767);  // 766.5 rounds up
}

TEST(WizardStrip, StepsHatchingAndFill) {
    const auto scale = kwz::TKWZScaleFactor::ForDpi(144);
    TStripLayout strip;
    strip.Calculate(RECT{0, 80, 960, 95}, 5, scale);
    // At 144 DPI the inner bar is inset three pixels top and bottom from the strip (80 to 83, 95
    // to 92).
    EXPECT_TRUE(Same(strip.InnerBar(), RECT{0, 83, 960, 92}));
    // Five pages give four steps across 960 pixels: 960 / 4 = 240.
    EXPECT_EQ(strip.StepWidth(), 240);
    TStripPaint p = strip.Paint(1, 50);
    EXPECT_TRUE(Same(p.Background, RECT{0, 80, 960, 95}));
    ASSERT_EQ(p.Hatching.size(), 40u);  // bars 3 wide every 6 pixels, unscaled
    EXPECT_TRUE(Same(p.Hatching[0], RECT{240, 83, 243, 92}));
    EXPECT_TRUE(Same(p.Hatching[39], RECT{474, 83, 477, 92}));
    // Page 1 at 50%: the fill reaches 240 + 240 * 50 / 100 = 360, and hatching covers that page's
    // step from 240 to 480: 40 bars, the last at 240 + 39 * 6 = 474.
    EXPECT_TRUE(Same(p.Fill, RECT{0, 83, 360, 92}));
    p = strip.Paint(4, 0);  // the last page sits at the right edge: the strip shows full
    EXPECT_TRUE(p.Hatching.empty());
    EXPECT_TRUE(Same(p.Fill, RECT{0, 83, 960, 92}));
    // A negative page index gets no hatching.
    EXPECT_TRUE(strip.Paint(-1, 100).Hatching.empty());

    // Seven pages: 640 / 6 leaves a remainder; a page list of two keeps the
    // step width as it was (nothing for a new window).
    strip.Calculate(RECT{0, 53, 640, 63}, 7, kwz::TKWZScaleFactor{});
    // 640 / 6 steps is 106 with 4 pixels left over; the step width drops the remainder.
    EXPECT_EQ(strip.StepWidth(), 106);
    TStripLayout fresh;
    fresh.Calculate(RECT{0, 53, 640, 63}, 2, kwz::TKWZScaleFactor{});
    EXPECT_EQ(fresh.StepWidth(), 0);
    p = fresh.Paint(1, 100);
    EXPECT_TRUE(p.Hatching.empty());
    // With a step width of zero, Paint produces neither hatching nor fill.
    EXPECT_TRUE(IsRectEmpty(&p.Fill));
}

}  // namespace

namespace {

// Relative luminance of a colour (sRGB).
double Luminance(COLORREF c) {
    // Linearises one channel: values up to 0.03928 scale linearly, the rest follow the 2.4 power
    // curve; the weights below sum to 1, so white gives 1 and black 0.
    const auto channel = [](int value) {
        const double v = value / 255.0;
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(GetRValue(c)) + 0.7152 * channel(GetGValue(c)) + 0.0722 * channel(GetBValue(c));
}

double Contrast(COLORREF a, COLORREF b) {
    const double la = Luminance(a), lb = Luminance(b);
    // The brighter luminance always goes on top, so argument order does not matter; the 0.05 terms
    // keep black from dividing by zero, and white on black gives 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

}  // namespace

// Text stands out from what lies behind it at least 4.5:1, and marks that
// carry meaning (the tick, the radio dot, the default button's frame) 3:1,
// in both schemes: the wizard's palette and the skins together.
TEST(WizardPalette, TextAndMarksMeetTheirContrastInBothSchemes) {
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        const TWizardPalette p = PaletteForScheme(dark);
        // Each scheme's skin is loaded from the resource named for that scheme, so both colour
        // sets are checked.
        const kwz::TKWZSkin skin = kwz::TKWZSkin::FromResource(
            kwz::SkinResourceName(dark ? kwz::TKWZColorScheme::Dark : kwz::TKWZColorScheme::Light));
        const auto color = [&skin](const wchar_t* id) { return skin.Color(id).Ref(); };
        const COLORREF page = color(L"Form.Colors.Background");
        const struct {
            const char* what;
            COLORREF fore, back;
            double least;
        } pairs[] = {
            {"header text", p.Text, p.Background, 4.5},
            {"version line on the footer", p.FooterText, p.Accent, 4.5},
            {"home-page link", p.HomePageLink, p.Background, 4.5},
            {"label", color(L"Labels.Colors.Text"), page, 4.5},
            {"grey hint", color(L"Labels.Colors.TextDisabled"), page, 4.5},
            {"link", color(L"LinkLabel.Colors.Text"), page, 4.5},
            {"check box", color(L"CheckBox.Colors.Text"), page, 4.5},
            {"edit", color(L"EditBox.Colors.Text"), color(L"EditBox.Colors.Content"), 4.5},
            {"button", color(L"Buttons.Colors.Text"), skin.Texture(L"Buttons.Textures.Button").Fill.Ref(), 4.5},
            {"message box", color(L"MessageBox.Colors.Text"), color(L"MessageBox.Colors.Background"), 4.5},
            {"tick", color(L"CheckBox.Colors.Check"), color(L"CheckBox.Colors.CheckedFill"), 3},
            {"radio dot", color(L"RadioBox.Colors.Check"), color(L"RadioBox.Colors.CheckedFill"), 3},
            {"default button's frame on the footer", color(L"Buttons.Colors.DefaultBorder"), p.Accent, 3},
        };
        // The skin's form background must equal the wizard palette's, so the pairs measured
        // against page also hold on the wizard's own background.
        EXPECT_EQ(p.Background, page);
        for (const auto& pair : pairs) EXPECT_GE(Contrast(pair.fore, pair.back), pair.least) << pair.what;
    }
}

// A picture's variants are named by their DPI; the one drawn is the variant
// of the nearest DPI at or above the window's among those the packages
// hold, else the largest there is, else the 96-DPI picture.
TEST(WizardArtwork, TheVariantAtOrAboveTheDpiIsChosen) {
    EXPECT_EQ(ArtworkVariantName(L"header.png", 96), L"header.png");
    EXPECT_EQ(ArtworkVariantName(L"wizard_dark.png", 144), L"wizard_dark_144.png");
    EXPECT_EQ(ArtworkVariantName(L"picture", 192), L"picture_192");
    // The suffix goes before the extension, or at the end without one; a dot in a folder name is
    // not taken as an extension.
    EXPECT_EQ(ArtworkVariantName(L"art.v2\\picture", 192), L"art.v2\\picture_192");

    const std::vector<std::wstring> all = {L"a_144.png", L"a_192.png"}, only192 = {L"a_192.png"},
                                    only144 = {L"a_144.png"}, none;
    const struct {
        unsigned dpi;
        const std::vector<std::wstring>& present;
        const wchar_t* chosen;
    } cases[] = {
        {96, all, L"a.png"},        {72, all, L"a.png"},          {97, all, L"a_144.png"},
        {120, all, L"a_144.png"},   {144, all, L"a_144.png"},     {168, all, L"a_192.png"},
        {192, all, L"a_192.png"},   {288, all, L"a_192.png"},     {120, only192, L"a_192.png"},
        {144, only192, L"a_192.png"}, {192, only144, L"a_144.png"}, {120, only144, L"a_144.png"},
        {192, none, L"a.png"},      {120, none, L"a.png"},
    };
    for (const auto& c : cases) {
        // Answers only from the case's list, so the choice depends only on which names the case
        // lists.
        const auto exists = [&](const std::wstring& name) {
            return std::find(c.present.begin(), c.present.end(), name) != c.present.end();
        };
        EXPECT_EQ(ChooseArtworkFile(L"a.png", c.dpi, exists), c.chosen) << c.dpi << " DPI, " << c.present.size();
    }
}
