// The system's list of files to rename or delete at the next restart, kept
// by tests that schedule such moves and restored after them.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "lib/win/registry.h"

namespace testing_support {

inline const wchar_t SessionManager[] = L"System\\CurrentControlSet\\Control\\Session Manager";
inline const wchar_t PendingRenames[] = L"PendingFileRenameOperations";

// The pending rename list of the system as raw bytes; restored at the end of
// a test so that the prefix's next start deletes nothing of ours twice.
class TPendingRenames {
public:
    TPendingRenames() : saved_(Read(existed_)) {}
    ~TPendingRenames() {
        kwz::TRegistryKey key = Key(KEY_SET_VALUE);
        if (existed_)
            RegSetValueExW(key.Handle(), PendingRenames, 0, REG_MULTI_SZ,
                           reinterpret_cast<const BYTE*>(saved_.data()),
                           static_cast<DWORD>(saved_.size() * sizeof(wchar_t)));
        else
            key.DeleteValue(PendingRenames);
    }
    TPendingRenames(const TPendingRenames&) = delete;
    TPendingRenames& operator=(const TPendingRenames&) = delete;

    // The strings of the list: pairs of source and target, an empty target
    // meaning deletion.
    static std::vector<std::wstring> Entries() {
        bool exists = false;
        const std::wstring raw = Read(exists);
        std::vector<std::wstring> entries;
        size_t start = 0;
        while (start < raw.size()) {
            size_t end = raw.find(L'\0', start);
            if (end == std::wstring::npos) end = raw.size();
            entries.push_back(raw.substr(start, end - start));
            start = end + 1;
        }
        // The list ends with an empty string after the last pair.
        if (entries.size() % 2 == 1 && entries.back().empty()) entries.pop_back();
        return entries;
    }

    // Whether the list's key opens. It stops opening when a handle that this
    // process holds for the registry's machine root was closed under it; the
    // list then reads as empty.
    static bool KeyOpens() { return Key(KEY_READ).IsOpen(); }

private:
    static kwz::TRegistryKey Key(REGSAM access) {
        return kwz::TRegistryKey::Open(HKEY_LOCAL_MACHINE, SessionManager, access | KEY_WOW64_64KEY);
    }
    static std::wstring Read(bool& exists) {
        kwz::TRegistryKey key = Key(KEY_READ);
        DWORD size = 0;
        exists = RegQueryValueExW(key.Handle(), PendingRenames, nullptr, nullptr, nullptr, &size) == ERROR_SUCCESS;
        if (!exists) return std::wstring();
        std::wstring data(size / sizeof(wchar_t), L'\0');
        RegQueryValueExW(key.Handle(), PendingRenames, nullptr, nullptr, reinterpret_cast<BYTE*>(data.data()),
                         &size);
        return data;
    }

    bool existed_ = false;
    std::wstring saved_;
};

}  // namespace testing_support
