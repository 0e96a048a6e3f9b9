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
#include "lib/language_info.h"

constexpr int kLangIdEnglishUS = kwz::kLangIdEnglishUS;

using TInstallerLanguageInfo = kwz::TKWZLanguageInfo;

// The language dialog's list: for each name of languages in order whose file
// the setup package holds, its information, kept ordered by Name ignoring
// case; an entry whose name equals earlier ones goes behind them.
std::vector<TInstallerLanguageInfo> EnumerateLanguages(TSetupPackageReader& setupPackage,
                                                       const std::vector<std::wstring>& languages);

// Position in the list of the default choice (kwz::DefaultLanguage).
int PreselectLanguage(const std::vector<TInstallerLanguageInfo>& list, int uiLanguage);

// Whether a package entry is a language file (extension ".lng", any case).
bool IsLanguageFileName(std::wstring_view name);
