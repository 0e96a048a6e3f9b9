/*
 * Finds a dialog-class top-level window, reads its caption, message text and button labels, and
 * clicks one of its buttons by posting a command. WaitForMessageBox polls every 100 ms until a
 * match appears or the timeout passes. The MessageBoxInfo it returns carries the window handle
 * that PressButton later uses.
 */
#include "message_box_driver.h"

namespace testing_support {
namespace {

// Enumeration state. A Pid of 0 accepts windows of any process, and Found stays null until a match
// is seen.
struct Search {
    DWORD Pid;
    HWND Found = nullptr;
};

std::wstring WindowText(HWND hwnd) {
    int length = GetWindowTextLengthW(hwnd);
    // One extra character leaves room for the terminator. Resizing to the count actually copied
    // trims the buffer, which matters when the text shrinks between the two calls.
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    int got = GetWindowTextW(hwnd, text.data(), length + 1);
    text.resize(static_cast<size_t>(got > 0 ? got : 0));
    return text;
}

std::wstring ClassName(HWND hwnd) {
    wchar_t name[256] = {};
    GetClassNameW(hwnd, name, 256);
    return name;
}

// Stops at the first visible window of the dialog class "#32770", so when several boxes are open,
// enumeration order decides which one is returned.
BOOL CALLBACK FindBox(HWND hwnd, LPARAM param) {
    auto* search = reinterpret_cast<Search*>(param);
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    if (search->Pid != 0 && pid != search->Pid) return TRUE;
    if (!IsWindowVisible(hwnd)) return TRUE;
    if (ClassName(hwnd) != L"#32770") return TRUE;
    search->Found = hwnd;
    return FALSE;
}

BOOL CALLBACK CollectChildren(HWND child, LPARAM param) {
    auto* info = reinterpret_cast<MessageBoxInfo*>(param);
    std::wstring cls = ClassName(child);
    // Joins the non-empty static texts with newlines and records button labels in enumeration
    // order.
    if (_wcsicmp(cls.c_str(), L"Static") == 0) {
        std::wstring text = WindowText(child);
        if (!text.empty()) {
            if (!info->Text.empty()) info->Text += L"\n";
            info->Text += text;
        }
    } else if (_wcsicmp(cls.c_str(), L"Button") == 0) {
        info->Buttons.push_back(WindowText(child));
    }
    return TRUE;
}

}  // namespace

std::optional<MessageBoxInfo> WaitForMessageBox(DWORD pid, DWORD timeoutMs) {
    DWORD start = GetTickCount();
    for (;;) {
        Search search{pid};
        EnumWindows(FindBox, reinterpret_cast<LPARAM>(&search));
        if (search.Found) {
            MessageBoxInfo info;
            info.Window = search.Found;
            info.Caption = WindowText(search.Found);
            // The message text control of a system message box has id 0xFFFF.
            HWND textControl = GetDlgItem(search.Found, 0xFFFF);
            // A system message box keeps its text in control 0xFFFF, so only its buttons need
            // collecting. Other dialogs are read from all their static controls.
            if (textControl) {
                info.Text = WindowText(textControl);
                EnumChildWindows(search.Found, [](HWND child, LPARAM param) -> BOOL {
                    wchar_t name[64] = {};
                    GetClassNameW(child, name, 64);
                    if (_wcsicmp(name, L"Button") == 0)
                        reinterpret_cast<MessageBoxInfo*>(param)->Buttons.push_back(WindowText(child));
                    return TRUE;
                }, reinterpret_cast<LPARAM>(&info));
            } else {
                EnumChildWindows(search.Found, CollectChildren, reinterpret_cast<LPARAM>(&info));
            }
            return info;
        }
        // Unsigned subtraction keeps the elapsed time correct even across a tick-count wraparound.
        // A timeout of 0 still searches once.
        if (GetTickCount() - start > timeoutMs) return std::nullopt;
        Sleep(100);
    }
}

bool PressButton(const MessageBoxInfo& box, int commandId) {
    HWND button = GetDlgItem(box.Window, commandId);
    if (!button) return false;
    // Posts the same notification a click sends and returns without waiting. True only means the
    // button exists.
    PostMessageW(box.Window, WM_COMMAND, MAKEWPARAM(commandId, BN_CLICKED), reinterpret_cast<LPARAM>(button));
    return true;
}

}  // namespace testing_support
