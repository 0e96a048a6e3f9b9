/*
 * Reads and writes the product's entry under the machine-wide uninstall key through
 * kwz::TRegistryKey. Every access uses KEY_WOW64_64KEY, so 32-bit and 64-bit builds address the
 * same view. KeyPath builds each key path. Register and Unregister first refuse a blank name,
 * which would otherwise act on the uninstall key itself.
 */
#include "core/application_repository.h"

#include <windows.h>

#include <cstdio>

#include "lib/win/file_utils.h"
#include "lib/win/registry.h"

namespace {

const wchar_t UninstallKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

// The name without its spaces is empty: such a name would address the
// uninstall key itself.
bool IsBlankName(const std::wstring& name) {
    // "" and "   " are blank, " a " is not.
    return name.find_first_not_of(L' ') == std::wstring::npos;
}

std::wstring LocalDateText() {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    wchar_t text[16];
    // Eight zero-padded digits, year then month then day; the 16-character buffer leaves room for
    // the terminator.
    std::swprintf(text, 16, L"%04u%02u%02u", unsigned{now.wYear}, unsigned{now.wMonth}, unsigned{now.wDay});
    return text;
}

}  // namespace

std::wstring TInstallerApplicationRepository::KeyPath(const std::wstring& name) {
    // The name is not checked here; the blank-name refusal is up to the callers.
    return UninstallKey + name;
}

bool TInstallerApplicationRepository::GetInstallPath(const std::wstring& name, std::wstring& path) {
    // Cleared first, so a missing key yields false with an empty path.
    path.clear();
    kwz::TRegistryKey key = kwz::TRegistryKey::Open(HKEY_LOCAL_MACHINE, KeyPath(name), KEY_READ | KEY_WOW64_64KEY);
    if (!key) return false;

    std::wstring value;
    // The backslash gives InstallPath the same trailing form as the folders ExtractFilePath
    // returns for the other candidates.
    if (key.ReadString(L"InstallPath", value) && !value.empty()) path = kwz::IncludeTrailingBackslash(value);
    if (!kwz::DirectoryExists(path)) {
        key.ReadString(L"UninstallString", value);
        path = kwz::ExtractFilePath(value);
    }
    if (!kwz::DirectoryExists(path)) {
        key.ReadString(L"DisplayIcon", value);
        path = kwz::ExtractFilePath(value);
    }
    // path keeps the last candidate tried, even when it does not exist.
    return kwz::DirectoryExists(path);
}

std::wstring TInstallerApplicationRepository::GetDisplayVersion(const std::wstring& name) {
    kwz::TRegistryKey key = kwz::TRegistryKey::Open(HKEY_LOCAL_MACHINE, KeyPath(name), KEY_READ | KEY_WOW64_64KEY);
    std::wstring value;
    if (!key || !key.ReadString(L"DisplayVersion", value)) return std::wstring();
    return value;
}

bool TInstallerApplicationRepository::Register(const std::wstring& name, const std::wstring& uninstallerPath,
                                               const std::wstring& version, const std::wstring& publisher,
                                               const std::wstring& homePage, uint32_t estimatedSizeKiB) {
    if (IsBlankName(name)) return false;
    const std::wstring path = KeyPath(name);
    // An update writes over the existing values: open first, create only
    // when the key is missing.
    kwz::TRegistryKey key = kwz::TRegistryKey::Open(
        HKEY_LOCAL_MACHINE, path, KEY_READ | KEY_CREATE_SUB_KEY | KEY_SET_VALUE | KEY_WOW64_64KEY);
    // The key is created only when opening fails, for example when it is missing.
    if (!key) key = kwz::TRegistryKey::Create(HKEY_LOCAL_MACHINE, path, KEY_ALL_ACCESS | KEY_WOW64_64KEY);
    if (!key) return false;

    // Single failed writes are ignored; the order is the one the list of
    // programs documents.
    key.WriteInteger(L"NoModify", 1);
    key.WriteInteger(L"NoRepair", 1);
    key.WriteString(L"DisplayIcon", uninstallerPath);
    key.WriteString(L"DisplayName", name);
    key.WriteString(L"DisplayVersion", version);
    key.WriteString(L"InstallDate", LocalDateText());
    key.WriteString(L"InstallPath", kwz::ExtractFilePath(uninstallerPath));
    key.WriteString(L"Publisher", publisher);
    key.WriteString(L"UninstallString", uninstallerPath);
    key.WriteString(L"URLInfoAbout", homePage);
    // What deployment tools and the list of programs read besides.
    key.WriteString(L"QuietUninstallString", L"\"" + uninstallerPath + L"\" /AUTO /SILENT");
    key.WriteInteger(L"EstimatedSize", estimatedSizeKiB);
    key.WriteString(L"InstallLocation", kwz::ExtractFilePath(uninstallerPath));
    return true;
}

bool TInstallerApplicationRepository::Unregister(const std::wstring& name) {
    if (IsBlankName(name)) return false;
    // The key is deleted from HKLM itself (empty subkey), so the whole product key, with
    // everything below it, goes. The result is DeleteKeyTree's.
    kwz::TRegistryKey root = kwz::TRegistryKey::Open(HKEY_LOCAL_MACHINE, L"", KEY_READ | KEY_WOW64_64KEY);
    return root.DeleteKeyTree(KeyPath(name));
}
