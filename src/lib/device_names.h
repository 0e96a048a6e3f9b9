// Names that Windows maps to devices instead of files in every folder.
#pragma once

#include <string>
#include <string_view>

namespace kwz {

// Whether a single path part names a device: NUL, CON, AUX, PRN, COM1-COM9,
// LPT1-LPT9 (also with superscript digits 1-3), CONIN$ and CONOUT$, in any
// case, alone or before an extension ("aux.dll"), with trailing dots and
// spaces ignored.
bool IsDeviceName(std::wstring_view part);

// The first part of a backslash- or slash-separated path that names a device;
// empty when none does. A drive ("C:") is not a part.
std::wstring FindDevicePart(const std::wstring& path);

}  // namespace kwz
