// Registry keys owned by a move-only handle that closes itself.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "lib/win/handles.h"

namespace kwz {

// An open registry key. The registry view of the access it was opened with
// (KEY_WOW64_64KEY or KEY_WOW64_32KEY) is kept for the keys opened, created
// and deleted below it. No operation raises: failures show in the results.
class TRegistryKey {
public:
    TRegistryKey() = default;
    // Takes ownership of an open key; view is its KEY_WOW64_* bits.
    TRegistryKey(HKEY key, REGSAM view) : key_(key), view_(view) {}

    // Opens an existing key; the result is closed when it does not open.
    static TRegistryKey Open(HKEY parent, const std::wstring& path, REGSAM access);
    // Opens or creates a non-volatile key.
    static TRegistryKey Create(HKEY parent, const std::wstring& path, REGSAM access);

    // The same below this key, in this key's registry view.
    TRegistryKey OpenKey(const std::wstring& path, REGSAM access) const;
    TRegistryKey CreateKey(const std::wstring& path, REGSAM access) const;

    bool IsOpen() const { return static_cast<bool>(key_); }
    explicit operator bool() const { return IsOpen(); }
    HKEY Handle() const { return key_.Get(); }
    void Close();

    // A plain or expandable string value, not expanded; false when the value
    // is missing or of another type.
    bool ReadString(const std::wstring& name, std::wstring& value) const;
    // A 32-bit number value; false when missing or of another type.
    bool ReadInteger(const std::wstring& name, uint32_t& value) const;
    bool ValueExists(const std::wstring& name) const;
    // A plain string value, stored with its terminating null character.
    bool WriteString(const std::wstring& name, const std::wstring& value) const;
    bool WriteInteger(const std::wstring& name, uint32_t value) const;
    bool DeleteValue(const std::wstring& name) const;

    // The names of the direct subkeys, in the registry's enumeration order.
    std::vector<std::wstring> SubKeyNames() const;
    // Deletes the subkey at path, which must have no subkeys of its own.
    bool DeleteKey(const std::wstring& path) const;
    // Deletes the subkey at path with everything below it: each subkey the
    // same way first, from the last to the first, then the key itself. The
    // result is whether the key itself was deleted.
    bool DeleteKeyTree(const std::wstring& path) const;

private:
    TRegKeyHandle key_;
    REGSAM view_ = 0;
};

}  // namespace kwz
