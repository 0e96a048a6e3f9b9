/*
 * Checks how argument strings are split into switches, values and leftover text. A table of rows
 * drives both the value lookup and the presence test, so the two must agree on every row. The
 * other tests cover nameless commands from bare text, text that belongs to no switch, the token
 * kinds beneath the parser, and stripping the program name from a full command line. Every case is
 * built from literals, so the tests share no state and may run in any order.
 */
#include "lib/command_line.h"

#include <gtest/gtest.h>

#include "lib/strings.h"

using namespace kwz;

namespace {

// One row of the switch table. For rows with found false, value is empty.
struct SwitchCase {
    const wchar_t* args;
    const wchar_t* name;
    bool found;
    const wchar_t* value;
};

// Each row: argument string, switch asked for, whether it is found, its value.
const SwitchCase kSwitchCases[] = {
    {L"/auto", L"AUTO", true, L""},
    {L"-AUTO", L"AUTO", true, L""},
    {L"/PATH=C:\\Program Files\\Player", L"PATH", true, L"C:\\Program"},
    {L"/PATH C:\\Program Files\\Player", L"PATH", true, L"C:\\Program Files\\Player"},
    {L"/PATH=\"C:\\Program Files\\Player\\\"", L"PATH", true, L"C:\\Program Files\\Player\\"},
    {L"/PATH \"C:\\Program Files\\Player\\\"", L"PATH", true, L"C:\\Program Files\\Player\\"},
    {L"/X=a;b", L"X", true, L"a;b"},
    {L"/X=a /X=b", L"X", true, L"a"},
    {L"x -AUTO", L"AUTO", false, L""},
    {L"/NO-BACKUP", L"NO", true, L"-BACKUP"},
    {L"/NO-BACKUP", L"NOBACKUP", false, L""},
    {L"", L"AUTO", false, L""},
    {L"/A   x    y  /B", L"A", true, L"x    y"},
    {L"/A   x    y  /B", L"B", true, L""},
    {L"/A=b\tc", L"A", true, L"b\tc"},
    {L"/A=it's", L"A", true, L"it's"},
    {L"/A x\ry", L"A", true, L"x;y"},
    {L"/A x\ny /B=1", L"B", true, L"1"},
    {L"/A x C:\\dir", L"A", true, L"x;C:\\dir"},
    {L"/A x \\\\srv\\share", L"A", true, L"x;\\\\srv\\share"},
    {L"/A \" x", L"A", true, L"\" x"},
    {L"/A=\"", L"A", true, L""},
    {L"/A=1 rest /B", L"B", true, L""},
    {L"/AUTO=D:\\Apps\\Player /SILENT", L"AUTO", true, L"D:\\Apps\\Player"},
    {L"/AUTO=D:\\Apps\\Player /SILENT", L"silent", true, L""},
    {L"/ AUTO", L"AUTO", false, L""},
    {L"/SKIPUAC=123 /PATH=\"C:\\a b\\\"", L"PATH", true, L"C:\\a b\\"},
    // A double quote inside a word belongs to the word.
    {L"/A=x\"y", L"A", true, L"x\"y"},
    {L"/A x\"y z\"", L"A", true, L"x\"y z\""},
    {L"/A=a\"b c\" /B", L"A", true, L"a\"b"},
    // A whole switch in quotes reads as the switch with its quoted value.
    {L"\"/AUTO=C:\\x y\"", L"AUTO", true, L"C:\\x y"},
    {L"\"/AUTO=C:\\x y\\\" /SILENT", L"AUTO", true, L"C:\\x y\\"},
    {L"\"/AUTO=C:\\x y\" /SILENT", L"SILENT", true, L""},
    {L"/RUN \"-AUTO=C:\\x y\"", L"AUTO", true, L"C:\\x y"},
    {L"\"/SILENT\" \"/AUTO\" D:\\y", L"AUTO", true, L"D:\\y"},
    {L"\"/NO-BACKUP\"", L"NO", true, L"-BACKUP"},
    {L"x \"-AUTO\"", L"AUTO", false, L""},
    {L"/A=\"/B=1\"", L"A", true, L"/B=1"},
    {L"/A=\"/B=1\"", L"B", false, L""},
    {L"\"/1\"", L"1", false, L""},
};

TEST(CommandLine, SwitchTable) {
    for (const auto& c : kSwitchCases) {
        // Starts from a sentinel so the check shows the lookup always writes its out-parameter: a
        // miss must leave an empty string, not "unchanged".
        std::wstring value = L"unchanged";
        bool found = GetSwitchValue(c.args, c.name, value);
        EXPECT_EQ(found, c.found) << WideToUtf8(c.args) << " / " << WideToUtf8(c.name);
        EXPECT_EQ(WideToUtf8(value), WideToUtf8(c.value)) << WideToUtf8(c.args) << " / " << WideToUtf8(c.name);
        // HasSwitch must match GetSwitchValue's found result on every row, including
        // case-insensitive names such as "silent".
        EXPECT_EQ(HasSwitch(c.args, c.name), c.found) << WideToUtf8(c.args);
    }
}

TEST(CommandLine, BareTextFormsNamelessCommands) {
    // Text before any switch opens a nameless command that takes the rest of the line, dash
    // included. This is why the table finds no AUTO in "x -AUTO".
    auto commands = TKWZCommandLineProcessor::Parse(L"x -AUTO");
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_TRUE(commands[0].Name.empty());
    ASSERT_EQ(commands[0].Values.size(), 1u);
    EXPECT_EQ(WideToUtf8(commands[0].Values[0]), "x -AUTO");

    // What follows the space after /NAME=value belongs to no switch.
    commands = TKWZCommandLineProcessor::Parse(L"/A=1 rest");
    // "/A=1 rest" gives the switch with value 1, then a nameless command holding "rest". As the
    // table shows for "/A=1 rest /B", a later switch is still found.
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(WideToUtf8(commands[1].Name), "");
    EXPECT_EQ(WideToUtf8(commands[1].Values.at(0)), "rest");
}

TEST(CommandLine, StrayText) {
    struct Case { const wchar_t* args; const wchar_t* stray; };
    // Unquoted text after the space that ends an =value is stray, e.g. "Files\YAVO". Quoting the
    // value or separating it with a space leaves none. A value given to SILENT or UPDATE also
    // counts, e.g. "1" from "/silent=1".
    const Case cases[] = {
        {L"/AUTO=C:\\Program Files\\YAVO /SILENT", L"Files\\YAVO"},
        {L"/AUTO=C:\\Program Files\\My App", L"Files\\My App"},
        {L"/AUTO=\"C:\\Program Files\\YAVO\" /SILENT", L""},
        {L"\"/AUTO=C:\\Program Files\\YAVO\" /SILENT", L""},
        {L"/AUTO C:\\Program Files\\YAVO /SILENT", L""},
        {L"/SILENT now /AUTO", L"now"},
        {L"/auto /silent=1", L"1"},
        {L"C:\\YAVO", L"C:\\YAVO"},
        {L"/SKIPUAC=123 /AUTO=C:\\x /PATH=\"C:\\a b\\\"", L""},
        {L"/LANG=ru", L""},
        {L"", L""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WideToUtf8(FindStrayText(c.args, {L"SILENT", L"UPDATE"})), WideToUtf8(c.stray)) << WideToUtf8(c.args);
}

TEST(CommandLine, Tokens) {
    // Traced: "/", "a", "=" are delimiter, word, delimiter. "q r" is quoted with its quotes
    // dropped. A tab and an apostrophe stay inside the word it's. The final unmatched quote
    // becomes LoneQuote.
    auto tokens = TokenizeCommandLine(L"/a=\"q r\" it's\t;\"");
    std::vector<TCommandLineTokenKind> kinds;
    for (auto& t : tokens) kinds.push_back(t.Kind);
    using K = TCommandLineTokenKind;
    std::vector<K> expected = {K::Delimiter, K::Word, K::Delimiter, K::Quoted, K::Space, K::Word, K::Delimiter, K::LoneQuote};
    EXPECT_EQ(kinds, expected);
    EXPECT_EQ(WideToUtf8(tokens[3].Text), "q r");
    EXPECT_EQ(WideToUtf8(tokens[5].Text), "it's\t");

    // A quote inside a word opens no quoted run, so a"b stays one word, followed by a space and c.
    tokens = TokenizeCommandLine(L"a\"b c");
    ASSERT_EQ(tokens.size(), 3u);
    EXPECT_EQ(tokens[0].Kind, K::Word);
    EXPECT_EQ(WideToUtf8(tokens[0].Text), "a\"b");
}

TEST(CommandLine, StripProgramName) {
    struct Case { const wchar_t* line; const wchar_t* args; };
    // The program name may be quoted with double or single quotes, or bare up to whitespace. The
    // arguments are trimmed at both ends. An unclosed leading double quote gives the text after it
    // as arguments.
    const Case cases[] = {
        {L"\"C:\\Program Files\\Setup.exe\" /AUTO /SILENT", L"/AUTO /SILENT"},
        {L"C:\\Setup.exe   /AUTO  ", L"/AUTO"},
        {L"  \t'C:\\a b\\Setup.exe' -x", L"-x"},
        {L"C:\\Setup.exe", L""},
        {L"\"C:\\Setup.exe", L"C:\\Setup.exe"},
        {L"", L""},
        {L"   ", L""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WideToUtf8(StripProgramName(c.line)), WideToUtf8(c.args)) << WideToUtf8(c.line);
}

}  // namespace
