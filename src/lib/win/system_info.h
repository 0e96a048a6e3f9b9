// Facts about the running system.
#pragma once

namespace kwz {

struct TWindowsVersion {
    unsigned Major = 0;
    unsigned Minor = 0;
    unsigned Build = 0;
};

// The true version of Windows (RtlGetVersion, not the compatibility shim).
TWindowsVersion GetWindowsVersion();
bool IsWindowsVistaOrLater();
// Whether the process runs with administrator rights.
bool IsUserAdmin();

}  // namespace kwz
