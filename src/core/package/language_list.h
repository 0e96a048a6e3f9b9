// The languages a setup package offers: what each language file says about
// itself, the list the language dialog shows, and its default choice.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/package/package_reader.h"
#include "lib/ini_file.h"

// Language identifier of US English, the fall-back choice.
constexpr int kLangIdEnglishUS = 1033;

struct TInstallerLanguageInfo {
    std::wstring Name;          // "Name" of section "File"
    int LangId = 0;             // "LangId", a Windows LANGID in decimal
    std::vector<uint8_t> Icon;  // "Icon" decoded from hex; empty for none or bad text
    std::wstring Author;        // "Author"
    int VersionId = 0;          // "VersionId"
    size_t Index = 0;           // the file's position in the list of language files
};

// What section "File" of a language file says (a file without it gives an
// empty name, identifier 0 and no icon).
TInstallerLanguageInfo ReadLanguageInfo(const kwz::TKWZIniFile& file, size_t index);

// The language dialog's list: for each name of languages in order whose file
// the setup package holds, its information, kept ordered by Name ignoring
// case; an entry whose name equals earlier ones goes behind them.
std::vector<TInstallerLanguageInfo> EnumerateLanguages(TSetupPackageReader& setupPackage,
                                                       const std::vector<std::wstring>& languages);

// Position in the list of the default choice: the first entry whose LangId
// equals uiLanguage exactly, else the first with 1033, else the first; -1
// for an empty list.
int PreselectLanguage(const std::vector<TInstallerLanguageInfo>& list, int uiLanguage);

// Whether a package entry is a language file (extension ".lng", any case).
bool IsLanguageFileName(std::wstring_view name);
