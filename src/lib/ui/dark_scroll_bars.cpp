#include "lib/ui/dark_scroll_bars.h"

namespace kwz {

namespace {

using SetWindowThemeFn = HRESULT(WINAPI*)(HWND, LPCWSTR, LPCWSTR);

// uxtheme is loaded from System32 when first needed, so it never appears in
// the import table and no copy beside the program is used.
SetWindowThemeFn LoadSetWindowTheme() {
    HMODULE module = LoadLibraryExW(L"uxtheme.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (module == nullptr) return nullptr;
    return reinterpret_cast<SetWindowThemeFn>(reinterpret_cast<void*>(GetProcAddress(module, "SetWindowTheme")));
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
