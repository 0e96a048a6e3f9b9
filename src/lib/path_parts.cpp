#include "lib/path_parts.h"

namespace kwz {

namespace {

constexpr wchar_t kSeparators[] = L"\\/:";

}  // namespace

std::wstring ExtractFilePath(const std::wstring& path) {
    size_t pos = path.find_last_of(kSeparators);
    return pos == std::wstring::npos ? std::wstring() : path.substr(0, pos + 1);
}

std::wstring ExtractFileName(const std::wstring& path) {
    size_t pos = path.find_last_of(kSeparators);
    return pos == std::wstring::npos ? path : path.substr(pos + 1);
}

}  // namespace kwz
