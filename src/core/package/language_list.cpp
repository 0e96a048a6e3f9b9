/*
 * Builds the language dialog's list from the language files a setup package holds, and tests entry
 * names for the language-file extension.
 */
#include "core/package/language_list.h"

#include <memory>

#include "lib/strings.h"

std::vector<TInstallerLanguageInfo> EnumerateLanguages(TSetupPackageReader& setupPackage,
                                                       const std::vector<std::wstring>& languages) {
    std::vector<TInstallerLanguageInfo> list;
    kwz::TKWZIniFile reader;
    for (size_t i = 0; i < languages.size(); ++i) {
        std::unique_ptr<kwz::TMemoryStream> stream;
        // A name the package lacks is skipped, but i still counts it, so ReadLanguageInfo gets the
        // position in languages, not in the list.
        if (!setupPackage.Extract(languages[i], stream)) continue;
        reader.LoadFromStream(*stream);
        kwz::InsertByName(list, kwz::ReadLanguageInfo(reader, i));
    }
    return list;
}

int PreselectLanguage(const std::vector<TInstallerLanguageInfo>& list, int uiLanguage) {
    return kwz::DefaultLanguage(list, uiLanguage);
}

bool IsLanguageFileName(std::wstring_view name) {
    const size_t dot = name.rfind(L'.');
    return dot != std::wstring_view::npos && kwz::SameText(name.substr(dot), L".lng");
}
