// Icons made from the bytes of an icon file (".ico": a directory of images,
// each a bitmap or a PNG), owned by a scope.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "lib/win/handles.h"

namespace kwz {

// The icon of the file's image that suits the size best (the smallest at
// least as large, else the largest), drawn at size x size; empty when the
// bytes are no icon file or the system cannot read the image.
TIcon IconFromFileBytes(const std::vector<uint8_t>& bytes, int size);

}  // namespace kwz
