// The formatted label: its links open on a click over them and from the
// keyboard, the arrow keys move between them, and only a label with links is
// a tab stop.
#include "lib/ui/formatted_label.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/ui/check_box.h"
#include "ui_test_support.h"

using namespace kwz;
using namespace ui_test;

namespace {

TEST(FormattedLabel, LinksOpenByMouseAndKeyboardAndMakeItATabStop) {
    TTestForm form;
    TKWZCustomControl page{&form, TKWZControlParams{L"TKWZCustomControl", true, false, true}};
    page.SetBounds(0, 0, 640, 430);
    TKWZCheckBox before{&page};
    before.SetBounds(10, 10, 100, 17);
    TKWZFormattedLabel label{&page};
    label.SetBounds(10, 40, 600, 40);
    std::vector<std::wstring> opened;
    label.OnOpen = [&](const std::wstring& url) { opened.push_back(url); };
    ShowWindow(form.Handle(), SW_SHOW);
    ProcessMessages();

    label.SetCaption(L"No links here.");
    before.SetFocus();
    PressKey(VK_TAB);
    EXPECT_NE(GetFocus(), label.Handle());

    label.SetCaption(L"<a href=\"https://one.example/\">One</a> and <b>bold</b> https://two.example/ end");
    EXPECT_EQ(label.Links(), (std::vector<std::wstring>{L"https://one.example/", L"https://two.example/"}));
    before.SetFocus();
    PressKey(VK_TAB);
    ASSERT_EQ(GetFocus(), label.Handle());
    PressKey(VK_RETURN);
    PressKey(VK_RIGHT);
    PressKey(VK_SPACE);
    PressKey(VK_RIGHT);  // wraps round to the first
    PressKey(VK_RETURN);
    // A click opens the link under it; text beside the links opens nothing.
    RedrawWindow(label.Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    SendMessageW(label.Handle(), WM_LBUTTONUP, 0, MAKELPARAM(3, 5));
    SendMessageW(label.Handle(), WM_LBUTTONUP, 0, MAKELPARAM(590, 5));
    EXPECT_EQ(opened, (std::vector<std::wstring>{L"https://one.example/", L"https://two.example/",
                                                 L"https://one.example/", L"https://one.example/"}));
}

}  // namespace
