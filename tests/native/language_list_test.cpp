/*
 * Tests of the language list. EnumerateLanguages reads each named language file from a package
 * built by MakePackage and returns the entries sorted by name, PreselectLanguage picks an index
 * from such a list, and IsLanguageFileName checks a file name's extension. LanguageFile writes a
 * [File] section with Name, LangId and any extra lines, and LangIds reduces a list to its
 * identifiers for comparison.
 */
#include "core/package/language_list.h"

#include <gtest/gtest.h>

#include "package_fixture.h"

using test_packages::MakePackage;
using test_packages::Utf8File;

namespace {

std::string LanguageFile(const std::wstring& name, int langId, const std::wstring& extra = L"") {
    return Utf8File(L"[File]\r\nName=" + name + L"\r\nLangId=" + std::to_wstring(langId) + L"\r\n" + extra);
}

std::vector<int> LangIds(const std::vector<TInstallerLanguageInfo>& list) {
    std::vector<int> ids;
    for (const auto& info : list) ids.push_back(info.LangId);
    return ids;
}

}  // namespace

// A listed name absent from the package is skipped but still counted in Index. A file without a
// [File] section still appears, with an empty name and LangId 0, and sorts first.
TEST(LanguageList, OrdersByNameAndSkipsWhatThePackageLacks) {
    auto setup = MakePackage({
        {L"Russian.lng", LanguageFile(L"\u0420\u0443\u0441\u0441\u043A\u0438\u0439", 1049)},
        {L"English.lng", LanguageFile(L"English", 1033, L"Author=A\r\nVersionId=7\r\nIcon=0001FFab\r\n")},
        {L"Deutsch.lng", LanguageFile(L"deutsch", 1031, L"Icon=ABC\r\n")},        // odd length: no icon
        {L"Second.lng", LanguageFile(L"ENGLISH", 2057, L"Icon=zz\r\n")},          // not hex: no icon
        {L"NoFile.lng", Utf8File(L"[Common]\r\nA1=x\r\n")},
    });
    const std::vector<std::wstring> languages = {L"Deutsch.lng", L"English.lng", L"Missing.lng", L"NoFile.lng",
                                                 L"Russian.lng", L"Second.lng"};
    const auto list = EnumerateLanguages(*setup, languages);

    // "" < "deutsch" < "English" = "ENGLISH" (enumeration order kept) < Cyrillic.
    EXPECT_EQ(LangIds(list), (std::vector<int>{0, 1031, 1033, 2057, 1049}));
    ASSERT_EQ(list.size(), 5u);
    EXPECT_EQ(list[0].Name, L"");
    EXPECT_EQ(list[0].Index, 3u);  // position in languages, "Missing.lng" counted
    EXPECT_EQ(list[2].Index, 1u);
    EXPECT_EQ(list[2].Author, L"A");
    EXPECT_EQ(list[2].VersionId, 7);
    // The Icon text "0001FFab" becomes four bytes, two hex digits per byte, in either case.
    EXPECT_EQ(list[2].Icon, (std::vector<uint8_t>{0x00, 0x01, 0xFF, 0xAB}));
    EXPECT_TRUE(list[1].Icon.empty());
    EXPECT_TRUE(list[3].Icon.empty());
    EXPECT_EQ(list[4].Index, 4u);
}

// The result is the index of the first entry whose LangId equals the UI identifier exactly,
// otherwise the first entry with 1033, otherwise 0; an empty list gives -1.
TEST(LanguageList, PreselectsTheUserInterfaceLanguageThenUsEnglishThenTheFirst) {
    const struct {
        std::vector<int> ids;  // in list order
        int ui;
        int expected;
    } cases[] = {
        {{1033, 1049}, 1049, 1},
        {{1033, 1049}, 1031, 0},
        {{1049, 1033}, 1031, 1},
        {{1049, 1031}, 2057, 0},     // no match, no US English: the first
        {{2057, 1033}, 2057, 0},     // the full identifier, not the primary language
        {{1033, 2057}, 9, 0},        // primary language 9 alone is no match
        {{1049, 1049}, 1049, 0},     // the first such entry
        {{}, 1033, -1},
    };
    for (const auto& c : cases) {
        std::vector<TInstallerLanguageInfo> list;
        // Only LangId varies; Index is set to the entry's position.
        for (int id : c.ids) list.push_back({L"x", id, {}, L"", 0, list.size()});
        EXPECT_EQ(PreselectLanguage(list, c.ui), c.expected) << "ui " << c.ui;
    }
}

TEST(LanguageList, RecognisesLanguageFileNames) {
    EXPECT_TRUE(IsLanguageFileName(L"English.lng"));
    EXPECT_TRUE(IsLanguageFileName(L"Sub\\Russian.LNG"));
    // Only the extension counts, in any case, so a bare ".lng" qualifies while a longer extension
    // or a name without a dot does not.
    EXPECT_TRUE(IsLanguageFileName(L".lng"));
    EXPECT_FALSE(IsLanguageFileName(L"English.lng.bak"));
    EXPECT_FALSE(IsLanguageFileName(L"lng"));
    EXPECT_FALSE(IsLanguageFileName(L"English.lngx"));
}
