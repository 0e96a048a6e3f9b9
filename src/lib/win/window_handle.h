// An owned window: destroyed with its owner.
#pragma once

#include <windows.h>

#include <utility>

namespace kwz {

// Owns one window alone. The window is destroyed when its owner is destroyed, reset or
// move-assigned another, and a move hands the handle over, leaving the source empty so it destroys
// nothing. Copying is deleted so that no window is destroyed twice.
class TWindowHandle {
public:
    TWindowHandle() = default;
    explicit TWindowHandle(HWND window) : window_(window) {}
    ~TWindowHandle() { Reset(); }
    TWindowHandle(TWindowHandle&& other) noexcept : window_(std::exchange(other.window_, nullptr)) {}
    TWindowHandle& operator=(TWindowHandle&& other) noexcept {
        if (this != &other) {
            Reset();
            window_ = std::exchange(other.window_, nullptr);
        }
        return *this;
    }
    TWindowHandle(const TWindowHandle&) = delete;
    TWindowHandle& operator=(const TWindowHandle&) = delete;

    HWND Get() const { return window_; }
    explicit operator bool() const { return window_ != nullptr; }
    void Reset() {
        if (window_) DestroyWindow(std::exchange(window_, nullptr));
    }

private:
    HWND window_ = nullptr;
};

}  // namespace kwz
