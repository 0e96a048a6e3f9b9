/*
 * Wraps the Win32 registry calls in TRegistryKey, whose methods all check for an open handle first
 * and report failure as false, an empty list or a closed key. Only the WOW64 view bits of the
 * access a key was opened with are kept in view_. OpenKey and CreateKey add those bits to a
 * child's access, and DeleteKey passes them on, so a tree opened in one registry view stays in
 * that view. The readers grow their buffers until the data fits, and DeleteKeyTree builds on
 * SubKeyNames, OpenKey and DeleteKey.
 */
#include "lib/win/registry.h"

namespace kwz {

namespace {

// Picks the view bits out of an access mask; rights such as KEY_READ are not inherited, since each
// child is opened with its own.
constexpr REGSAM ViewBits = KEY_WOW64_64KEY | KEY_WOW64_32KEY;

}  // namespace

void TRegistryKey::Close() { key_.Reset(); }

TRegistryKey TRegistryKey::Open(HKEY parent, const std::wstring& path, REGSAM access) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(parent, path.c_str(), 0, access, &key) != ERROR_SUCCESS) return {};
    // For example, KEY_READ | KEY_WOW64_32KEY keeps only KEY_WOW64_32KEY as the view.
    return TRegistryKey(key, access & ViewBits);
}

TRegistryKey TRegistryKey::Create(HKEY parent, const std::wstring& path, REGSAM access) {
    HKEY key = nullptr;
    if (RegCreateKeyExW(parent, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr,
                        &key, nullptr) != ERROR_SUCCESS)
        return {};
    return TRegistryKey(key, access & ViewBits);
}

TRegistryKey TRegistryKey::OpenKey(const std::wstring& path, REGSAM access) const {
    if (!key_) return {};
    // The parent's view is ORed in, so a caller only names the rights it needs.
    return Open(key_.Get(), path, access | view_);
}

TRegistryKey TRegistryKey::CreateKey(const std::wstring& path, REGSAM access) const {
    if (!key_) return {};
    return Create(key_.Get(), path, access | view_);
}

bool TRegistryKey::ReadString(const std::wstring& name, std::wstring& value) const {
    value.clear();
    if (!key_) return false;
    // The first try fits 64 characters, and larger values loop until they fit, including values
    // that grow between two calls.
    std::vector<wchar_t> buffer(64);
    for (;;) {
        DWORD type = 0;
        DWORD bytes = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
        LONG rc = RegQueryValueExW(key_.Get(), name.c_str(), nullptr, &type,
                                   reinterpret_cast<BYTE*>(buffer.data()), &bytes);
        if (rc == ERROR_MORE_DATA) {
            // On ERROR_MORE_DATA, bytes holds the size needed. For example, 300 bytes gives 151
            // characters, one more than the data, which leaves room for a null.
            buffer.resize(bytes / sizeof(wchar_t) + 1);
            continue;
        }
        // REG_EXPAND_SZ is returned as stored, with its variables unexpanded.
        if (rc != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return false;
        // The stored data may or may not hold the terminating null.
        std::wstring text(buffer.data(), bytes / sizeof(wchar_t));
        // Text is cut at the first null, so a value holding several nulls keeps only its first
        // part.
        size_t end = text.find(L'\0');
        if (end != std::wstring::npos) text.resize(end);
        value = std::move(text);
        return true;
    }
}

bool TRegistryKey::ReadInteger(const std::wstring& name, uint32_t& value) const {
    if (!key_) return false;
    DWORD type = 0;
    DWORD data = 0;
    DWORD bytes = sizeof(data);
    // A REG_DWORD larger than 4 bytes fails with ERROR_MORE_DATA, and a shorter one is refused by
    // the size check.
    if (RegQueryValueExW(key_.Get(), name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&data), &bytes) !=
            ERROR_SUCCESS ||
        type != REG_DWORD || bytes != sizeof(data))
        return false;
    value = data;
    return true;
}

bool TRegistryKey::ValueExists(const std::wstring& name) const {
    // With no type, buffer or size asked for, this only tells whether a value of any type exists.
    return key_ && RegQueryValueExW(key_.Get(), name.c_str(), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

bool TRegistryKey::WriteString(const std::wstring& name, const std::wstring& value) const {
    if (!key_) return false;
    // The size counts the terminating null: "abc" is stored as 4 characters, 8 bytes.
    const DWORD bytes = static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t));
    return RegSetValueExW(key_.Get(), name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                          bytes) == ERROR_SUCCESS;
}

bool TRegistryKey::WriteInteger(const std::wstring& name, uint32_t value) const {
    if (!key_) return false;
    const DWORD data = value;
    return RegSetValueExW(key_.Get(), name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data),
                          sizeof(data)) == ERROR_SUCCESS;
}

bool TRegistryKey::DeleteValue(const std::wstring& name) const {
    return key_ && RegDeleteValueW(key_.Get(), name.c_str()) == ERROR_SUCCESS;
}

std::vector<std::wstring> TRegistryKey::SubKeyNames() const {
    std::vector<std::wstring> names;
    if (!key_) return names;
    DWORD count = 0;
    DWORD maxLength = 0;
    // maxLength is the longest subkey name in characters without its null, hence the +1 below.
    if (RegQueryInfoKeyW(key_.Get(), nullptr, nullptr, nullptr, &count, &maxLength, nullptr, nullptr, nullptr,
                         nullptr, nullptr, nullptr) != ERROR_SUCCESS)
        return names;
    names.reserve(count);
    std::vector<wchar_t> buffer(maxLength + 1);
    // The loop ends on ERROR_NO_MORE_ITEMS or any other error, and the names gathered so far are
    // returned.
    for (DWORD index = 0;; ++index) {
        // RegEnumKeyExW overwrites length with the characters copied, so it is reset on each pass.
        DWORD length = static_cast<DWORD>(buffer.size());
        LONG rc = RegEnumKeyExW(key_.Get(), index, buffer.data(), &length, nullptr, nullptr, nullptr, nullptr);
        if (rc == ERROR_MORE_DATA) {
            // A longer key appeared meanwhile: grow and ask for the same index.
            buffer.resize(buffer.size() * 2);
            // This offsets the ++index of the loop header.
            --index;
            continue;
        }
        if (rc != ERROR_SUCCESS) break;
        names.emplace_back(buffer.data(), length);
    }
    return names;
}

bool TRegistryKey::DeleteKey(const std::wstring& path) const {
    // view_ makes the deletion hit the same registry view the key was opened in.
    return key_ && RegDeleteKeyExW(key_.Get(), path.c_str(), view_, 0) == ERROR_SUCCESS;
}

bool TRegistryKey::DeleteKeyTree(const std::wstring& path) const {
    if (!key_) return false;
    {
        // The block closes the child's handle before the child itself is deleted.
        TRegistryKey key = OpenKey(path, KEY_READ);
        if (!key) return false;
        std::vector<std::wstring> names = key.SubKeyNames();
        // Results below are ignored: a subkey left behind makes DeleteKey fail, because the key
        // still has subkeys.
        for (auto it = names.rbegin(); it != names.rend(); ++it) key.DeleteKeyTree(*it);
    }
    return DeleteKey(path);
}

}  // namespace kwz
