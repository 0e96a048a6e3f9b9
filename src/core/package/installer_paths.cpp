/*
 * Cleans a Windows path name by name: a drive or UNC prefix is kept as given, each name between
 * backslashes loses characters file names cannot hold plus its outer spaces and trailing dots,
 * empty names are dropped, and the trailing backslash follows the input's.
 */
#include "core/package/installer_paths.h"

#include <string_view>
#include <vector>

namespace {

constexpr size_t kMaxSegment = 260;

std::wstring CleanSegment(std::wstring_view raw) {
    std::wstring s;
    s.reserve(raw.size());
    for (wchar_t c : raw) {
        if (c == L'"') c = L'\'';
        if (std::wstring_view(L"<>*:?|/").find(c) != std::wstring_view::npos) continue;
        s.push_back(c);
    }
    const size_t first = s.find_first_not_of(L' ');
    s.erase(0, first == std::wstring::npos ? s.size() : first);
    size_t end = s.size();
    while (end > 1 && (s[end - 1] == L' ' || s[end - 1] == L'.')) --end;
    s.resize(end);
    if (s.size() > kMaxSegment) s.resize(kMaxSegment);
    return s;
}

}  // namespace

std::wstring CleanPath(const std::wstring& path) {
    std::wstring prefix;
    size_t restStart = 0;
    if (path.size() >= 2 && path[1] == L':') {
        prefix = path.substr(0, 2);
        restStart = 2;
    } else if (path.size() >= 2 && path[0] == L'\\' && path[1] == L'\\') {
        const size_t next = path.find(L'\\', 2);
        restStart = next == std::wstring::npos ? path.size() : next;
        prefix = path.substr(0, restStart);
    }

    std::wstring joined;
    size_t start = restStart;
    // The <= bound lets the text after the last backslash be cleaned too.
    while (start <= path.size()) {
        size_t end = path.find(L'\\', start);
        if (end == std::wstring::npos) end = path.size();
        const std::wstring segment = CleanSegment(std::wstring_view(path).substr(start, end - start));
        if (!segment.empty()) {
            if (!joined.empty()) joined += L'\\';
            joined += segment;
        }
        start = end + 1;
    }

    std::wstring result = prefix.empty() ? joined : prefix + L'\\' + joined;
    const bool wantsTrailing = !path.empty() && path.back() == L'\\';
    const bool hasTrailing = !result.empty() && result.back() == L'\\';
    if (wantsTrailing && !hasTrailing) result += L'\\';
    if (!wantsTrailing && hasTrailing) result.pop_back();
    return result;
}
