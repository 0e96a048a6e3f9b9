#include "lib/win/named_mutex.h"

#include "lib/win/os_error.h"

namespace kwz {

std::unique_ptr<TNamedMutex> TNamedMutex::TryCreate(const std::wstring& name) {
    TKernelHandle handle(CreateMutexW(nullptr, TRUE, name.c_str()));
    const DWORD error = GetLastError();
    if (!handle) {
        // A mutex of that name made by another account may not open for us:
        // it exists all the same.
        if (error == ERROR_ACCESS_DENIED) return nullptr;
        RaiseOSError(error, name);
    }
    if (error == ERROR_ALREADY_EXISTS) return nullptr;
    return std::unique_ptr<TNamedMutex>(new TNamedMutex(std::move(handle)));
}

TNamedMutex::~TNamedMutex() {
    ReleaseMutex(handle_.Get());  // fails harmlessly on another thread: closing ends the object
}

}  // namespace kwz
