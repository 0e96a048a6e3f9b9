// The list of installed files in "Uninstall.ini", the file the uninstaller's
// data package carries: read only when it has the form the installation
// writes, so that a damaged or forged list can never lead an uninstallation
// that removes the registration and the uninstaller but leaves the product.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The records of section "Uninstall", keys "0" to Count - 1 in that order.
// The bytes must be text with a byte-order mark (the installation writes
// UTF-16 with one) that decodes without error, and hold a section "Uninstall"
// whose "Count" is a number below the number of its lines, with every key
// below it present. Anything else raises ESetupPackageReadError ("Package was
// corrupted"). The work is linear in the size of the text, whatever Count
// claims.
std::vector<std::wstring> ReadUninstallRecords(const uint8_t* data, size_t size);

// Besides its records the installation writes two keys into the same
// section, which readers that know only the records pass over: "Folder",
// the installation folder (canonical, with a trailing backslash), and
// "Portable", 1 for an installation that registered nothing with the system
// and 0 otherwise. Installations of older versions wrote neither.
inline constexpr wchar_t kInstallationFolderKey[] = L"Folder";
inline constexpr wchar_t kInstallationPortableKey[] = L"Portable";

struct TInstallationKeys {
    std::optional<std::wstring> Folder;
    std::optional<bool> Portable;
};

// The two keys of an "Uninstall.ini" in the form ReadUninstallRecords
// accepts (anything else raises the same error); a key that is missing or
// empty stays unset.
TInstallationKeys ReadInstallationKeys(const uint8_t* data, size_t size);
