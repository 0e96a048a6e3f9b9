/*
 * Version checks read the replaceable ProductWindowsVersion.
 */
#include "product/windows_version.h"

std::function<kwz::TWindowsVersion()> ProductWindowsVersion = kwz::GetWindowsVersion;

bool IsWindows8OrLater() {
    const kwz::TWindowsVersion v = ProductWindowsVersion();
    // 6.1 fails; 6.2, 6.3 and any major above 6 pass.
    return v.Major > 6 || (v.Major == 6 && v.Minor >= 2);
}

bool IsWindows10OrLater() { return ProductWindowsVersion().Major >= 10; }
