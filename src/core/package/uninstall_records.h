// The list of installed files in "Uninstall.ini", the file the uninstaller's
// data package carries: read only when it has the form the installation
// writes, so that a damaged or forged list can never lead an uninstallation
// that removes the registration and the uninstaller but leaves the product.
#pragma once

#include <cstddef>
#include <cstdint>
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
