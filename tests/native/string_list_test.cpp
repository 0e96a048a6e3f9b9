/*
 * Tests TKWZStringList. It splits text into lines on CRLF, LF or CR and reads name=value pairs,
 * matching names without regard to case. When loading from a stream it detects UTF-8 and UTF-16LE
 * by their byte order marks, and it can remove duplicate lines without regard to case.
 */
#include "lib/string_list.h"

#include <gtest/gtest.h>

#include "lib/strings.h"

using kwz::TKWZStringList;

TEST(StringList, SplitsLinesAndReadsValuesByName) {
    const struct {
        const wchar_t* text;
        std::vector<std::wstring> lines;
    } cases[] = {
        {L"a\r\nb\nc\rd", {L"a", L"b", L"c", L"d"}},
        {L"a\r\n", {L"a"}},
        {L"a\r\n\r\nb", {L"a", L"", L"b"}},
        {L"\n", {L""}},
        {L"", {}},
        {L"a\n\rb", {L"a", L"", L"b"}},  // LF CR is two line ends
    };
    for (const auto& c : cases) {
        TKWZStringList list;
        list.SetText(c.text);
        EXPECT_EQ(std::vector<std::wstring>(list.begin(), list.end()), c.lines) << kwz::WideToUtf8(c.text);
    }

    TKWZStringList list;
    list.SetText(L"I0=addons.png\r\nCL=/S %s\r\ncl=second\r\nnovalue\r\nEq=a=b\r\n=empty name");
    EXPECT_EQ(list.Values(L"i0"), L"addons.png");
    EXPECT_EQ(list.Values(L"CL"), L"/S %s");  // the first line of the name
    EXPECT_EQ(list.Values(L"Eq"), L"a=b");
    EXPECT_EQ(list.Values(L"novalue"), L"");
    EXPECT_EQ(list.IndexOfName(L"novalue"), -1);
    EXPECT_EQ(list.IndexOfName(L""), 5);
    // Text joins the lines with CRLF.
    EXPECT_EQ(list.Text().substr(0, 15), L"I0=addons.png\r\n");
}

TEST(StringList, RecognisesTheEncodingByByteOrderMark) {
    const std::wstring text = L"L0=\u0414\u043E\u043F\u043E\u043B\u043D\u0435\u043D\u0438\u044F\r\nP4=x.exe\r\n";
    std::vector<uint8_t> utf8 = {0xEF, 0xBB, 0xBF}, utf16 = {0xFF, 0xFE};
    const std::string u8 = kwz::WideToUtf8(text);
    utf8.insert(utf8.end(), u8.begin(), u8.end());
    const auto u16 = kwz::WideToUtf16LE(text);
    utf16.insert(utf16.end(), u16.begin(), u16.end());
    for (const auto& bytes : {utf8, utf16}) {
        kwz::TMemoryStream stream(bytes);
        TKWZStringList list;
        list.LoadFromStream(stream);
        ASSERT_EQ(list.Count(), 2u);
        // substr(3, 10) is the ten Cyrillic characters after "L0=", which both encodings must
        // decode alike.
        EXPECT_EQ(list.Values(L"L0"), text.substr(3, 10));
        EXPECT_EQ(list.Values(L"P4"), L"x.exe");
    }
}

TEST(StringList, RemoveDuplicatesKeepsTheFirstOccurrenceIgnoringCase) {
    TKWZStringList list;
    // The lowercase c:\a\X.DLL and the repeated C:\B\y are dropped; first occurrences keep their
    // order.
    list.SetText(L"C:\\A\\x.dll\r\nC:\\B\\y\r\nc:\\a\\X.DLL\r\nC:\\B\\y\r\nC:\\C\r\n");
    list.RemoveDuplicatesIgnoreCase();
    EXPECT_EQ(list.Text(), L"C:\\A\\x.dll\r\nC:\\B\\y\r\nC:\\C\r\n");
}
