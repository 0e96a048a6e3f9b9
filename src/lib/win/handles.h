// The owners of the system's handles: each a TUniqueHandle (lib/unique_handle.h)
// with the policy of its kind.
#pragma once

#include <windows.h>

#include "lib/unique_handle.h"

namespace kwz {

// A handle whose empty value is INVALID_HANDLE_VALUE (what CreateFileW,
// FindFirstFileW and CreateToolhelp32Snapshot return on failure), closed by
// calling CloseFunction with the handle.
template <auto CloseFunction>
struct TInvalidValueHandlePolicy {
    using Type = HANDLE;
    static Type Invalid() noexcept { return INVALID_HANDLE_VALUE; }
    static void Close(Type handle) noexcept { CloseFunction(handle); }
};

namespace handle_close {

// Close calls that take more than the handle.
inline void ReleaseScreenDC(HDC dc) noexcept { ReleaseDC(nullptr, dc); }

}  // namespace handle_close

// A kernel object whose failure value is null: process, thread, event, mutex.
using TKernelHandle = TUniqueHandle<TNullHandlePolicy<HANDLE, &CloseHandle>>;
// A handle from CreateFileW or CreateToolhelp32Snapshot, whose failure value
// is INVALID_HANDLE_VALUE.
using TFileHandle = TUniqueHandle<TInvalidValueHandlePolicy<&CloseHandle>>;
// A search from FindFirstFileW.
using TFindHandle = TUniqueHandle<TInvalidValueHandlePolicy<&FindClose>>;
// An open registry key.
using TRegKeyHandle = TUniqueHandle<TNullHandlePolicy<HKEY, &RegCloseKey>>;
// A loaded library.
using TModuleHandle = TUniqueHandle<TNullHandlePolicy<HMODULE, &FreeLibrary>>;
// A window, destroyed with its owner.
using TWindowHandle = TUniqueHandle<TNullHandlePolicy<HWND, &DestroyWindow>>;
// An icon made at run time (not one loaded from resources, which the system shares).
using TIcon = TUniqueHandle<TNullHandlePolicy<HICON, &DestroyIcon>>;
// Memory the system allocated with LocalAlloc for the caller (texts of
// FormatMessageW, SIDs and security descriptors converted from text).
template <class T>
using TLocalMemory = TUniqueHandle<TNullHandlePolicy<T, &LocalFree>>;
// A GDI object: pen, brush, font, bitmap, region.
template <class T>
using TGdiObject = TUniqueHandle<TNullHandlePolicy<T, &DeleteObject>>;
// A device context made with CreateCompatibleDC.
using TDCHandle = TUniqueHandle<TNullHandlePolicy<HDC, &DeleteDC>>;
// The screen's device context from GetDC(nullptr).
using TScreenDCHandle = TUniqueHandle<TNullHandlePolicy<HDC, &handle_close::ReleaseScreenDC>>;

}  // namespace kwz
