// A named mutex that marks "one process of this kind runs": whoever creates
// it first holds it until the object is destroyed.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <utility>

#include "lib/win/handles.h"

namespace kwz {

class TNamedMutex {
public:
    // Creates the mutex of that name and owns it; null when it exists already
    // (held by another process, or by another object in this one). Other
    // failures raise EOSError. A "Global\" name spans all sessions.
    static std::unique_ptr<TNamedMutex> TryCreate(const std::wstring& name);

    ~TNamedMutex();
    TNamedMutex(const TNamedMutex&) = delete;
    TNamedMutex& operator=(const TNamedMutex&) = delete;

private:
    explicit TNamedMutex(TKernelHandle handle) : handle_(std::move(handle)) {}
    TKernelHandle handle_;
};

}  // namespace kwz
