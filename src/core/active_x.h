// Unregistering in-process COM servers.
#pragma once

#include <functional>
#include <string>

class TInstallerActiveX {
public:
    TInstallerActiveX() = delete;

    // Why the library must not be loaded into this process, which runs with
    // administrator rights: it lies outside folder (the installation folder,
    // with a trailing backslash), a link stands on the way from folder down
    // to it, or users without administrator rights can change it, its folder
    // or a folder above that up to folder itself (they could have put it
    // there). Empty when none of that holds.
    static std::wstring LoadProblem(const std::wstring& fileName, const std::wstring& folder);

    // Whether users without administrator rights can change the file or
    // folder. Tests replace it: Wine shows everything as changeable by all.
    static std::function<bool(const std::wstring& path)> WritableByUsers;

    // Loads the library, calls its "DllUnregisterServer" when it exports one
    // (the result is ignored) and unloads it. While it loads, the current
    // folder is the library's folder and critical-error boxes are suppressed;
    // both are restored afterwards. A library that does not load is skipped.
    static void Unregister(const std::wstring& fileName);
};
