#include "lib/folder_names.h"

#include "lib/strings.h"

namespace kwz {

namespace {

constexpr std::wstring_view kInvalidCharacters = L"<>:\"/\\|?*";

bool IsDigitOrSuperscript(wchar_t c) { return (c >= L'0' && c <= L'9') || c == 0xB9 || c == 0xB2 || c == 0xB3; }

std::wstring Quoted(std::wstring_view text) { return L"\"" + std::wstring(text) + L"\""; }

}  // namespace

bool IsDeviceName(std::wstring_view name) {
    // The device is named by the part before the first dot, spaces dropped.
    std::wstring_view base = name.substr(0, name.find(L'.'));
    while (!base.empty() && base.back() == L' ') base.remove_suffix(1);
    const std::wstring upper = UpperCase(base);
    for (const wchar_t* device : {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"})
        if (upper == device) return true;
    if (upper.size() == 4 && (upper.starts_with(L"COM") || upper.starts_with(L"LPT")))
        return IsDigitOrSuperscript(upper[3]);
    return false;
}

std::wstring FolderNameProblem(std::wstring_view name) {
    for (wchar_t c : name) {
        if (c < 32) return L"the name " + Quoted(name) + L" contains a control character";
        if (kInvalidCharacters.find(c) != std::wstring_view::npos)
            return L"the name " + Quoted(name) + L" contains the character " + Quoted(std::wstring_view(&c, 1));
    }
    if (IsDeviceName(name)) return Quoted(name) + L" is the name of a device";
    if (name.size() > kMaxFolderNameLength)
        return L"the name " + Quoted(name.substr(0, 20)) + L"... is longer than " + IntToStr(kMaxFolderNameLength) +
               L" characters";
    return std::wstring();
}

std::wstring TrimFolderName(std::wstring_view name) {
    const size_t first = name.find_first_not_of(L' ');
    if (first == std::wstring_view::npos) return std::wstring();
    name.remove_prefix(first);
    const size_t last = name.find_last_not_of(L". ");
    return std::wstring(name.substr(0, last == std::wstring_view::npos ? 0 : last + 1));
}

}  // namespace kwz
