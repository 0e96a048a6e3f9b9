#include "core/package/uninstall_records.h"

#include "core/package/setup_package.h"
#include "lib/ini_file.h"
#include "lib/text_encoding.h"

namespace {

const wchar_t* const kSection = L"Uninstall";

// Loads the text of an "Uninstall.ini" in the form the installation writes.
void LoadUninstallIni(const uint8_t* data, size_t size, kwz::TKWZIniFile& ini) {
    // Without a mark, or when the marked encoding does not hold, the text
    // would be read in the ANSI code page: never what the installation wrote.
    kwz::TKWZTextEncoding encoding = kwz::TKWZTextEncoding::Ansi;
    const std::wstring text = kwz::DecodeText(data, size, encoding);
    if (encoding == kwz::TKWZTextEncoding::Ansi) throw ESetupPackageReadError();
    // A byte left over after the last UTF-16 unit is no text either.
    const bool utf16 = encoding == kwz::TKWZTextEncoding::UTF16LE || encoding == kwz::TKWZTextEncoding::UTF16BE;
    if (utf16 && size % 2 != 0) throw ESetupPackageReadError();

    ini.LoadFromText(text);
}

}  // namespace

std::vector<std::wstring> ReadUninstallRecords(const uint8_t* data, size_t size) {
    kwz::TKWZIniFile ini;
    LoadUninstallIni(data, size, ini);
    // Each record is a line of the section and "Count" one more: a count
    // beyond that names records that are not there.
    std::vector<std::wstring> keys;
    ini.ReadSection(kSection, keys);
    const int count = ini.ReadInteger(kSection, L"Count", -1);
    if (count < 0 || static_cast<size_t>(count) >= keys.size()) throw ESetupPackageReadError();

    std::vector<std::wstring> records;
    records.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        std::wstring record;
        if (!ini.TryReadString(kSection, std::to_wstring(i), record)) throw ESetupPackageReadError();
        records.push_back(std::move(record));
    }
    return records;
}

TInstallationKeys ReadInstallationKeys(const uint8_t* data, size_t size) {
    // Read only from a list that is whole: its records decide what is removed.
    ReadUninstallRecords(data, size);
    kwz::TKWZIniFile ini;
    LoadUninstallIni(data, size, ini);
    TInstallationKeys keys;
    std::wstring value;
    if (ini.TryReadString(kSection, kInstallationFolderKey, value) && !value.empty()) keys.Folder = value;
    if (ini.TryReadString(kSection, kInstallationPortableKey, value) && !value.empty())
        keys.Portable = ini.ReadBool(kSection, kInstallationPortableKey, false);
    return keys;
}
