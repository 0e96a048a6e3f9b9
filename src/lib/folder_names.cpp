#include "lib/folder_names.h"

#include "lib/device_names.h"
#include "lib/strings.h"

namespace kwz {

namespace {

constexpr std::wstring_view kInvalidCharacters = L"<>:\"/\\|?*";

std::wstring Quoted(std::wstring_view text) { return L"\"" + std::wstring(text) + L"\""; }

}  // namespace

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
