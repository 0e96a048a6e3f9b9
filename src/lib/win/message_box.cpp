#include "lib/win/message_box.h"

#include <atomic>

namespace kwz {

namespace {

// Atomic: the presenter is chosen on the main thread while a worker may be
// about to hand it a question.
std::atomic<TMessageBoxPresenter>& Presenter() {
    static std::atomic<TMessageBoxPresenter> presenter{nullptr};
    return presenter;
}

}  // namespace

int ShowMessageBox(HWND owner, const std::wstring& text, const std::wstring& caption, UINT flags) {
    if (TMessageBoxPresenter presenter = Presenter().load()) return presenter(owner, text, caption, flags);
    return MessageBoxW(owner, text.c_str(), caption.c_str(), flags | MB_SETFOREGROUND);
}

void SetMessageBoxPresenter(TMessageBoxPresenter presenter) { Presenter().store(presenter); }

}  // namespace kwz
