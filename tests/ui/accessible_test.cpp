/*
 * Checks what the library's controls tell screen readers through the accessibility interface. The
 * fixture builds one page holding a control of each kind, linked to labels the way wizard pages
 * use them, and shows it before every test. The tests read each control through ReadAccessible,
 * compare its role, name, state, value, default action and shortcut, then check that the action
 * names follow the text lookup, that answers and events follow changes, and that an object
 * outliving its control fails cleanly. A last test covers the mnemonic helpers on their own.
 */
#include <gtest/gtest.h>

#include <oleacc.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "accessible_probe.h"
#include "lib/local_text.h"
#include "lib/ui/accessible.h"
#include "lib/ui/button.h"
#include "lib/ui/check_box.h"
#include "lib/ui/edit.h"
#include "lib/ui/formatted_label.h"
#include "lib/ui/image_combo_box.h"
#include "lib/ui/image_view.h"
#include "lib/ui/label.h"
#include "lib/ui/link_label.h"
#include "lib/ui/memo.h"
#include "lib/ui/progress_bar.h"
#include "lib/ui/radio_box.h"
#include "lib/ui/rich_viewer.h"
#include "lib/win/com.h"
#include "ui_test_support.h"

using namespace kwz;
using namespace ui_test;
using testing_support::ReadAccessible;

namespace {

// The states a screen reader announces; others (hot tracking, pressed while
// the mouse is over a control) depend on where the test's pointer is.
constexpr long kAnnounced = STATE_SYSTEM_CHECKED | STATE_SYSTEM_UNAVAILABLE | STATE_SYSTEM_FOCUSED |
                            STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_DEFAULT | STATE_SYSTEM_READONLY |
                            STATE_SYSTEM_LINKED | STATE_SYSTEM_INVISIBLE | STATE_SYSTEM_COLLAPSED;

// A page with one control of each kind, as the wizard's pages hold them.
class AccessibleTest : public testing::Test {
protected:
    // All settings are made before the form is shown; the ProcessMessages at the end lets pending
    // messages be handled before any test reads the controls.
    void SetUp() override {
        page.SetBounds(0, 0, 640, 430);
        pathLabel.SetBounds(40, 10, 200, 20);
        pathLabel.SetCaption(L"Destination &folder");
        path.SetBounds(60, 30, 400, 21);
        path.SetEditText(L"C:\\Apps\\YAVO\\");
        // The edit takes its name from this label, so its row expects "Destination folder" without
        // the ampersand and the label's mnemonic, Alt+F, as the edit's shortcut.
        path.SetAccessibleLabel(pathLabel);
        path.AddButton(L"Browse...", 100, [] {});
        accept.SetBounds(60, 60, 200, 17);
        accept.SetCaption(L"I &accept the terms");
        accept.SetChecked(true);
        update.SetBounds(60, 80, 200, 17);
        update.SetCaption(L"&Update");
        // Disabled, so its row expects STATE_SYSTEM_UNAVAILABLE without the focusable bit, and its
        // default action is refused in the third test.
        update.SetEnabled(false);
        portable.SetBounds(60, 100, 200, 16);
        portable.SetCaption(L"&Portable");
        normal.SetBounds(60, 120, 200, 16);
        normal.SetCaption(L"N&ormal");
        // Choosing normal leaves portable unchosen, giving the rows one radio box in each state.
        normal.Click();
        link.SetBounds(60, 140, 200, 20);
        link.SetCaption(L"www.example.org");
        link.SetUrl(L"https://www.example.org/");
        status.SetBounds(60, 160, 300, 18);
        status.SetCaption(L"Copying files...");
        bar.SetBounds(60, 180, 300, 18);
        // The bar is named by the status label and reports position 42 as the value "42%".
        bar.SetAccessibleLabel(status);
        bar.SetPosition(42);
        memo.SetBounds(60, 200, 300, 40);
        memo.SetLines({L"first error", L"second error"});
        // The heading's caption is set only afterwards, yet the row expects "Installation failed":
        // the name comes from the label when asked, as the third test shows for the bar.
        memo.SetAccessibleLabel(heading);
        heading.SetBounds(60, 250, 300, 18);
        heading.SetCaption(L"Installation failed");
        summary.SetBounds(60, 270, 300, 60);
        summary.SetPlainText(L"Destination folder:\r\n    C:\\Apps\\YAVO\\");
        // The name set here is reported on summary.Editor(), the window the row reads; the events
        // test expects name changes on both windows.
        summary.SetAccessibleName(L"Ready to Install");
        formatted.SetBounds(60, 340, 400, 20);
        // The markup is not read: the row expects the plain words as the name and the href as the
        // value.
        formatted.SetCaption(L"Learn more about <b><a href=\"https://example.org/tags\">Tags</a></b>");
        picture.SetBounds(500, 10, 40, 40);
        languages.SetBounds(400, 60, 200, 24);
        languages.InsertItem(0, L"English", TIcon(), 0);
        languages.InsertItem(1, L"Deutsch", TIcon(), 1);
        // Selecting index 1 makes the row expect "Deutsch" as the value.
        languages.SetItemIndex(1);
        languages.SetAccessibleName(L"Select Language");
        back.SetBounds(384, 447, 121, 25);
        back.SetCaption(L"< &Back");
        next.SetBounds(511, 447, 121, 25);
        next.SetCaption(L"&Next >");
        next.SetDefault(true);
        form.SetCaption(L"YAVO Setup");
        ShowWindow(form.Handle(), SW_SHOW);
        ProcessMessages();
    }

    // Members are built in declaration order, so the form and page exist before the controls that
    // take them as parents, and are destroyed after them.
    TTestForm form;
    TKWZCustomControl page{&form, TKWZControlParams{L"TKWZCustomControl", true, false, true}};
    TKWZLabel pathLabel{&page};
    TKWZEdit path{&page};
    TKWZCheckBox accept{&page};
    TKWZCheckBox update{&page};
    TKWZRadioBox portable{&page};
    TKWZRadioBox normal{&page};
    TKWZLinkLabel link{&page};
    TKWZLabel status{&page};
    TKWZProgressBar bar{&page};
    TKWZMemo memo{&page};
    TKWZLabel heading{&page};
    TKWZRichViewer summary{&page};
    TKWZFormattedLabel formatted{&page};
    TKWZImageView picture{&page};
    TKWZImageComboBox languages{&page};
    TKWZButton back{&form};
    TKWZButton next{&form};
};

}  // namespace

TEST_F(AccessibleTest, EachControlTellsScreenReadersItsRoleNameStateValueAndAction) {
    // Focus goes to the edit, so only its row carries STATE_SYSTEM_FOCUSED.
    SetFocus(path.EditHandle());
    struct Row {
        const char* What;
        HWND Window;
        long Role;
        const wchar_t* Name;
        long State;
        const wchar_t* Value;
        const wchar_t* DefaultAction;
        const wchar_t* Shortcut;
    };
    constexpr long focusable = STATE_SYSTEM_FOCUSABLE;
    const Row rows[] = {
        {"form", form.Handle(), ROLE_SYSTEM_DIALOG, L"YAVO Setup", 0, L"", L"", L""},
        {"label", pathLabel.Handle(), ROLE_SYSTEM_STATICTEXT, L"Destination folder", STATE_SYSTEM_READONLY, L"", L"",
         L""},
        {"edit named by its label", path.EditHandle(), ROLE_SYSTEM_TEXT, L"Destination folder",
         focusable | STATE_SYSTEM_FOCUSED, L"C:\\Apps\\YAVO\\", L"", L"Alt+F"},
        {"button inside the edit", path.Button(0).Handle(), ROLE_SYSTEM_PUSHBUTTON, L"Browse...", focusable, L"",
         L"Press", L""},
        {"checked box", accept.Handle(), ROLE_SYSTEM_CHECKBUTTON, L"I accept the terms",
         focusable | STATE_SYSTEM_CHECKED, L"", L"Uncheck", L"Alt+A"},
        {"disabled box", update.Handle(), ROLE_SYSTEM_CHECKBUTTON, L"Update", STATE_SYSTEM_UNAVAILABLE, L"", L"Check",
         L"Alt+U"},
        {"radio box not chosen", portable.Handle(), ROLE_SYSTEM_RADIOBUTTON, L"Portable", focusable, L"", L"Check",
         L"Alt+P"},
        {"radio box chosen", normal.Handle(), ROLE_SYSTEM_RADIOBUTTON, L"Normal", focusable | STATE_SYSTEM_CHECKED,
         L"", L"Check", L"Alt+O"},
        {"link", link.Handle(), ROLE_SYSTEM_LINK, L"www.example.org", focusable | STATE_SYSTEM_LINKED,
         L"https://www.example.org/", L"Jump", L""},
        {"progress bar named by the status", bar.Handle(), ROLE_SYSTEM_PROGRESSBAR, L"Copying files...",
         STATE_SYSTEM_READONLY, L"42%", L"", L""},
        {"error list named by the heading", memo.EditHandle(), ROLE_SYSTEM_TEXT, L"Installation failed",
         focusable | STATE_SYSTEM_READONLY, L"first error\r\nsecond error", L"", L""},
        {"summary", summary.Editor(), ROLE_SYSTEM_TEXT, L"Ready to Install", focusable | STATE_SYSTEM_READONLY,
         L"Destination folder:\r\n    C:\\Apps\\YAVO\\", L"", L""},
        {"text with a link", formatted.Handle(), ROLE_SYSTEM_LINK, L"Learn more about Tags",
         focusable | STATE_SYSTEM_LINKED, L"https://example.org/tags", L"Jump", L""},
        {"list of choices", languages.ComboHandle(), ROLE_SYSTEM_COMBOBOX, L"Select Language",
         focusable | STATE_SYSTEM_COLLAPSED, L"Deutsch", L"", L""},
        {"picture", picture.Handle(), ROLE_SYSTEM_GRAPHIC, L"", STATE_SYSTEM_READONLY, L"", L"", L""},
        {"button", back.Handle(), ROLE_SYSTEM_PUSHBUTTON, L"< Back", focusable, L"", L"Press", L"Alt+B"},
        {"default button", next.Handle(), ROLE_SYSTEM_PUSHBUTTON, L"Next >", focusable | STATE_SYSTEM_DEFAULT, L"",
         L"Press", L"Alt+N"},
    };
    // States are compared only within kAnnounced, so bits depending on the pointer's place do not
    // affect the result.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.What);
        const auto reading = ReadAccessible(row.Window);
        // ASSERT returns from the test on failure, so a missing object ends the remaining rows
        // too.
        ASSERT_TRUE(reading.has_value());
        // Comparing role names rather than numbers makes a failure readable.
        EXPECT_EQ(testing_support::RoleText(reading->Role), testing_support::RoleText(row.Role));
        EXPECT_EQ(reading->Name, row.Name);
        EXPECT_EQ(reading->State & kAnnounced, row.State);
        EXPECT_EQ(reading->Value, row.Value);
        EXPECT_EQ(reading->DefaultAction, row.DefaultAction);
        EXPECT_EQ(reading->Shortcut, row.Shortcut);
        // The object belongs to its window (screen readers map it back).
        EXPECT_EQ(reading->Window, row.Window);
    }
}

// The actions are named in the program's language, as the system names them
// for its own controls.
TEST_F(AccessibleTest, TheDefaultActionsReadInTheProgramsLanguage) {
    // While this object lives, the lookup answers the Accessibility section's four action keys in
    // German; any other question gets an empty text.
    const kwz::TTextLookupScope german([](const std::wstring& section, const std::wstring& key) -> std::wstring {
        if (section != L"Accessibility") return L"";
        if (key == L"Press") return L"Drücken";
        if (key == L"Check") return L"Aktivieren";
        if (key == L"Uncheck") return L"Deaktivieren";
        if (key == L"Jump") return L"Springen";
        return L"";
    });
    const struct {
        const char* What;
        HWND Window;
        const wchar_t* DefaultAction;
    } rows[] = {{"button", back.Handle(), L"Drücken"},       {"checked box", accept.Handle(), L"Deaktivieren"},
                {"radio box", portable.Handle(), L"Aktivieren"}, {"link", link.Handle(), L"Springen"},
                {"text with a link", formatted.Handle(), L"Springen"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.What);
        const auto reading = ReadAccessible(row.Window);
        ASSERT_TRUE(reading.has_value());
        EXPECT_EQ(reading->DefaultAction, row.DefaultAction);
    }
}

TEST_F(AccessibleTest, AnswersFollowTheControlsAndTheDefaultActionClicks) {
    // The object is asked anew each time: it reads the control as it is now.
    accept.SetChecked(false);
    // The status caption changes after the bar was linked to it; the bar's name must follow.
    bar.SetPosition(100);
    status.SetCaption(L"Saving the configuration...");
    normal.SetVisible(false);
    EXPECT_EQ(ReadAccessible(accept.Handle())->State & STATE_SYSTEM_CHECKED, 0);
    EXPECT_EQ(ReadAccessible(bar.Handle())->Value, L"100%");
    EXPECT_EQ(ReadAccessible(bar.Handle())->Name, L"Saving the configuration...");
    // Hiding normal must raise STATE_SYSTEM_INVISIBLE.
    EXPECT_NE(ReadAccessible(normal.Handle())->State & STATE_SYSTEM_INVISIBLE, 0);

    // The default action arrives as a click would; a disabled control and
    // one without an action refuse it.
    int opened = 0;
    // Counts openings of the link; exactly one is expected, from the single action done on it.
    link.OnOpen = [&](const std::wstring&) { ++opened; };
    // accept was unchecked above, so its action checks it again, hence Checked at the end.
    EXPECT_TRUE(testing_support::DoAccessibleDefaultAction(accept.Handle()));
    EXPECT_TRUE(testing_support::DoAccessibleDefaultAction(portable.Handle()));
    EXPECT_TRUE(testing_support::DoAccessibleDefaultAction(link.Handle()));
    // The disabled box refuses; the label has no default action at all (its row expects an empty
    // one).
    EXPECT_FALSE(testing_support::DoAccessibleDefaultAction(update.Handle()));
    EXPECT_FALSE(testing_support::DoAccessibleDefaultAction(pathLabel.Handle()));
    // The checks come after ProcessMessages, so actions delivered through the message queue have
    // taken effect.
    ProcessMessages();
    EXPECT_TRUE(accept.Checked());
    EXPECT_TRUE(portable.Checked());
    EXPECT_FALSE(update.Checked());
    EXPECT_EQ(opened, 1);
}

namespace {

struct TEvent {
    DWORD Event;
    HWND Window;
    // The defaulted comparison lets std::find match an event and window pair.
    bool operator==(const TEvent&) const = default;
};
// Global because the WinEvent callback has no parameter for user data; set for the test and
// cleared before unhooking.
std::vector<TEvent>* heardEvents = nullptr;

void CALLBACK Heard(HWINEVENTHOOK, DWORD event, HWND window, LONG object, LONG child, DWORD, DWORD) {
    // Only events on the client object of the window itself are kept, matching the Expected
    // values; child and other object events are ignored.
    if (heardEvents && object == OBJID_CLIENT && child == CHILDID_SELF) heardEvents->push_back({event, window});
}

}  // namespace

// Screen readers hear of a change without asking: each change of what a
// control tells them raises the matching event for its client area.
TEST_F(AccessibleTest, ChangesAreAnnouncedAsTheyHappen) {
    std::vector<TEvent> heard;
    heardEvents = &heard;
    // The range from EVENT_OBJECT_STATECHANGE (0x800A) to EVENT_OBJECT_VALUECHANGE (0x800E)
    // includes EVENT_OBJECT_NAMECHANGE (0x800C); out-of-context events for this process arrive
    // through this thread's message loop, hence ProcessMessages after each change.
    HWINEVENTHOOK hook = SetWinEventHook(EVENT_OBJECT_STATECHANGE, EVENT_OBJECT_VALUECHANGE, nullptr, &Heard,
                                         GetCurrentProcessId(), 0, WINEVENT_OUTOFCONTEXT);
    ASSERT_NE(hook, nullptr);
    struct Case {
        const char* What;
        std::function<void()> Change;
        TEvent Expected;
    };
    // The cases run in order on the same controls; the second summary name differs from the first,
    // so it is a change again.
    const Case cases[] = {
        {"check", [&] { accept.SetChecked(false); }, {EVENT_OBJECT_STATECHANGE, accept.Handle()}},
        {"choose", [&] { portable.Click(); }, {EVENT_OBJECT_STATECHANGE, portable.Handle()}},
        {"disable", [&] { back.SetEnabled(false); }, {EVENT_OBJECT_STATECHANGE, back.Handle()}},
        {"make default", [&] { back.SetDefault(true); }, {EVENT_OBJECT_STATECHANGE, back.Handle()}},
        {"progress", [&] { bar.SetPosition(43); }, {EVENT_OBJECT_VALUECHANGE, bar.Handle()}},
        {"caption", [&] { next.SetCaption(L"&Install"); }, {EVENT_OBJECT_NAMECHANGE, next.Handle()}},
        {"name", [&] { summary.SetAccessibleName(L"Summary"); }, {EVENT_OBJECT_NAMECHANGE, summary.Handle()}},
        {"name of the text inside", [&] { summary.SetAccessibleName(L"Summary of the run"); },
         {EVENT_OBJECT_NAMECHANGE, summary.Editor()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        // Cleared per case, so the expected event must come from this change; other events may
        // appear too, only presence is checked.
        heard.clear();
        c.Change();
        ProcessMessages();
        EXPECT_NE(std::find(heard.begin(), heard.end(), c.Expected), heard.end());
    }
    heardEvents = nullptr;
    UnhookWinEvent(hook);
}

// A screen reader may keep an object after its control is gone: every
// question then fails, and nothing reads the freed control.
TEST_F(AccessibleTest, AnObjectKeptAfterItsControlIsGoneAnswersNothing) {
    // Declared before object, so the object is released before COM is shut down.
    TComScope com;
    TComPtr<IAccessible> object;
    {
        // The box lives only in this block; its window is destroyed at the closing brace while
        // object still holds the interface.
        TKWZCheckBox box(&page);
        box.SetCaption(L"Short-lived");
        // OBJID_CLIENT is a negative LONG and is cast to the DWORD the function takes.
        ASSERT_TRUE(SUCCEEDED(AccessibleObjectFromWindow(box.Handle(), static_cast<DWORD>(OBJID_CLIENT),
                                                         IID_IAccessible, reinterpret_cast<void**>(object.Out()))));
        // A VT_I4 variant holding CHILDID_SELF asks about the object itself rather than a child.
        VARIANT self{};
        self.vt = VT_I4;
        self.lVal = CHILDID_SELF;
        BSTR name = nullptr;
        ASSERT_EQ(object->get_accName(self, &name), S_OK);
        EXPECT_STREQ(name, L"Short-lived");
        // The caller owns the returned BSTR and frees it.
        SysFreeString(name);
    }
    VARIANT self{};
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    BSTR name = nullptr;
    VARIANT role{};
    EXPECT_TRUE(FAILED(object->get_accName(self, &name)));
    // A null name after the failed call shows nothing was written out.
    EXPECT_EQ(name, nullptr);
    EXPECT_TRUE(FAILED(object->get_accRole(self, &role)));
    EXPECT_TRUE(FAILED(object->accDoDefaultAction(self)));
}

// A doubled ampersand reads as one and gives no shortcut; the first single one marks the next
// letter, upper-cased ("Bac&k" gives Alt+K); a trailing one is dropped with no shortcut.
TEST(AccessibleTextTest, MnemonicMarksAreNotReadAndNameTheShortcut) {
    struct Case {
        const wchar_t* Text;
        const wchar_t* Read;
        const wchar_t* Shortcut;
    };
    const Case cases[] = {
        {L"&Next >", L"Next >", L"Alt+N"},
        {L"Bac&k up", L"Back up", L"Alt+K"},
        {L"Tom && Jerry", L"Tom & Jerry", L""},
        {L"A && &b", L"A & b", L"Alt+B"},
        {L"Trailing &", L"Trailing ", L""},
        {L"", L"", L""},
    };
    for (const Case& c : cases) {
        // The input is printed with each failure, so the failing case can be told apart.
        EXPECT_EQ(StripMnemonic(c.Text), c.Read) << testing::PrintToString(std::wstring(c.Text));
        EXPECT_EQ(MnemonicShortcut(c.Text), c.Shortcut) << testing::PrintToString(std::wstring(c.Text));
    }
}
