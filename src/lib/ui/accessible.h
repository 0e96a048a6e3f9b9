// What the library's windows tell screen readers. Each window answers
// WM_GETOBJECT for its client area with an accessible object of its own,
// which asks the window for its role, name, state, value and default action
// on every query (so the answers are always current) and leaves the tree
// (parent, children, location, hit tests) to the system's standard object.
// The system's own proxies cannot know what an owner-drawn control is, and
// annotating them is not available everywhere; an object of the window's own
// reaches every client, in this process or another.
#pragma once

#include <windows.h>

#include <oleacc.h>

#include <string>

namespace kwz {

// What a window tells screen readers about its client area.
struct TKWZAccessibleInfo {
    long Role = ROLE_SYSTEM_CLIENT;
    std::wstring Name;
    std::wstring Description;
    std::wstring Value;
    // What activating the control does ("Press", "Check"); empty when it
    // does nothing. Carried out by posting BM_CLICK to the window.
    std::wstring DefaultAction;
    std::wstring KeyboardShortcut;
    // State bits beyond those the window itself shows (visible, enabled,
    // focusable, focused), which are added on every query.
    long State = 0;
};

// The text as shown without its mnemonic marks: "&Next >" reads "Next >",
// "&&" reads "&".
std::wstring StripMnemonic(const std::wstring& text);
// The key of the text's mnemonic as screen readers name it ("Alt+N"); empty
// when the text has none.
std::wstring MnemonicShortcut(const std::wstring& text);

// Whether WM_GETOBJECT's object id asks for the client area.
bool AsksForClientObject(LPARAM objectId);
// The answer to WM_GETOBJECT for the client area of window: an accessible
// object that describes it through the library window of the handle, or for
// a system window inside a library window, through that parent. 0 when no
// object can be made (the caller then leaves the message to the system).
LRESULT AnswerClientObject(HWND window, WPARAM flags);

// Lets a system window inside a library window (a combo box) answer
// WM_GETOBJECT through its parent's InnerAccessibleInfo; the window's own
// procedure handles every other message.
void AnswerThroughParent(HWND inner);

// Tells screen readers that something of the window's client area changed
// (EVENT_OBJECT_STATECHANGE, EVENT_OBJECT_VALUECHANGE, ...).
void NotifyClientEvent(DWORD event, HWND window);

}  // namespace kwz
