// Unregistering in-process COM servers.
#pragma once

#include <string>

class TInstallerActiveX {
public:
    TInstallerActiveX() = delete;

    // Loads the library, calls its "DllUnregisterServer" when it exports one
    // (the result is ignored) and unloads it. While it loads, the current
    // folder is the library's folder and critical-error boxes are suppressed;
    // both are restored afterwards. A library that does not load is skipped.
    static void Unregister(const std::wstring& fileName);
};
