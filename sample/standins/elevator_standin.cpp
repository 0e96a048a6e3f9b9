// Stand-in for the player's registration program. It records how it was
// started (standin_log.h) and registers something observable: each switch
// "/REG=xx" sets the value "xx" under HKCU\Software\YAVO\Registrations to
// the program's own path; "/REG=U" removes them all. Other switches (such as
// "/REG_UI") are only recorded.
#include <windows.h>
#include <shellapi.h>

#include <string>

#include "standin_log.h"

namespace {

const wchar_t RegistrationsKey[] = L"Software\\YAVO\\Registrations";

bool StartsWithIgnoringCase(const std::wstring& text, const wchar_t* prefix) {
    const size_t n = wcslen(prefix);
    return text.size() >= n && CompareStringOrdinal(text.c_str(), static_cast<int>(n), prefix, static_cast<int>(n),
                                                    TRUE) == CSTR_EQUAL;
}

void Register(const std::wstring& name) {
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, RegistrationsKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return;
    wchar_t self[MAX_PATH * 4] = {};
    const DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH * 4);
    RegSetValueExW(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(self), (n + 1) * sizeof(wchar_t));
    RegCloseKey(key);
}

void UnregisterAll() { RegDeleteTreeW(HKEY_CURRENT_USER, RegistrationsKey); }

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    // A message queue makes the program idle for input at once, as a real
    // registration program with a window would be.
    MSG message;
    PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);
    standin::RecordCommandLine();

    int count = 0;
    LPWSTR* args = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!args) return 1;
    for (int i = 1; i < count; ++i) {
        const std::wstring arg = args[i];
        if (!StartsWithIgnoringCase(arg, L"/REG=")) continue;
        const std::wstring value = arg.substr(5);
        if (value == L"U" || value == L"u")
            UnregisterAll();
        else if (!value.empty())
            Register(value);
    }
    LocalFree(args);
    return 0;
}
