#include "lib/ui/dark_scroll_bars.h"

#include <string>

namespace kwz {

namespace {

using SetWindowThemeFn = HRESULT(WINAPI*)(HWND, LPCWSTR, LPCWSTR);

// uxtheme is loaded from System32 by its full path when first needed, so it
// never appears in the import table and no copy beside the program is used.
SetWindowThemeFn LoadSetWindowTheme() {
    wchar_t system[MAX_PATH];
    const UINT length = GetSystemDirectoryW(system, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return nullptr;
    HMODULE theme = LoadLibraryW((std::wstring(system, length) + L"\\uxtheme.dll").c_str());
    if (theme == nullptr) return nullptr;
    return reinterpret_cast<SetWindowThemeFn>(reinterpret_cast<void*>(GetProcAddress(theme, "SetWindowTheme")));
}

}  // namespace

bool DarkScrollBarsOffered(const TWindowsVersion& version) {
    return version.Major > 10 || (version.Major == 10 && version.Build >= 17763);
}

bool SetDarkScrollBars(HWND window, bool dark) {
    if (window == nullptr || !DarkScrollBarsOffered(GetWindowsVersion())) return false;
    static const SetWindowThemeFn setWindowTheme = LoadSetWindowTheme();
    if (setWindowTheme == nullptr) return false;
    // No class name gives the window its default theme back.
    return SUCCEEDED(setWindowTheme(window, dark ? L"DarkMode_Explorer" : nullptr, nullptr));
}

}  // namespace kwz
