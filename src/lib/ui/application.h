// The message loop of the library's windows: keyboard navigation between
// controls (Tab, Enter for the default button, mnemonics) goes through the
// dialog manager of the form that holds the focus.
#pragma once

#include <windows.h>

#include <exception>
#include <functional>
#include <string>

namespace kwz {

// Gives a message to the dialog manager of its form; true when it was used
// there and must not be dispatched.
bool TranslateFormMessage(MSG& message);
// Runs until WM_QUIT; returns its exit code.
int RunMessageLoop();
// Dispatches the messages waiting now and returns; a WM_QUIT seen is posted
// again for the outer loop.
void ProcessMessages();

// What happens to an exception that escapes a window procedure of the
// library: by default its message is shown in a message box with the
// application's title, and the window stays.
void SetWindowExceptionHandler(std::function<void(std::exception_ptr)> handler);
void HandleWindowException(std::exception_ptr error) noexcept;
void SetApplicationTitle(const std::wstring& title);
const std::wstring& ApplicationTitle();

}  // namespace kwz
