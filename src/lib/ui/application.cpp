/*
 * Runs the message loops of the library's windows and decides what happens to exceptions that
 * escape window procedures. Both loops first offer each message to TranslateFormMessage and
 * dispatch it normally only when the dialog manager did not use it. The exception handler and the
 * application title live in function-local statics, so they exist on first use and are shared by
 * every caller.
 */
#include "lib/ui/application.h"

#include "lib/exceptions.h"
#include "lib/strings.h"
#include "lib/ui/form.h"
#include "lib/win/message_box.h"

namespace kwz {

namespace {

std::function<void(std::exception_ptr)>& ExceptionHandler() {
    static std::function<void(std::exception_ptr)> handler;
    return handler;
}

std::wstring& Title() {
    static std::wstring title = L"Error";
    return title;
}

}  // namespace

bool TranslateFormMessage(MSG& message) {
    if (message.hwnd == nullptr) return false;
    HWND root = GetAncestor(message.hwnd, GA_ROOT);
    // Only a root window that is a library form gets dialog navigation; other top-level windows,
    // such as system message boxes, keep ordinary dispatch.
    if (root == nullptr || dynamic_cast<TKWZForm*>(TKWZWindow::FromHandle(root)) == nullptr) return false;
    return IsDialogMessageW(root, &message) != FALSE;
}

int RunMessageLoop() {
    MSG message;
    for (;;) {
        const BOOL result = GetMessageW(&message, nullptr, 0, 0);
        // GetMessageW returns 0 for WM_QUIT, whose wParam holds the exit code given to
        // PostQuitMessage, and -1 when the call itself fails.
        if (result == 0) return static_cast<int>(message.wParam);
        if (result == -1) return -1;
        if (!TranslateFormMessage(message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
}

void ProcessMessages() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        // Returning here leaves any later messages in the queue for the outer loop.
        if (message.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(message.wParam));
            return;
        }
        if (!TranslateFormMessage(message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
}

void SetWindowExceptionHandler(std::function<void(std::exception_ptr)> handler) {
    ExceptionHandler() = std::move(handler);
}

void HandleWindowException(std::exception_ptr error) noexcept {
    try {
        // An empty std::function means no handler was set, so the library's message box is used.
        if (ExceptionHandler()) {
            ExceptionHandler()(error);
        } else {
            // The library's box: the skinned dialog once the interface has
            // switched it on.
            ShowMessageBox(nullptr, DescribeException(error), Title(), MB_OK | MB_ICONERROR);
        }
    } catch (...) {
        // Nothing may unwind into the system's message dispatch.
    }
}

void SetApplicationTitle(const std::wstring& title) { Title() = title; }
const std::wstring& ApplicationTitle() { return Title(); }

}  // namespace kwz
