// What a language file says about itself (its section "File"), the order in
// which a language list shows the files and which one it chooses first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "lib/ini_file.h"

namespace kwz {

// Language identifier of US English, the fall-back choice.
constexpr int kLangIdEnglishUS = 1033;

struct TKWZLanguageInfo {
    std::wstring Name;          // "Name" of section "File"
    int LangId = 0;             // "LangId", a Windows LANGID in decimal
    std::vector<uint8_t> Icon;  // "Icon" decoded from hex; empty for none or bad text
    std::wstring Author;        // "Author"
    int VersionId = 0;          // "VersionId"
    size_t Index = 0;           // the file's position in the caller's list of files
};

// Section "File" of a language file (a file without it gives an empty name,
// identifier 0 and no icon).
TKWZLanguageInfo ReadLanguageInfo(const TKWZIniFile& file, size_t index);

// Inserts behind every entry whose name is not greater, ignoring case: the
// list stays ordered by name and equal names keep their order of arrival.
// Returns the position of the new entry.
size_t InsertByName(std::vector<TKWZLanguageInfo>& list, TKWZLanguageInfo info);

// Position of the first choice: the first entry whose LangId equals
// uiLanguage exactly, else the first with 1033, else the first; -1 for an
// empty list.
int DefaultLanguage(const std::vector<TKWZLanguageInfo>& list, int uiLanguage);

}  // namespace kwz
