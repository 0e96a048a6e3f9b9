// Natural ("logical") order of names: runs of decimal digits compare as
// numbers, other characters ignoring case, so "Lang9" sorts before "Lang10".
// This is the portable form; Windows code may use the shell's StrCmpLogicalW.
#pragma once

#include <string_view>

namespace kwz {

// <0, 0 or >0.
int CompareNatural(std::wstring_view a, std::wstring_view b);

}  // namespace kwz
