/*
 * Reads the "File" section of a language file into a record, keeps a list of such records ordered
 * by name, and picks the entry to show first.
 */
#include "lib/language_info.h"

#include "lib/streams.h"
#include "lib/strings.h"

namespace kwz {

TKWZLanguageInfo ReadLanguageInfo(const TKWZIniFile& file, size_t index) {
    TKWZLanguageInfo info;
    info.Name = file.ReadString(L"File", L"Name");
    info.LangId = file.ReadInteger(L"File", L"LangId", 0);
    info.Author = file.ReadString(L"File", L"Author");
    info.VersionId = file.ReadInteger(L"File", L"VersionId", 0);
    TMemoryStream icon;
    // A missing key or text that is not even-length hexadecimal leaves Icon empty.
    if (file.ReadStream(L"File", L"Icon", icon)) info.Icon = icon.Bytes();
    info.Index = index;
    return info;
}

size_t InsertByName(std::vector<TKWZLanguageInfo>& list, TKWZLanguageInfo info) {
    auto at = list.begin();
    while (at != list.end() && CompareText(at->Name, info.Name) <= 0) ++at;
    const auto position = static_cast<size_t>(at - list.begin());
    list.insert(at, std::move(info));
    return position;
}

int DefaultLanguage(const std::vector<TKWZLanguageInfo>& list, int uiLanguage) {
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].LangId == uiLanguage) return static_cast<int>(i);
    // Reached only when no entry matches uiLanguage exactly.
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].LangId == kLangIdEnglishUS) return static_cast<int>(i);
    return list.empty() ? -1 : 0;
}

}  // namespace kwz
