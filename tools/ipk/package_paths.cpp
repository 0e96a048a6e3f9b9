/*
 * Converts between wide text and host paths, using the native wide form on Windows and UTF-8
 * elsewhere. It joins relative paths into backslash entry names and splits entry names back into
 * checked parts for writing below an output folder.
 */
#include "package_paths.h"

#include "lib/strings.h"

namespace ipk {

std::filesystem::path ToPath(const std::wstring& text) {
#ifdef _WIN32
    return std::filesystem::path(text);
#else
    return std::filesystem::path(kwz::WideToUtf8(text));
#endif
}

std::optional<std::wstring> FromPath(const std::filesystem::path& path) {
#ifdef _WIN32
    return path.wstring();
#else
    std::wstring out;
    // A name that is not valid UTF-8 yields nothing rather than a lossy conversion.
    if (!kwz::TryUtf8ToWide(path.string(), out)) return std::nullopt;
    return out;
#endif
}

std::wstring EntryName(const std::filesystem::path& relative) {
    std::wstring name;
    for (const auto& part : relative) {
        std::optional<std::wstring> text = FromPath(part);
        if (!name.empty()) name += L'\\';
        // A part that fails to convert contributes an empty part, so callers that need exact names
        // check every part first.
        name += text ? *text : std::wstring();
    }
    return name;
}

std::optional<std::vector<std::wstring>> SafeEntryParts(const std::wstring& name) {
    if (name.empty() || name[0] == L'\\' || name[0] == L'/') return std::nullopt;
    if (name.find(L':') != std::wstring::npos) return std::nullopt;
    std::vector<std::wstring> parts;
    size_t start = 0;
    // Using <= lets a name ending in a separator produce a final empty part. That part is dropped,
    // like the empty part between doubled separators, so "a\\b\" gives a and b.
    while (start <= name.size()) {
        size_t end = name.find_first_of(L"\\/", start);
        if (end == std::wstring::npos) end = name.size();
        std::wstring part = name.substr(start, end - start);
        // Windows drops trailing dots and spaces from a part, so ".. " would
        // climb as well: no part made of dots and spaces alone but ".".
        bool dotsAndSpaces = part.find_first_not_of(L". ") == std::wstring::npos;
        if (dotsAndSpaces && !part.empty() && part != L".") return std::nullopt;
        if (!part.empty() && part != L".") parts.push_back(part);
        start = end + 1;
    }
    // Names made only of separators and "." parts, such as ".\.", name no file and are refused.
    if (parts.empty()) return std::nullopt;
    return parts;
}

}  // namespace ipk
