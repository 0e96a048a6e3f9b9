/*
 * Decides whether one path part names a Windows device and finds the first such part in a path.
 * IsDeviceName cuts a part down to its base name and compares it, ignoring ASCII case, with the
 * fixed names and the COM/LPT port pattern. FindDevicePart splits the path at each slash or
 * backslash and passes each part to IsDeviceName.
 */
#include "lib/device_names.h"

#include <array>

namespace kwz {

namespace {

wchar_t AsciiUpper(wchar_t c) { return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - L'a' + L'A') : c; }

// Only text is folded, so upper must already be upper-case ASCII; non-ASCII letters are compared
// as they are.
bool EqualsAscii(std::wstring_view text, std::wstring_view upper) {
    if (text.size() != upper.size()) return false;
    for (size_t i = 0; i < text.size(); ++i)
        if (AsciiUpper(text[i]) != upper[i]) return false;
    return true;
}

// Zero is not a port digit, so "COM0" does not count as a device.
bool IsPortDigit(wchar_t c) { return (c >= L'1' && c <= L'9') || c == L'\u00B9' || c == L'\u00B2' || c == L'\u00B3'; }

}  // namespace

bool IsDeviceName(std::wstring_view part) {
    // The system drops trailing dots and spaces, and a device keeps its
    // meaning before any extension.
    size_t end = part.find_last_not_of(L". ");
    // An empty part, or one made only of dots and spaces, is never a device.
    if (end == std::wstring_view::npos) return false;
    std::wstring_view base = part.substr(0, end + 1);
    // The base ends at the first dot, and spaces before it are dropped next: "con .txt" gives "con
    // ", then "con".
    base = base.substr(0, base.find(L'.'));
    end = base.find_last_not_of(L' ');
    if (end == std::wstring_view::npos) return false;
    base = base.substr(0, end + 1);

    static constexpr std::array<std::wstring_view, 6> kPlain = {L"NUL", L"CON", L"AUX", L"PRN", L"CONIN$",
                                                                 L"CONOUT$"};
    for (std::wstring_view name : kPlain)
        if (EqualsAscii(base, name)) return true;
    return base.size() == 4 && (EqualsAscii(base.substr(0, 3), L"COM") || EqualsAscii(base.substr(0, 3), L"LPT")) &&
           IsPortDigit(base[3]);
}

std::wstring FindDevicePart(const std::wstring& path) {
    size_t start = path.size() >= 2 && path[1] == L':' ? 2 : 0;
    // The "<=" also checks the empty part after a trailing separator; after the last part, start
    // becomes size + 1 and the loop ends.
    while (start <= path.size()) {
        size_t end = path.find_first_of(L"\\/", start);
        if (end == std::wstring::npos) end = path.size();
        std::wstring_view part = std::wstring_view(path).substr(start, end - start);
        if (IsDeviceName(part)) return std::wstring(part);
        start = end + 1;
    }
    return std::wstring();
}

}  // namespace kwz
