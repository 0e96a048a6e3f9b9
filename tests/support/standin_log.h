// What the stand-in programs recorded: YAVO_STANDIN_LOG names a file for the
// scope (programs started meanwhile inherit it), and the values that the
// registration stand-in keeps under HKCU\Software\YAVO\Registrations.
#pragma once

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "lib/strings.h"
#include "test_files.h"

namespace testing_support {

class TStandinLog {
public:
    explicit TStandinLog(const std::wstring& path) : path_(path) {
        DeleteFileW(path_.c_str());
        SetEnvironmentVariableW(L"YAVO_STANDIN_LOG", path_.c_str());
    }
    ~TStandinLog() {
        SetEnvironmentVariableW(L"YAVO_STANDIN_LOG", nullptr);
        DeleteFileW(path_.c_str());
    }
    TStandinLog(const TStandinLog&) = delete;
    TStandinLog& operator=(const TStandinLog&) = delete;

    // The lines recorded so far ("<program>: <command line>"), then forgets them.
    std::vector<std::string> Take() {
        std::vector<std::string> lines;
        const std::string text = ReadAll(path_);
        DeleteFileW(path_.c_str());
        if (text == "<missing>") return lines;
        size_t start = 0;
        for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
            lines.push_back(text.substr(start, end - start));
        return lines;
    }

private:
    std::wstring path_;
};

constexpr wchar_t kRegistrationsKey[] = L"Software\\YAVO\\Registrations";

// The names of the registered values, sorted.
inline std::vector<std::string> Registrations() {
    std::vector<std::string> names;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kRegistrationsKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return names;
    wchar_t name[256];
    for (DWORD i = 0;; ++i) {
        DWORD size = 256;
        if (RegEnumValueW(key, i, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        names.push_back(kwz::WideToUtf8(name));
    }
    RegCloseKey(key);
    std::sort(names.begin(), names.end());
    return names;
}

inline void ClearRegistrations() { RegDeleteTreeW(HKEY_CURRENT_USER, kRegistrationsKey); }

}  // namespace testing_support
