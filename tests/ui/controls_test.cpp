/*
 * Checks the page controls of a wizard against real window messages. The fixture puts a label, a
 * check box, two radio boxes, a memo and a link on a page container, adds Back and a default Next
 * on the form, wires counters and a list of opened URLs to the events, and shows the form. Each
 * test then sends keys or mouse messages and reads the state back through the controls and through
 * the Win32 window API. The tests cover toggling, radio groups, Escape and close requests, the Tab
 * order, mnemonics, links, window text, progress clamping and fill, memo lines and scaled images.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "lib/ui/button.h"
#include "lib/ui/check_box.h"
#include "lib/ui/image_view.h"
#include "lib/ui/label.h"
#include "lib/ui/link_label.h"
#include "lib/ui/memo.h"
#include "lib/ui/progress_bar.h"
#include "lib/ui/radio_box.h"
#include "lib/ui/rich_viewer.h"
#include "ui_test_support.h"

using namespace kwz;
using namespace ui_test;

namespace {

// A wizard-like form: a page (a container) with the controls of the pages,
// then the form's own Back and Next buttons.
class ControlsTest : public testing::Test {
protected:
    void SetUp() override {
        page.SetBounds(0, 0, 640, 430);
        label.SetBounds(40, 30, 200, 20);
        label.SetCaption(L"&Path");
        check.SetBounds(60, 70, 200, 17);
        check.SetCaption(L"&Accept");
        check.OnClick = [this] { ++checkClicks; };
        radio1.SetBounds(60, 100, 200, 16);
        radio1.SetCaption(L"Portable");
        radio2.SetBounds(60, 120, 200, 16);
        radio2.SetCaption(L"Normal");
        memo.SetBounds(60, 150, 300, 80);
        link.SetBounds(60, 240, 200, 20);
        link.SetCaption(L"Home page");
        link.SetUrl(L"https://example.org/");
        // Collecting each URL that OnOpen receives lets a test count how many ways of opening
        // actually reached the link.
        link.OnOpen = [this](const std::wstring& url) { opened.push_back(url); };
        back.SetBounds(384, 447, 121, 25);
        back.SetCaption(L"Back");
        next.SetBounds(511, 447, 121, 25);
        next.SetCaption(L"Next");
        next.SetDefault(true);
        next.OnClick = [this] { ++nextClicks; };
        ShowWindow(form.Handle(), SW_SHOW);
        ProcessMessages();
    }

    TTestForm form;
    TKWZCustomControl page{&form, TKWZControlParams{L"TKWZCustomControl", true, false, true}};
    // Page controls are created in this order, and the Tab test expects them to be visited in this
    // order before the form's buttons, with the label passed over.
    TKWZLabel label{&page};
    TKWZCheckBox check{&page};
    TKWZRadioBox radio1{&page};
    TKWZRadioBox radio2{&page};
    TKWZMemo memo{&page};
    TKWZLinkLabel link{&page};
    TKWZButton back{&form};
    TKWZButton next{&form};
    int checkClicks = 0;
    int nextClicks = 0;
    std::vector<std::wstring> opened;
};

}  // namespace

TEST_F(ControlsTest, SpaceAndClicksToggleCheckBoxesAndSelectOneRadioBox) {
    check.SetFocus();
    PressKey(VK_SPACE);
    EXPECT_TRUE(check.Checked());
    EXPECT_EQ(checkClicks, 1);
    // The control's Checked and its window's BM_GETCHECK answer must agree, so code that reads the
    // window sees the same state.
    EXPECT_EQ(SendMessageW(check.Handle(), BM_GETCHECK, 0, 0), BST_CHECKED);
    SendMessageW(check.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
    SendMessageW(check.Handle(), WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
    EXPECT_FALSE(check.Checked());
    EXPECT_EQ(checkClicks, 2);
    // Setting the state from code changes Checked without running OnClick.
    check.SetChecked(true);  // no click
    EXPECT_EQ(checkClicks, 2);
    // While disabled, a BM_CLICK leaves both the check and the counter as they were.
    check.SetEnabled(false);
    SendMessageW(check.Handle(), BM_CLICK, 0, 0);
    EXPECT_TRUE(check.Checked());
    EXPECT_EQ(checkClicks, 2);

    radio1.SetFocus();
    PressKey(VK_SPACE);
    EXPECT_TRUE(radio1.Checked());
    // Checking radio2 clears radio1 because the two share a parent page.
    SendMessageW(radio2.Handle(), BM_CLICK, 0, 0);
    EXPECT_TRUE(radio2.Checked());
    EXPECT_FALSE(radio1.Checked());
    // BM_CLICK left the focus on radio1, so this Space checks radio1 again and clears radio2.
    PressKey(VK_SPACE);  // a checked radio box stays checked
    EXPECT_TRUE(radio1.Checked());
    EXPECT_FALSE(radio2.Checked());
}

TEST_F(ControlsTest, ArrowKeysMoveWithinTheRadioGroupAndChoose) {
    // A third radio box on the same page joins the group of radio1 and radio2.
    TKWZRadioBox radio3{&page};
    radio3.SetBounds(60, 140, 200, 16);
    int clicks = 0;
    for (TKWZRadioBox* radio : {&radio1, &radio2, &radio3}) radio->OnClick = [&clicks] { ++clicks; };
    radio1.SetFocus();
    const struct {
        WPARAM key;
        TKWZRadioBox* chosen;
    } steps[] = {{VK_DOWN, &radio2}, {VK_RIGHT, &radio3}, {VK_DOWN, &radio1}, {VK_UP, &radio3}, {VK_LEFT, &radio2}};
    for (const auto& step : steps) {
        PressKey(step.key);
        EXPECT_EQ(GetFocus(), step.chosen->Handle());
        for (TKWZRadioBox* radio : {&radio1, &radio2, &radio3}) EXPECT_EQ(radio->Checked(), radio == step.chosen);
    }
    // Five moves give five clicks: choosing by arrow runs OnClick once per move.
    EXPECT_EQ(clicks, 5);
    // A radio box that cannot be chosen is passed over; alone, a radio box keeps the focus.
    radio3.SetEnabled(false);
    // The focus is on radio2. Down skips the disabled radio3 and wraps to radio1; with radio2
    // hidden as well, radio1 is the only box left to choose, so Down leaves the focus there.
    PressKey(VK_DOWN);
    EXPECT_EQ(GetFocus(), radio1.Handle());
    radio2.SetVisible(false);
    PressKey(VK_DOWN);
    EXPECT_EQ(GetFocus(), radio1.Handle());
    EXPECT_TRUE(radio1.Checked());
    // The check box is a sibling but not a radio box, so the arrows never touched it.
    EXPECT_FALSE(check.Checked());
}

namespace {

// A form that counts the close requests it is asked about and refuses them.
class TCloseCountingForm : public TTestForm {
public:
    int Asked = 0;

protected:
    // Counting each request and refusing it keeps the form open, so Escape can be pressed again.
    bool CloseQuery() override {
        ++Asked;
        return false;
    }
};

}  // namespace

// Escape on a focused check box asks the form once through CloseQuery, and the refusal keeps the
// window. While closing is turned off, Escape does not ask at all; turning it back on brings the
// question back.
TEST(FormKeys, EscapeAsksToCloseWhereAltF4WouldAndNotWhileClosingIsOff) {
    TCloseCountingForm form;
    TKWZCheckBox check{&form};
    check.SetBounds(10, 10, 100, 17);
    ShowWindow(form.Handle(), SW_SHOW);
    check.SetFocus();
    PressKey(VK_ESCAPE);
    EXPECT_EQ(form.Asked, 1);
    EXPECT_TRUE(IsWindow(form.Handle()));
    form.SetCloseEnabled(false);
    PressKey(VK_ESCAPE);
    EXPECT_EQ(form.Asked, 1);
    form.SetCloseEnabled(true);
    PressKey(VK_ESCAPE);
    EXPECT_EQ(form.Asked, 2);
}

// Inside a text (a memo, a rich viewer) Escape asks the same question, and
// the text stays: a multi-line edit answers Escape by closing its parent
// window, which here is the control that holds it.
TEST(FormKeys, EscapeInsideATextAsksToCloseAndTheTextStays) {
    TCloseCountingForm form;
    TKWZMemo memo{&form};
    TKWZRichViewer viewer{&form};
    memo.SetBounds(10, 10, 200, 80);
    viewer.SetBounds(10, 100, 200, 80);
    ShowWindow(form.Handle(), SW_SHOW);
    int asked = 0;
    for (HWND control : {memo.Handle(), viewer.Handle()}) {
        // The first child of each holder is the system text window inside it, which is where the
        // focus has to sit for this case.
        HWND text = GetWindow(control, GW_CHILD);
        ASSERT_NE(text, nullptr);
        SetFocus(text);
        PressKey(VK_ESCAPE);
        EXPECT_EQ(form.Asked, ++asked);
        EXPECT_TRUE(IsWindow(control));
        EXPECT_TRUE(IsWindow(text));
    }
}

// Seven Tabs from the check box should visit every stop once and come back to it. The memo is
// reached through its inner edit handle, not through the holder.
TEST_F(ControlsTest, TabVisitsThePagesControlsThenTheButtonsAndEnterPressesTheDefault) {
    check.SetFocus();
    std::vector<HWND> visited;
    for (int i = 0; i < 7; ++i) {
        PressKey(VK_TAB);
        visited.push_back(GetFocus());
    }
    const std::vector<HWND> expected = {radio1.Handle(), radio2.Handle(), memo.EditHandle(), link.Handle(),
                                        back.Handle(),   next.Handle(),   check.Handle()};
    EXPECT_EQ(visited, expected);

    // Enter where no control takes it presses the default button; in the
    // memo too, and Tab leaves the memo.
    check.SetFocus();
    // Enter on a check box presses Next and does not toggle the check box.
    PressKey(VK_RETURN);
    EXPECT_EQ(nextClicks, 1);
    EXPECT_FALSE(check.Checked());
    SetFocus(memo.EditHandle());
    // Enter in the read-only memo also goes to Next instead of adding a line.
    PressKey(VK_RETURN);
    EXPECT_EQ(nextClicks, 2);
    PressKey(VK_TAB);
    EXPECT_EQ(GetFocus(), link.Handle());
}

TEST_F(ControlsTest, MnemonicsClickCheckBoxesAndMoveFromLabelsToTheNextControl) {
    next.SetFocus();
    // A matches "&Accept", so the check box is clicked even while Next has the focus, just as a
    // mouse click would.
    PressKey('A', true);
    EXPECT_TRUE(check.Checked());
    EXPECT_EQ(checkClicks, 1);
    next.SetFocus();
    // P matches the label "&Path". The label passes the focus to the control created after it, the
    // check box, without clicking it.
    PressKey('P', true);
    EXPECT_EQ(GetFocus(), check.Handle());
    EXPECT_TRUE(check.Checked());  // focused, not clicked
}

TEST_F(ControlsTest, LinksOpenTheirUrlOnClickEnterAndSpace) {
    // A release that did not start on the link (a drag from elsewhere) opens
    // nothing, as on a button.
    SendMessageW(link.Handle(), WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
    EXPECT_TRUE(opened.empty());
    // After the lone release, this press-and-release pair, Enter and Space give the three opened
    // URLs.
    SendMessageW(link.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
    SendMessageW(link.Handle(), WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
    link.SetFocus();
    PressKey(VK_RETURN);
    PressKey(VK_SPACE);
    EXPECT_EQ(opened, std::vector<std::wstring>(3, L"https://example.org/"));
    // Enter on the focused link opens it and is not passed on to the default button.
    EXPECT_EQ(nextClicks, 0);
}

TEST_F(ControlsTest, EachControlsCaptionIsItsWindowTextForScreenReaders) {
    // A progress bar's window text is its position as a percentage, so SetPosition(42) reads back
    // as "42%".
    TKWZProgressBar bar(&page);
    bar.SetPosition(42);
    struct Case {
        HWND Window;
        const wchar_t* Text;
    };
    const Case cases[] = {{label.Handle(), L"&Path"},  {check.Handle(), L"&Accept"},  {radio1.Handle(), L"Portable"},
                          {link.Handle(), L"Home page"}, {next.Handle(), L"Next"}, {bar.Handle(), L"42%"}};
    for (const Case& c : cases) {
        wchar_t text[64] = {};
        GetWindowTextW(c.Window, text, 64);
        EXPECT_STREQ(text, c.Text);
    }
}

TEST_F(ControlsTest, ProgressBarClampsAndFillsItsShare) {
    TKWZProgressBar bar(&page);
    bar.SetBounds(30, 40, 100, 18);
    // Positions outside 0 to 100 are clamped: -5 reads back as 0 and 150 as 100.
    for (auto [set, expected] : std::vector<std::pair<int, int>>{{-5, 0}, {50, 50}, {150, 100}}) {
        bar.SetPosition(set);
        EXPECT_EQ(bar.Position(), expected);
    }
    bar.SetPosition(50);
    // At 50 percent of a 100-pixel bar the fill covers the left half, so x 10 has the skin's fill
    // colour and x 80 does not; y 9 is the middle of the 18-pixel height.
    const COLORREF fill = TKWZStyleManager::Instance().Skin().Color(L"ProgressBar.Colors.Fill").Ref();
    EXPECT_EQ(PixelOf(bar.Handle(), 10, 9), fill);
    EXPECT_NE(PixelOf(bar.Handle(), 80, 9), fill);
}

TEST_F(ControlsTest, MemoHoldsLinesAndIsReadOnly) {
    const std::vector<std::wstring> lines = {L"first error", L"", L"third"};
    // The empty second line must survive the round trip, so lines are neither dropped nor merged.
    memo.SetLines(lines);
    EXPECT_EQ(memo.Lines(), lines);
    EXPECT_TRUE(GetWindowLongPtrW(memo.EditHandle(), GWL_STYLE) & ES_READONLY);
    // An empty list gives an empty memo, not one empty line.
    memo.SetLines({});
    EXPECT_TRUE(memo.Lines().empty());
}

TEST_F(ControlsTest, ImagesDrawAtTheirScaledNaturalSizeWithTransparency) {
    // 2 x 2 pixels, premultiplied BGRA: opaque red, transparent, transparent, opaque blue.
    std::vector<uint8_t> pixels = {0, 0, 255, 255, 0, 0, 0, 0, 0, 0, 0, 0, 255, 0, 0, 255};
    TKWZImageView image(&page);
    image.SetBounds(400, 30, 10, 10);
    // With auto size on, the view takes the image's own size at the current scale instead of the
    // 10 by 10 bounds.
    image.SetAutoSize(true);
    image.SetImage(std::make_unique<TKWZImage>(2, 2, pixels));
    RECT rect;
    GetClientRect(image.Handle(), &rect);
    EXPECT_EQ(rect.right, 2);
    EXPECT_EQ(PixelOf(image.Handle(), 0, 0), RGB(255, 0, 0));
    EXPECT_EQ(PixelOf(image.Handle(), 1, 0), RGB(255, 255, 255));  // the page's background shows through

    RECT suggested{0, 0, 10, 10};
    // At 192 DPI the scale is 2, so the 2 by 2 image grows to 4 by 4, and the blue bottom-right
    // pixel covers x 2 to 3 and y 2 to 3.
    SendMessageW(form.Handle(), WM_DPICHANGED, MAKEWPARAM(192, 192), reinterpret_cast<LPARAM>(&suggested));
    GetClientRect(image.Handle(), &rect);
    EXPECT_EQ(rect.right, 4);
    EXPECT_EQ(PixelOf(image.Handle(), 3, 3), RGB(0, 0, 255));
}
