#include "lib/ui/title_bar.h"

#include "lib/win/system_info.h"

namespace kwz {

namespace {

using SetAttributeFn = HRESULT(WINAPI*)(HWND, DWORD, LPCVOID, DWORD);

// dwmapi is loaded from System32 when first needed, so it never appears in
// the import table and no copy beside the program is used.
SetAttributeFn LoadSetAttribute() {
    HMODULE module = LoadLibraryExW(L"dwmapi.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (module == nullptr) return nullptr;
    return reinterpret_cast<SetAttributeFn>(reinterpret_cast<void*>(GetProcAddress(module, "DwmSetWindowAttribute")));
}

}  // namespace

void SetDarkTitleBar(HWND window, bool dark) {
    const TWindowsVersion version = GetWindowsVersion();
    if (version.Major < 10 || version.Build < 17763) return;
    static const SetAttributeFn setAttribute = LoadSetAttribute();
    if (setAttribute == nullptr) return;
    const BOOL value = dark ? TRUE : FALSE;
    // The attribute's number changed with Windows 10 20H1.
    const DWORD attribute = version.Build >= 18985 ? 20 : 19;
    setAttribute(window, attribute, &value, sizeof(value));
}

}  // namespace kwz
