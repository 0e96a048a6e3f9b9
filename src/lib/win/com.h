// COM interface pointers and the COM apartment of a thread, owned by scopes.
#pragma once

#include <objbase.h>

#include "lib/unique_handle.h"

namespace kwz {

// Owns one COM interface pointer.
template <class T>
class TComPtr {
public:
    TComPtr() = default;
    ~TComPtr() {
        if (p_ != nullptr) p_->Release();
    }
    TComPtr(const TComPtr&) = delete;
    TComPtr& operator=(const TComPtr&) = delete;
    T** Out() { return &p_; }
    T* operator->() const { return p_; }
    T* Get() const { return p_; }

private:
    T* p_ = nullptr;
};

// Initialises COM on this thread for the scope when it was not yet.
class TComScope {
public:
    TComScope() : result_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
    ~TComScope() {
        if (SUCCEEDED(result_)) CoUninitialize();
    }
    TComScope(const TComScope&) = delete;
    TComScope& operator=(const TComScope&) = delete;

private:
    HRESULT result_;
};

// Owns memory that COM allocated for the caller.
template <class T>
using TCoTaskMem = TUniqueHandle<TNullHandlePolicy<T*, &CoTaskMemFree>>;

}  // namespace kwz
