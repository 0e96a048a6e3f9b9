// What a screen reader in another process hears of the real wizard, read
// the way a screen reader reads it (AccessibleObjectFromWindow): every
// control that each page shows before the installation, with its role, name,
// state, value and default action. The table is printed as it is read.
#include <gtest/gtest.h>

#include <windows.h>

#include <oleacc.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "accessible_probe.h"
#include "e2e_support.h"
#include "wizard_driver.h"

namespace {

using testing_support::ClassName;
using testing_support::ReadAccessible;

// IsWindowVisible also looks at every ancestor, so the controls of a hidden page are left out even
// though EnumChildWindows walks the children of children too.
std::vector<HWND> VisibleDescendants(HWND parent) {
    std::vector<HWND> windows;
    EnumChildWindows(
        parent,
        [](HWND child, LPARAM list) {
            // The list's address travels through the LPARAM, because only a lambda with no
            // captures converts to the callback pointer the call takes.
            if (IsWindowVisible(child)) reinterpret_cast<std::vector<HWND>*>(list)->push_back(child);
            // Returning TRUE keeps the enumeration going to the last child.
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&windows));
    return windows;
}

// The role each kind of window must report; containers (an edit box's
// frame, a viewer's frame) are left out: their inner windows speak.
long ExpectedRole(const std::wstring& className, const std::wstring& text) {
    // Keyed by window class; a class that is not here gets role 0, which ProbePage takes as "no
    // expectation" and skips.
    static const std::map<std::wstring, long> roles = {
        {L"TKWZButton", ROLE_SYSTEM_PUSHBUTTON},      {L"TKWZCheckBox", ROLE_SYSTEM_CHECKBUTTON},
        {L"TKWZRadioBox", ROLE_SYSTEM_RADIOBUTTON},    {L"TKWZLabel", ROLE_SYSTEM_STATICTEXT},
        {L"TKWZValidationLabel", ROLE_SYSTEM_STATICTEXT}, {L"TKWZLinkLabel", ROLE_SYSTEM_LINK},
        {L"TKWZProgressBar", ROLE_SYSTEM_PROGRESSBAR}, {L"TInstallerCustomPage", ROLE_SYSTEM_PROPERTYPAGE},
        {L"Edit", ROLE_SYSTEM_TEXT},
    };
    // The rich edit class is spelled differently by different systems.
    if (_wcsicmp(className.c_str(), L"RICHEDIT50W") == 0) return ROLE_SYSTEM_TEXT;
    // A formatted label counts as a link only when its text holds an anchor tag, e.g. text with
    // "<a " gives the link role and plain text gives static text.
    if (className == L"TKWZFormattedLabel")
        return text.find(L"<a ") != std::wstring::npos ? ROLE_SYSTEM_LINK : ROLE_SYSTEM_STATICTEXT;
    const auto found = roles.find(className);
    return found == roles.end() ? 0 : found->second;
}

// Builds a comma-separated list of the named bits in table order, e.g. FOCUSED together with
// FOCUSABLE gives "focused,focusable"; bits not in the table are dropped, and 0 gives an empty
// string.
std::string StateText(long state) {
    static const std::pair<long, const char*> names[] = {
        {STATE_SYSTEM_UNAVAILABLE, "unavailable"}, {STATE_SYSTEM_FOCUSED, "focused"},
        {STATE_SYSTEM_CHECKED, "checked"},         {STATE_SYSTEM_DEFAULT, "default"},
        {STATE_SYSTEM_READONLY, "read-only"},      {STATE_SYSTEM_LINKED, "linked"},
        {STATE_SYSTEM_FOCUSABLE, "focusable"}};
    std::string text;
    for (const auto& [bit, name] : names)
        if (state & bit) text += std::string(text.empty() ? "" : ",") + name;
    return text;
}

// Keeps each printed row on one line: at most 60 characters with line breaks turned into spaces,
// and "..." when the text was longer, e.g. 75 characters print as 60 and "...".
std::string Short(const std::wstring& text) {
    std::wstring flat = text.substr(0, 60);
    for (wchar_t& c : flat)
        if (c == L'\r' || c == L'\n') c = L' ';
    return kwz::WideToUtf8(flat) + (text.size() > 60 ? "..." : "");
}

// How many texts (edits, viewers) the pages showed.
int texts = 0;

// Reads and checks every control the page shows; returns the page's name.
std::wstring ProbePage(HWND wizard, HWND page) {
    const auto pageReading = ReadAccessible(page);
    EXPECT_TRUE(pageReading.has_value());
    // A page that cannot be read yields an empty name, which then fails the name checks of the
    // test body instead of being dereferenced.
    if (!pageReading) return std::wstring();
    SCOPED_TRACE(kwz::WideToUtf8(pageReading->Name));
    EXPECT_EQ(pageReading->Role, ROLE_SYSTEM_PROPERTYPAGE);
    EXPECT_FALSE(pageReading->Name.empty());
    // The wizard's description must be the page name, a colon and a space, then the page
    // description, e.g. "License Agreement: " followed by that page's description.
    EXPECT_EQ(ReadAccessible(wizard)->Description, pageReading->Name + L": " + pageReading->Description);
    std::printf("page \"%s\" (%s)\n", Short(pageReading->Name).c_str(), Short(pageReading->Description).c_str());

    // The navigation buttons are direct children of the wizard, not of the page, so they are added
    // to the page's controls; only the window's own TKWZButton children are taken.
    std::vector<HWND> windows = VisibleDescendants(page);
    for (HWND child : VisibleDescendants(wizard))
        if (GetParent(child) == wizard && ClassName(child) == L"TKWZButton") windows.push_back(child);
    // Counts the controls reporting the default state; exactly one per page is expected.
    int defaults = 0;
    for (HWND window : windows) {
        const std::wstring className = ClassName(window);
        const std::wstring text = testing_support::ControlText(window);
        const long role = ExpectedRole(className, text);
        if (role == 0) continue;
        const auto reading = ReadAccessible(window);
        SCOPED_TRACE(kwz::WideToUtf8(className + L" " + text));
        EXPECT_TRUE(reading.has_value());
        if (!reading) continue;
        // Printed before the checks, so the table also shows the controls that fail them.
        std::printf("  %-20s %-14s %-40s %-28s %s\n", kwz::WideToUtf8(className).c_str(),
                    kwz::WideToUtf8(testing_support::RoleText(reading->Role)).c_str(), Short(reading->Name).c_str(),
                    StateText(reading->State).c_str(), Short(reading->Value).c_str());
        EXPECT_EQ(reading->Role, role) << kwz::WideToUtf8(testing_support::RoleText(reading->Role));
        // The unavailable state must mirror the window's enabled flag, in both directions.
        EXPECT_EQ((reading->State & STATE_SYSTEM_UNAVAILABLE) != 0, !IsWindowEnabled(window));
        // Only controls a person acts on may report a default action; every other role must report
        // none.
        const bool clickable = role == ROLE_SYSTEM_PUSHBUTTON || role == ROLE_SYSTEM_CHECKBUTTON ||
                               role == ROLE_SYSTEM_RADIOBUTTON || role == ROLE_SYSTEM_LINK;
        EXPECT_EQ(reading->DefaultAction.empty(), !clickable);
        if (clickable || role == ROLE_SYSTEM_TEXT) EXPECT_FALSE(reading->Name.empty());
        // A three-state box in its third state is unchecked on both sides, since only BST_CHECKED
        // counts.
        if (role == ROLE_SYSTEM_CHECKBUTTON || role == ROLE_SYSTEM_RADIOBUTTON)
            EXPECT_EQ((reading->State & STATE_SYSTEM_CHECKED) != 0,
                      SendMessageW(window, BM_GETCHECK, 0, 0) == BST_CHECKED);
        if (reading->State & STATE_SYSTEM_DEFAULT) ++defaults;
        if (role == ROLE_SYSTEM_TEXT) {
            // The text is reachable and readable; the destination is named by
            // its label, a viewer after its page.
            EXPECT_NE(reading->State & STATE_SYSTEM_FOCUSABLE, 0);
            EXPECT_FALSE(reading->Value.empty());
            // "Edit" is the destination box; any other control with the text role is a viewer and
            // is counted in texts.
            if (className == L"Edit") {
                EXPECT_EQ(reading->Name, L"Destination folder");
            } else {
                EXPECT_EQ(reading->Name, pageReading->Name);
                ++texts;
            }
        }
    }
    EXPECT_EQ(defaults, 1);  // Next
    return pageReading->Name;
}

// The first visible direct child of the page class is the page on show; nullptr when none, which
// the test asserts against.
HWND VisiblePage(HWND wizard) {
    for (HWND child : VisibleDescendants(wizard))
        if (GetParent(child) == wizard && ClassName(child) == L"TInstallerCustomPage") return child;
    return nullptr;
}

// The caption keeps its "&" access-key marker, so "&Install" is compared as written.
bool OnTheLastPageBeforeTheRun(HWND wizard) {
    for (HWND child : VisibleDescendants(wizard))
        if (ClassName(child) == L"TKWZButton" && testing_support::ControlText(child) == L"&Install") return true;
    return false;
}

}  // namespace

TEST(AccessibilityE2E, EveryControlOfEveryPageTellsAScreenReaderWhatItIs) {
    // No arguments: the interactive wizard.
    testing_support::TestProcess run(e2e::SetupExe(), L"");
    const HWND wizard = testing_support::WaitForWizard(run.Pid(), 30000);
    ASSERT_NE(wizard, nullptr) << "no wizard";
    std::vector<std::wstring> pages;
    std::set<HWND> seen;
    // Twenty steps bound the walk if the Install button never shows.
    for (int step = 0; step < 20; ++step) {
        // Gives the step time to show its page before it is read.
        Sleep(300);
        const HWND page = VisiblePage(wizard);
        ASSERT_NE(page, nullptr);
        // A step that stays on the same page adds no second name, since each page window is probed
        // only once.
        if (seen.insert(page).second) pages.push_back(ProbePage(wizard, page));
        // Stops before the run, so nothing is installed.
        if (OnTheLastPageBeforeTheRun(wizard)) break;
        testing_support::StepWizard(wizard);
    }
    EXPECT_EQ(texts, 2) << "the licence and the summary";
    const std::vector<std::wstring> expected = {L"Welcome to the YAVO", L"License Agreement", L"Installation Options",
                                                L"Integration", L"Ready to Install"};
    ASSERT_EQ(pages.size(), expected.size());
    // find equal to 0 checks a prefix, so a page name may carry more text after the expected
    // words.
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(pages[i].find(expected[i]), 0u) << kwz::WideToUtf8(pages[i]);

    // Posted, not sent: the close question runs its own message loop and would block the test.
    PostMessageW(wizard, WM_CLOSE, 0, 0);
    const auto question = testing_support::WaitForMessageBox(run.Pid(), 30000);
    ASSERT_TRUE(question) << "closing the wizard asks nothing";
    EXPECT_TRUE(testing_support::PressButton(*question, IDOK));
    // The exit code of a wizard left through the close question; the destination test expects the
    // same.
    EXPECT_EQ(run.WaitExitCode(30000), 1602);
}
