/*
 * Tests the skinned message dialog by showing it on the main thread while a second thread waits
 * for the box, reads it and answers it. ShowMessageDialog does not return until a button is
 * pressed, so the answering thread must be started through std::async before the call, and its
 * future is joined afterwards. Each test turns skinned dialogs on and turns them off again at its
 * end. The first test also changes the Cancel caption and sets it back, so later tests see the
 * default caption.
 */
#include <gtest/gtest.h>

#include <future>

#include "lib/ui/message_dialog.h"
#include "message_box_driver.h"
#include "ui_test_support.h"

using namespace kwz;

namespace {

// Reads the dialog that the main thread shows and answers it from a second
// thread, as a user (or the tests' box driver) would.
struct Answered {
    // What the driver read from the dialog: caption, text, button captions and window. It stays
    // default-constructed when no box appears within the wait.
    testing_support::MessageBoxInfo Box;
    // Control id of the main thread's focused window at the moment the box was found. It stays 0
    // when there is none.
    int FocusedId = 0;
};

// The caller must take this future before calling ShowMessageDialog and call get() after it
// returns, so that the worker thread is joined.
std::future<Answered> AnswerNextBox(int buttonId) {
    // Taken here, on the calling thread; inside the lambda GetCurrentThreadId would name the
    // worker thread instead.
    const DWORD mainThread = GetCurrentThreadId();
    return std::async(std::launch::async, [buttonId, mainThread] {
        Answered answered;
        auto box = testing_support::WaitForMessageBox(GetCurrentProcessId(), 10000);
        // No box found in time: nothing is pressed and the returned Answered is empty, so the
        // caption and text checks fail.
        if (!box) return answered;
        answered.Box = *box;
        GUITHREADINFO info{};
        info.cbSize = sizeof(info);
        // The focused window of the main thread tells which button the dialog focused first. For
        // example, MB_DEFBUTTON2 in an OK/Cancel box gives IDCANCEL.
        if (GetGUIThreadInfo(mainThread, &info) && info.hwndFocus) answered.FocusedId = GetDlgCtrlID(info.hwndFocus);
        testing_support::PressButton(*box, buttonId);
        return answered;
    });
}

}  // namespace

TEST(MessageDialogTest, TheSkinnedDialogReadsAndAnswersLikeTheSystemsBox) {
    SetSkinnedMessageDialogs(true);
    // Only Cancel gets an overriding caption, so its text can be checked. OK and the
    // Abort/Retry/Ignore buttons keep their own captions.
    SetDialogButtonCaption(IDCANCEL, L"Abbrechen");
    struct Case {
        UINT Flags;
        int Press;
        std::vector<std::wstring> Buttons;
        int Focused;
    };
    // Focused is the second button where MB_DEFBUTTON2 is set: Cancel in the first two cases and
    // Retry in the third. The OK-only box focuses its only button.
    const Case cases[] = {
        {MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2, IDOK, {L"OK", L"Abbrechen"}, IDCANCEL},
        {MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2, IDCANCEL, {L"OK", L"Abbrechen"}, IDCANCEL},
        {MB_ABORTRETRYIGNORE | MB_ICONWARNING | MB_DEFBUTTON2, IDIGNORE, {L"&Abort", L"&Retry", L"&Ignore"}, IDRETRY},
        {MB_OK | MB_ICONERROR, IDOK, {L"OK"}, IDOK},
    };
    for (const Case& c : cases) {
        auto answer = AnswerNextBox(c.Press);
        const int result = ShowMessageDialog(nullptr, L"Setup is not finished.\nQuit anyway?", L"YAVO Setup", c.Flags);
        const Answered answered = answer.get();
        EXPECT_EQ(result, c.Press);
        EXPECT_EQ(answered.Box.Caption, L"YAVO Setup");
        EXPECT_EQ(answered.Box.Text, L"Setup is not finished.\nQuit anyway?");
        EXPECT_EQ(answered.Box.Buttons, c.Buttons);
        EXPECT_EQ(answered.FocusedId, c.Focused);
    }
    // Puts back the default caption and style so tests that run later are not affected.
    SetDialogButtonCaption(IDCANCEL, L"Cancel");
    SetSkinnedMessageDialogs(false);
}

// WM_COMMAND with IDCANCEL is what the dialog manager sends for Escape. A box with Cancel must
// return IDCANCEL, and an OK-only box must map it to IDOK.
TEST(MessageDialogTest, EscapeAnswersCancelOrTheOnlyButton) {
    SetSkinnedMessageDialogs(true);
    for (auto [flags, expected] : std::vector<std::pair<UINT, int>>{{MB_OKCANCEL, IDCANCEL}, {MB_OK, IDOK}}) {
        auto escape = std::async(std::launch::async, [] {
            auto box = testing_support::WaitForMessageBox(GetCurrentProcessId(), 10000);
            // Posted rather than sent, so the worker does not block on the main thread's message
            // loop.
            if (box) PostMessageW(box->Window, WM_COMMAND, IDCANCEL, 0);
        });
        EXPECT_EQ(ShowMessageDialog(nullptr, L"Text", L"Caption", flags), expected);
        escape.get();
    }
    SetSkinnedMessageDialogs(false);
}

// Enter presses the button that has the focus, as in the system's box: the
// default (Cancel here) until the person moves to another button.
TEST(MessageDialogTest, EnterPressesTheFocusedButton) {
    SetSkinnedMessageDialogs(true);
    // moveTo 0 leaves the focus on the default button, Cancel. IDOK moves the focus to OK first.
    for (auto [moveTo, expected] : std::vector<std::pair<int, int>>{{0, IDCANCEL}, {IDOK, IDOK}}) {
        auto enter = std::async(std::launch::async, [moveTo] {
            auto box = testing_support::WaitForMessageBox(GetCurrentProcessId(), 10000);
            if (!box) return;
            // WM_NEXTDLGCTL with lParam TRUE takes wParam as the handle of the control to focus,
            // as if the person had tabbed to it.
            if (moveTo != 0)
                SendMessageW(box->Window, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(box->Window, moveTo)),
                             TRUE);
            HWND target = GetDlgItem(box->Window, moveTo != 0 ? moveTo : IDCANCEL);
            // Key down, then key up, posted to the focused button itself, so the dialog handles
            // Enter through its own message loop as it would a real key.
            PostMessageW(target, WM_KEYDOWN, VK_RETURN, 0x001C0001);
            PostMessageW(target, WM_KEYUP, VK_RETURN, 0xC01C0001);
        });
        EXPECT_EQ(ShowMessageDialog(nullptr, L"Quit?", L"Caption", MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2),
                  expected);
        enter.get();
    }
    SetSkinnedMessageDialogs(false);
}
