/*
 * Drives another process's wizard from outside, as a user would. WaitForWizard polls the top-level
 * windows for a visible, enabled TKWZForm of the given process, first closing a "Select Language"
 * form by pressing its default button. StepWizard then moves one page per call: it reads the
 * default button through DM_GETDEFID, ticks a box when that button is disabled, unticks the boxes
 * on the Finish page and returns any memo text before pressing. Questions to the other process go
 * through SendMessageTimeoutW with a 5-second limit, so a hung program gives empty answers instead
 * of blocking the test. Presses are posted, so each one takes effect after StepWizard has
 * returned.
 */
#include "wizard_driver.h"

#include <vector>

namespace testing_support {
namespace {

// The buffer holds at most 4095 characters; a longer caption comes back cut.
std::wstring WindowText(HWND window) {
    wchar_t text[4096] = L"";
    GetWindowTextW(window, text, 4096);
    return text;
}


// Handed to the EnumWindows callback through its LPARAM; Found stays null until a matching window
// stops the enumeration.
struct Search {
    DWORD Pid;
    HWND Found = nullptr;
};

// Visible descendants of a class, in Z order.
std::vector<HWND> Visible(HWND parent, const std::wstring& className) {
    // The lambda below captures nothing, so it converts to the plain callback pointer; the wanted
    // class and the results therefore travel through this struct.
    struct Collect {
        const std::wstring* Name;
        std::vector<HWND> Found;
    } collect{&className, {}};
    // EnumChildWindows also visits grandchildren, so a control nested in a memo or page is found;
    // returning TRUE keeps going to collect all matches.
    EnumChildWindows(
        parent,
        [](HWND child, LPARAM param) -> BOOL {
            auto* c = reinterpret_cast<Collect*>(param);
            if (IsWindowVisible(child) && ClassName(child) == *c->Name) c->Found.push_back(child);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&collect));
    return collect.Found;
}

// DM_GETDEFID answers with DC_HASDEFID (0x534B) in the high word and the control ID in the low
// word, e.g. 0x534B0001 names control 1; a hung dialog or no default gives null.
HWND DefaultButton(HWND wizard) {
    DWORD_PTR answer = 0;
    if (!SendMessageTimeoutW(wizard, DM_GETDEFID, 0, 0, SMTO_ABORTIFHUNG, 5000, &answer)) return nullptr;
    if (HIWORD(answer) != DC_HASDEFID) return nullptr;
    return GetDlgItem(wizard, LOWORD(answer));
}

// The text of a control of another process, asked of the control itself
// (GetWindowText there returns only the text the window was created with).

void Press(HWND control) { PostMessageW(control, BM_CLICK, 0, 0); }

}  // namespace

HWND WaitForWizard(DWORD pid, DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    for (;;) {
        // Rebuilt on each pass, so a window discarded on an earlier pass does not linger.
        Search search{pid};
        EnumWindows(
            [](HWND window, LPARAM param) -> BOOL {
                auto* s = reinterpret_cast<Search*>(param);
                DWORD owner = 0;
                GetWindowThreadProcessId(window, &owner);
                // A pid of 0 skips the owner check; a disabled window, as under an open box, is
                // passed over.
                if ((s->Pid != 0 && owner != s->Pid) || !IsWindowVisible(window) || !IsWindowEnabled(window)) return TRUE;
                if (ClassName(window) != L"TKWZForm") return TRUE;
                s->Found = window;
                // FALSE stops at the first match, the topmost in Z order.
                return FALSE;
            },
            reinterpret_cast<LPARAM>(&search));
        // The language dialog comes first: its default choice is taken.
        if (search.Found != nullptr && WindowText(search.Found) == L"Select Language") {
            if (HWND ok = DefaultButton(search.Found)) Press(ok);
            // Waits up to 50 × 100 ms = 5 s for the language form to close; the next pass then
            // looks for the wizard itself, on the same timeout clock.
            for (int i = 0; i < 50 && IsWindowVisible(search.Found); ++i) Sleep(100);
            search.Found = nullptr;
        }
        // The unsigned subtraction stays correct when GetTickCount wraps around.
        if (search.Found != nullptr || GetTickCount() - start >= timeoutMs) return search.Found;
        Sleep(100);
    }
}

std::wstring ClassName(HWND window) {
    wchar_t name[64] = L"";
    GetClassNameW(window, name, 64);
    return name;
}

std::wstring ControlText(HWND control) {
    DWORD_PTR length = 0;
    // The length excludes the terminator; the extra slot holds the one WM_GETTEXT writes.
    if (!SendMessageTimeoutW(control, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 5000, &length)) return L"";
    std::wstring text(length + 1, L'\0');
    DWORD_PTR got = 0;
    if (!SendMessageTimeoutW(control, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()), SMTO_ABORTIFHUNG,
                             5000, &got))
        return L"";
    // got counts the characters copied, without the terminator, so this trims the spare slot.
    text.resize(got);
    return text;
}

std::optional<MessageBoxInfo> StepWizard(HWND wizard) {
    HWND next = DefaultButton(wizard);
    if (next == nullptr) return std::nullopt;
    // A disabled default button means the page waits for input; only the first enabled unchecked
    // box is pressed, and the caller's next call sees whether Next became available.
    if (!IsWindowEnabled(next)) {
        for (HWND box : Visible(wizard, L"TKWZCheckBox")) {
            if (SendMessageW(box, BM_GETCHECK, 0, 0) != BST_UNCHECKED || !IsWindowEnabled(box)) continue;
            Press(box);
            return std::nullopt;
        }
        return std::nullopt;
    }
    // Finish starts the programs ticked on the finish page; a test starts
    // none, as a program left running would outlive it.
    if (WindowText(next) == L"&Finish") {
        // BM_CLICK toggles each ticked, enabled box off, so nothing is launched after Finish.
        for (HWND box : Visible(wizard, L"TKWZCheckBox")) {
            if (SendMessageW(box, BM_GETCHECK, 0, 0) == BST_CHECKED && IsWindowEnabled(box)) Press(box);
        }
    }
    std::optional<MessageBoxInfo> errors;
    // The text sits in the memo's Edit child; with several, the last one read is returned.
    for (HWND memo : Visible(wizard, L"TKWZMemo")) {
        for (HWND edit : Visible(memo, L"Edit")) {
            MessageBoxInfo info;
            info.Window = wizard;
            info.Caption = WindowText(wizard);
            info.Text = ControlText(edit);
            info.Buttons.push_back(WindowText(next));
            errors = info;
        }
    }
    // Posted, not sent: the wizard acts on it after this function returns.
    Press(next);
    return errors;
}

}  // namespace testing_support
