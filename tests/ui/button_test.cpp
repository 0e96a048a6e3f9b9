/*
 * Drives the wizard's buttons through real window messages. The fixture builds a form holding
 * Back, a default Next and a focusable control that is not a button, then shows the form and pumps
 * its messages. Each test sends keys or mouse messages and reads the click counters that the
 * OnClick handlers bump. The tests cover Enter reaching the default or the focused button, Space,
 * the mouse and Alt mnemonics, the Tab order, the window text, and a handler that destroys its own
 * button.
 */
#include <gtest/gtest.h>

#include "lib/ui/button.h"
#include "lib/ui/label.h"
#include "ui_test_support.h"

using namespace kwz;
using namespace ui_test;

namespace {

// A form with the wizard's two buttons and a focusable control that is no
// button, as the pages have.
class ButtonTest : public testing::Test {
protected:
    void SetUp() override {
        back.SetBounds(384, 447, 121, 25);
        back.SetCaption(L"&Back");
        // Each accepted press should add one to its counter, which is how the tests tell which
        // button Enter or a mnemonic reached.
        back.OnClick = [this] { ++backClicks; };
        next.SetBounds(511, 447, 121, 25);
        next.SetCaption(L"&Next");
        next.SetDefault(true);
        next.OnClick = [this] { ++nextClicks; };
        other.SetBounds(10, 10, 100, 20);
        // Next is constructed before Back, yet Back gets the lower tab order, so the Tab test
        // shows that the order comes from these numbers and not from creation order.
        next.SetTabOrder(1);
        back.SetTabOrder(0);
        // Showing the form and pumping its queue lets the windows settle before the tests set
        // focus and send keys.
        ShowWindow(form.Handle(), SW_SHOW);
        ProcessMessages();
    }

    TTestForm form;
    // Members are built in declaration order and destroyed in reverse, so form outlives the
    // controls that hold its address.
    TKWZButton next{&form};
    TKWZButton back{&form};
    TKWZCustomControl other{&form, TKWZControlParams{L"TKWZCustomControl", true, true, false}};
    int nextClicks = 0;
    int backClicks = 0;
};

}  // namespace

// other takes no Enter itself, so Enter goes to Next as the default button; once Back has the
// focus, Enter presses Back instead and Next stays at 1.
TEST_F(ButtonTest, EnterPressesTheDefaultButtonOrTheFocusedOne) {
    other.SetFocus();
    PressKey(VK_RETURN);
    EXPECT_EQ(nextClicks, 1);
    EXPECT_EQ(backClicks, 0);

    back.SetFocus();
    PressKey(VK_RETURN);
    EXPECT_EQ(backClicks, 1);
    EXPECT_EQ(nextClicks, 1);

    // A disabled or hidden default button is not pressed.
    other.SetFocus();
    // Both presses in this block must be ignored: the first with Next disabled, the second with it
    // enabled but hidden; the form then reports no default button at all.
    next.SetEnabled(false);
    PressKey(VK_RETURN);
    next.SetEnabled(true);
    next.SetVisible(false);
    PressKey(VK_RETURN);
    EXPECT_EQ(nextClicks, 1);
    EXPECT_EQ(form.DefaultButton(), nullptr);
}

TEST_F(ButtonTest, SpaceMouseAndMnemonicsPressButtonsOnlyWhenEnabled) {
    next.SetFocus();
    PressKey(VK_SPACE);
    EXPECT_EQ(nextClicks, 1);

    // A mouse press focuses the button, but the click comes only on a release inside it; x 500
    // lies past the 121-pixel width, so that release counts nothing.
    SendMessageW(back.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    EXPECT_TRUE(back.Focused());
    SendMessageW(back.Handle(), WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    EXPECT_EQ(backClicks, 1);
    // Released outside: no click.
    SendMessageW(back.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    SendMessageW(back.Handle(), WM_LBUTTONUP, 0, MAKELPARAM(500, 5));
    EXPECT_EQ(backClicks, 1);

    other.SetFocus();
    // B matches the ampersand in "&Back", so Back is clicked even though other has the focus.
    PressKey('B', true);  // Alt+B
    EXPECT_EQ(backClicks, 2);

    // While Back is disabled, neither BM_CLICK nor the mnemonic reaches OnClick, so the count
    // stays at 2.
    back.SetEnabled(false);
    SendMessageW(back.Handle(), BM_CLICK, 0, 0);
    PressKey('B', true);
    EXPECT_EQ(backClicks, 2);
}

TEST_F(ButtonTest, TabFollowsTheTabOrderAndCaptionsAreTheAccessibleNames) {
    back.SetFocus();
    PressKey(VK_TAB);
    EXPECT_TRUE(next.Focused());
    PressKey(VK_TAB);
    EXPECT_TRUE(other.Handle() == GetFocus());
    // Tab from other now wraps past the hidden Back straight to Next.
    back.SetVisible(false);  // hidden controls are passed over
    PressKey(VK_TAB);
    EXPECT_TRUE(next.Focused());

    wchar_t text[32];
    // The window text keeps the ampersand, so the caption reaches screen readers exactly as it was
    // set.
    GetWindowTextW(next.Handle(), text, 32);
    EXPECT_STREQ(text, L"&Next");
    EXPECT_EQ(next.Caption(), L"&Next");
}

TEST_F(ButtonTest, AClickHandlerMayDestroyItsButton) {
    auto button = std::make_unique<TKWZButton>(&form);
    button->SetBounds(0, 0, 50, 20);
    // Resetting the pointer from inside OnClick destroys the button while its BM_CLICK is still
    // being handled; the test expects the send to return normally and the pointer to be null.
    button->OnClick = [&button] { button.reset(); };
    SendMessageW(button->Handle(), BM_CLICK, 0, 0);
    EXPECT_EQ(button, nullptr);
}
