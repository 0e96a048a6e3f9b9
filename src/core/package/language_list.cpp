#include "core/package/language_list.h"

#include <memory>

#include "lib/strings.h"

TInstallerLanguageInfo ReadLanguageInfo(const kwz::TKWZIniFile& file, size_t index) {
    TInstallerLanguageInfo info;
    info.Name = file.ReadString(L"File", L"Name");
    info.LangId = file.ReadInteger(L"File", L"LangId", 0);
    info.Author = file.ReadString(L"File", L"Author");
    info.VersionId = file.ReadInteger(L"File", L"VersionId", 0);
    kwz::TMemoryStream icon;
    if (file.ReadStream(L"File", L"Icon", icon)) info.Icon = icon.Bytes();
    info.Index = index;
    return info;
}

std::vector<TInstallerLanguageInfo> EnumerateLanguages(TSetupPackageReader& setupPackage,
                                                       const std::vector<std::wstring>& languages) {
    std::vector<TInstallerLanguageInfo> list;
    kwz::TKWZIniFile reader;
    for (size_t i = 0; i < languages.size(); ++i) {
        std::unique_ptr<kwz::TMemoryStream> stream;
        if (!setupPackage.Extract(languages[i], stream)) continue;
        reader.LoadFromStream(*stream);
        TInstallerLanguageInfo info = ReadLanguageInfo(reader, i);
        auto at = list.begin();
        while (at != list.end() && kwz::CompareText(at->Name, info.Name) <= 0) ++at;
        list.insert(at, std::move(info));
    }
    return list;
}

int PreselectLanguage(const std::vector<TInstallerLanguageInfo>& list, int uiLanguage) {
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].LangId == uiLanguage) return static_cast<int>(i);
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].LangId == kLangIdEnglishUS) return static_cast<int>(i);
    return list.empty() ? -1 : 0;
}

bool IsLanguageFileName(std::wstring_view name) {
    const size_t dot = name.rfind(L'.');
    return dot != std::wstring_view::npos && kwz::SameText(name.substr(dot), L".lng");
}
