/*
 * Judges one folder name against Windows rules, giving a localized reason or an empty string, and
 * trims what Windows drops.
 */
#include "lib/folder_names.h"

#include "lib/device_names.h"
#include "lib/strings.h"
#include "lib/library_texts.h"

namespace kwz {

namespace {

constexpr std::wstring_view kInvalidCharacters = L"<>:\"/\\|?*";

}  // namespace

std::wstring FolderNameProblem(std::wstring_view name) {
    // The first bad character in text order is reported, and characters are checked before device
    // names and length.
    for (wchar_t c : name) {
        if (c < 32) return LocalText(texts::kControlCharacter, {std::wstring(name)});
        if (kInvalidCharacters.find(c) != std::wstring_view::npos)
            return LocalText(texts::kInvalidCharacter, {std::wstring(name), std::wstring(1, c)});
    }
    if (IsDeviceName(name)) return LocalText(texts::kDeviceName, {std::wstring(name)});
    if (name.size() > kMaxFolderNameLength)
        return LocalText(texts::kNameTooLong, {std::wstring(name.substr(0, 20)), IntToStr(kMaxFolderNameLength)});
    return std::wstring();
}

std::wstring TrimFolderName(std::wstring_view name) {
    const size_t first = name.find_first_not_of(L' ');
    if (first == std::wstring_view::npos) return std::wstring();
    name.remove_prefix(first);
    const size_t last = name.find_last_not_of(L". ");
    // "  ab. ." gives "ab"; " ..." gives an empty name.
    return std::wstring(name.substr(0, last == std::wstring_view::npos ? 0 : last + 1));
}

}  // namespace kwz
