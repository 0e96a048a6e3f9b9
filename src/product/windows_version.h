// The Windows version that the product's rules look at.
#pragma once

#include <functional>

#include "lib/win/system_info.h"

// The running system's version; tests replace it to try other systems.
extern std::function<kwz::TWindowsVersion()> ProductWindowsVersion;

// Windows 8 (6.2) or later.
bool IsWindows8OrLater();
// Windows 10 or later.
bool IsWindows10OrLater();
