// Paths of the build as a program under Wine sees them.
#pragma once

#include <string>

#include "lib/strings.h"

namespace testing_support {

// A Unix path to the Windows path Wine maps it to (drive Z:).
inline std::wstring WinePath(const std::string& unixPath) {
    std::wstring path = L"Z:" + kwz::Utf8ToWide(unixPath);
    for (auto& c : path)
        if (c == L'/') c = L'\\';
    return path;
}

}  // namespace testing_support
