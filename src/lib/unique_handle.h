// One owner for every kind of system handle: a move-only value that closes
// its handle when it goes away or takes another. What differs between kinds
// is a policy: the handle's type, the value that means "no handle", and the
// call that closes one. The policies of the Windows handles are in
// lib/win/handles.h.
#pragma once

#include <utility>

namespace kwz {

// A policy has the members
//   using Type = ...;                   the handle's type
//   static Type Invalid() noexcept;     the value that owns nothing
//   static void Close(Type) noexcept;   closes a handle that is not Invalid()
template <class Policy>
class TUniqueHandle {
public:
    using Type = typename Policy::Type;

    TUniqueHandle() noexcept = default;
    // Takes ownership of handle (which may be the invalid value).
    explicit TUniqueHandle(Type handle) noexcept : handle_(handle) {}
    ~TUniqueHandle() { Reset(); }
    TUniqueHandle(TUniqueHandle&& other) noexcept : handle_(other.Release()) {}
    TUniqueHandle& operator=(TUniqueHandle&& other) noexcept {
        if (this != &other) Reset(other.Release());
        return *this;
    }
    TUniqueHandle(const TUniqueHandle&) = delete;
    TUniqueHandle& operator=(const TUniqueHandle&) = delete;

    Type Get() const noexcept { return handle_; }
    explicit operator bool() const noexcept { return handle_ != Policy::Invalid(); }

    // Closes the handle held (if any) and takes handle instead.
    void Reset(Type handle = Policy::Invalid()) noexcept {
        const Type old = std::exchange(handle_, handle);
        if (old != Policy::Invalid()) Policy::Close(old);
    }
    // Gives the handle up without closing it; the owner is empty after.
    Type Release() noexcept { return std::exchange(handle_, Policy::Invalid()); }
    // Closes the handle held and returns where a function that hands out a
    // new handle through a pointer may write it.
    Type* Out() noexcept {
        Reset();
        return &handle_;
    }

private:
    Type handle_ = Policy::Invalid();
};

// A handle type whose empty value is null, closed by calling CloseFunction
// with the handle.
template <class T, auto CloseFunction>
struct TNullHandlePolicy {
    using Type = T;
    static constexpr Type Invalid() noexcept { return nullptr; }
    static void Close(Type handle) noexcept { CloseFunction(handle); }
};

// A handle type whose empty value is a constant other than null (a file
// descriptor's -1), closed by calling CloseFunction with the handle.
template <class T, T InvalidValue, auto CloseFunction>
struct TValueHandlePolicy {
    using Type = T;
    static constexpr Type Invalid() noexcept { return InvalidValue; }
    static void Close(Type handle) noexcept { CloseFunction(handle); }
};

}  // namespace kwz
