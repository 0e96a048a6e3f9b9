// The edit box with its embedded buttons, the validation label and the
// shell's folder browser with the caller's captions.
#include <gtest/gtest.h>

#include <future>
#include <string>

#include "lib/ui/button.h"
#include "lib/ui/edit.h"
#include "lib/ui/folder_browser.h"
#include "lib/ui/validation_label.h"
#include "message_box_driver.h"
#include "ui_test_support.h"

using namespace kwz;
using namespace ui_test;

namespace {

// An edit box carries one embedded button 100 pixels wide, with a default Next beside it on the
// form. OnChange records the text at each change, and the button's callback counts the presses.
class EditTest : public testing::Test {
protected:
    void SetUp() override {
        edit.SetBounds(60, 70, 540, 21);
        // Kept as a pointer so the tests can reach the embedded button's window.
        browse = &edit.AddButton(L"Browse", 100, [this] { ++browses; });
        // Recording the text inside the notification lets a test check what the text was at each
        // step.
        edit.OnChange = [this] { changes.push_back(edit.EditText()); };
        next.SetBounds(511, 447, 121, 25);
        next.SetCaption(L"Next");
        next.SetDefault(true);
        next.OnClick = [this] { ++nextClicks; };
        ShowWindow(form.Handle(), SW_SHOW);
        ProcessMessages();
    }

    TTestForm form;
    TKWZEdit edit{&form};
    TKWZButton next{&form};
    TKWZButton* browse = nullptr;
    std::vector<std::wstring> changes;
    int browses = 0;
    int nextClicks = 0;
};

// MapWindowPoints from the screen (null) treats the RECT as two POINTs, turning both corners into
// coordinates of the parent's client area.
RECT WindowRectIn(HWND window, HWND parent) {
    RECT rect{};
    GetWindowRect(window, &rect);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

}  // namespace

TEST_F(EditTest, TypingChangesTheTextAndRunsOnChangeButSettingItDoesNot) {
    edit.SetFocus();
    // Focusing the edit puts the focus on its inner system edit, not on the holder.
    EXPECT_EQ(GetFocus(), edit.EditHandle());
    // Two typed letters give two OnChange calls, the last of which sees the two-character text;
    // Backspace gives a third call and leaves one character.
    for (wchar_t key : {L'C', L'D'}) PressKey(key);
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes.back(), edit.EditText());
    EXPECT_EQ(edit.EditText().size(), 2u);
    PressKey(VK_BACK);
    EXPECT_EQ(changes.size(), 3u);
    EXPECT_EQ(edit.EditText().size(), 1u);

    // SetEditText changes the text without running OnChange, so the count stays at 3.
    edit.SetEditText(L"C:\\Apps\\YAVO\\");
    EXPECT_EQ(edit.EditText(), L"C:\\Apps\\YAVO\\");
    EXPECT_EQ(changes.size(), 3u);
    // The caret ends up behind the text, where typing goes on.
    DWORD start = 0, end = 0;
    SendMessageW(edit.EditHandle(), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    // 13 is the length of the new text, so the selection is empty and sits at its end.
    EXPECT_EQ(start, 13u);
    EXPECT_EQ(end, 13u);
}

TEST_F(EditTest, TheButtonSitsInsideTheRightEndAndTabAndEnterWorkAsInADialog) {
    const RECT outer = WindowRectIn(edit.Handle(), form.Handle());
    const RECT button = WindowRectIn(browse->Handle(), form.Handle());
    const RECT text = WindowRectIn(edit.EditHandle(), form.Handle());
    // The button keeps its 100-pixel width, ends one pixel inside the edit's right edge and stays
    // within the edit's height; the text window stops before the button starts.
    EXPECT_EQ(button.right - button.left, 100);
    EXPECT_EQ(button.right, outer.right - 1);
    EXPECT_GT(button.top, outer.top - 1);
    EXPECT_LT(button.bottom, outer.bottom + 1);
    EXPECT_LE(text.right, button.left);
    EXPECT_GE(text.left, outer.left);

    edit.SetFocus();
    // Tab goes from the text to the embedded button and then on to Next, as sibling controls in a
    // dialog would.
    PressKey(VK_TAB);
    EXPECT_EQ(GetFocus(), browse->Handle());
    PressKey(VK_SPACE);
    EXPECT_EQ(browses, 1);
    PressKey(VK_TAB);
    EXPECT_EQ(GetFocus(), next.Handle());
    edit.SetFocus();
    PressKey(VK_RETURN);  // the edit leaves Enter to the form's default button
    EXPECT_EQ(nextClicks, 1);
    // Neither Enter nor the button press changed the text, so OnChange did not run in this test.
    EXPECT_TRUE(changes.empty());
}

TEST_F(EditTest, AButtonGrowsToItsCaptionWithAMarginAtEveryScale) {
    // "Durchsuchen..." is wider than the 100 pixels a short caption gets:
    // the button takes the caption's width and a margin of 10 (scaled) on
    // each side, the text what is left; a short caption keeps 100.
    auto captionWidth = [this](const std::wstring& caption) {
        // DT_CALCRECT fills rect.right with the width of the caption in the button's font and
        // draws nothing.
        TScreenDC screen;
        TSelectObject font(screen.Get(), browse->FontHandle());
        RECT rect{0, 0, 0, 0};
        DrawTextW(screen.Get(), caption.c_str(), static_cast<int>(caption.size()), &rect, DT_SINGLELINE | DT_CALCRECT);
        return static_cast<int>(rect.right);
    };
    for (unsigned dpi : {96u, 120u, 144u, 192u}) {
        SCOPED_TRACE(dpi);
        RECT suggested{0, 0, 10, 10};
        // Each pass moves the form to a new DPI before setting the captions, so the sizing runs
        // under that scale. At 144 DPI the short caption's button is 150 wide and each margin is
        // 15.
        SendMessageW(form.Handle(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
        const TKWZScaleFactor scale = TKWZScaleFactor::ForDpi(dpi);
        edit.SetButtonCaption(0, L"Browse...");
        EXPECT_EQ(WindowRectIn(browse->Handle(), form.Handle()).right -
                      WindowRectIn(browse->Handle(), form.Handle()).left,
                  scale.Apply(100));
        const std::wstring longCaption = L"Durchsuchen... (ein langer Ordnername)";
        edit.SetButtonCaption(0, longCaption);
        const RECT button = WindowRectIn(browse->Handle(), form.Handle());
        // Only a lower bound is checked. The text window must still end before the button's left
        // edge.
        EXPECT_GE(button.right - button.left, captionWidth(longCaption) + 2 * scale.Apply(10));
        EXPECT_LE(WindowRectIn(edit.EditHandle(), form.Handle()).right, button.left);
    }
}

TEST(ValidationLabelTest, ShowsItsWarningSignAndWrapsWhenNarrow) {
    TTestForm form;
    TKWZValidationLabel label(&form);
    label.SetCaption(L"The folder cannot be created: the drive Q: does not exist.");
    label.SetBounds(40, 40, 560, 20);
    ShowWindow(form.Handle(), SW_SHOW);
    ProcessMessages();
    RECT wide{};
    GetClientRect(label.Handle(), &wide);
    EXPECT_GT(wide.right, 200);  // sized to its text
    // The pixel at 4,13 lies in the warning sign at the left, which takes the skin's icon colour.
    EXPECT_EQ(PixelOf(label.Handle(), 4, 13), TKWZWindow::Skin().Color(L"ValidationLabel.Colors.Icon").Ref());

    // At 120 pixels the same text wraps, so the label grows taller than its one-line height.
    label.SetBounds(40, 40, 120, 20);
    RECT narrow{};
    GetClientRect(label.Handle(), &narrow);
    EXPECT_GT(narrow.bottom, wide.bottom);
}

TEST(FolderBrowserTest, OpensAtTheFolderWithTheCallersCaptionsAndReturnsTheChoice) {
    wchar_t temp[MAX_PATH] = {};
    ASSERT_GT(GetTempPathW(MAX_PATH, temp), 0u);
    std::wstring folder = temp;
    // GetTempPathW ends the path with a backslash; dropping it lets the result be compared with
    // the chosen folder, which has none.
    folder.pop_back();
    TTestForm form;
    ShowWindow(form.Handle(), SW_SHOW);
    // The folder dialog is modal and blocks this thread. Another thread therefore waits for it
    // (limit 10000), reads its caption and the texts of OK, Cancel and the new-folder button, then
    // presses OK.
    auto answer = std::async(std::launch::async, [] {
        auto dialog = testing_support::WaitForMessageBox(GetCurrentProcessId(), 10000);
        // If no dialog is found, an empty record is returned so that the checks below fail instead
        // of the thread waiting forever.
        if (!dialog) return testing_support::MessageBoxInfo{};
        auto seen = *dialog;
        seen.Buttons.clear();
        for (int id : {IDOK, IDCANCEL, kFolderBrowserNewFolderId}) {
            wchar_t text[64] = {};
            GetDlgItemTextW(dialog->Window, id, text, 64);
            seen.Buttons.push_back(text);
        }
        testing_support::PressButton(*dialog, IDOK);
        return seen;
    });
    const auto chosen = BrowseForFolder(
        TKWZFolderBrowserParams{form.Handle(), folder + L"\\Missing\\Deeper\\", L"Zielordner:", L"&Neuer Ordner", L"Gut",
                                L"Abbrechen"});
    const auto seen = answer.get();
    EXPECT_EQ(seen.Caption, L"Zielordner");
    EXPECT_EQ(seen.Buttons, (std::vector<std::wstring>{L"Gut", L"Abbrechen", L"&Neuer Ordner"}));
    // Opened at the nearest folder that exists.
    ASSERT_TRUE(chosen.has_value());
    // Compared ignoring case, since the path returned may differ in case from the temp path.
    EXPECT_EQ(CompareStringOrdinal(chosen->c_str(), -1, folder.c_str(), -1, TRUE), CSTR_EQUAL) << *chosen;
}
