// The library's inline formatting: what marks up and what stays text, links
// limited to web and mail addresses, line layout, and "%s" formatting.
#include "lib/formatted_text.h"

#include <gtest/gtest.h>

#include "lib/strings.h"

using kwz::TFormattedRun;

namespace {

// A run lists its text, then the bold flag, the italic flag and the link target; fields left out
// keep their defaults.
struct ParseCase {
    const wchar_t* text;
    std::vector<TFormattedRun> runs;
};

TEST(FormattedText, ParsesMarkupAndKeepsEverythingElse) {
    const ParseCase cases[] = {
        {L"plain", {{L"plain"}}},
        {L"a <b>bold <I>both</i></B> end", {{L"a "}, {L"bold ", true}, {L"both", true, true}, {L" end"}}},
        {L"<b>open to the end", {{L"open to the end", true}}},
        {L"x</b></a>y", {{L"xy"}}},
        {L"<a href=\"https://e.example/\">site</a>.", {{L"site", false, false, L"https://e.example/"}, {L"."}}},
        {L"<a  HREF = 'mailto:x@e.example' >mail", {{L"mail", false, false, L"mailto:x@e.example"}}},
        // Unknown tags, stray marks and unfinished tags are text.
        {L"1 < 2 & <u>u</u> <a>x</a> <b", {{L"1 < 2 & <u>u</u> <a>x <b"}}},
        {L"&lt;b&gt; &amp;amp; &quot;&nbsp;", {{L"<b> &amp; \"&nbsp;"}}},
        // Only web and mail addresses link: the shell would start a program.
        {L"<a href=\"C:\\Windows\\notepad.exe\">run</a> <a href=\"file:///c:/x\">f</a>", {{L"run f"}}},
        {L"see https://e.example/a?b=1, or (http://e.example/x).",
         {{L"see "}, {L"https://e.example/a?b=1", false, false, L"https://e.example/a?b=1"}, {L", or ("},
          {L"http://e.example/x", false, false, L"http://e.example/x"}, {L")."}}},
        {L"nohttps://e.example https:// x", {{L"nohttps://e.example https:// x"}}},
        {L"a\r\nb\rc", {{L"a\nb\nc"}}},
    };
    // Whole vectors are compared, so neighbouring text with the same formatting must come back as
    // one run, as "x</b></a>y" gives the single run "xy".
    for (const ParseCase& c : cases) EXPECT_EQ(kwz::ParseFormattedText(c.text), c.runs) << kwz::WideToUtf8(c.text);
}

// Every character 10 wide and 20 high, bold ones 12 wide.
kwz::TTextExtent Measure(const TFormattedRun& run, std::wstring_view text) {
    // Only the Bold flag changes width: bold "ef" measures 24, plain " gh" measures 30.
    return {static_cast<int>(text.size()) * (run.Bold ? 12 : 10), 20};
}

TEST(FormattedText, LaysOutWordsInLines) {
    const auto runs = kwz::ParseFormattedText(L"ab cd <b>ef</b> gh\nij");
    struct Expected {
        const wchar_t* text;
        int left, top;
    };
    struct LayoutCase {
        int width;
        std::vector<Expected> pieces;
    } cases[] = {
        {0, {{L"ab cd ", 0, 0}, {L"ef", 60, 0}, {L" gh", 84, 0}, {L"ij", 0, 20}}},
        {80, {{L"ab cd ", 0, 0}, {L"ef", 0, 20}, {L" gh", 24, 20}, {L"ij", 0, 40}}},
        {15, {{L"ab ", 0, 0}, {L"cd ", 0, 20}, {L"ef", 0, 40}, {L" ", 24, 40}, {L"gh", 0, 60}, {L"ij", 0, 80}}},
    };
    // Width 0 keeps everything on one line up to the newline: "ab cd " ends at 60 and bold "ef" at
    // 84. At 80, "ef" would end at 84, so it moves down a line. At 15 each word gets its own line
    // even though it is wider than the limit, and the space after "ef" stays on that word's line.
    for (const LayoutCase& c : cases) {
        const auto pieces = kwz::LayoutFormattedText(runs, c.width, Measure);
        ASSERT_EQ(pieces.size(), c.pieces.size()) << c.width;
        for (size_t i = 0; i < pieces.size(); ++i) {
            EXPECT_EQ(pieces[i].Text, c.pieces[i].text) << c.width << " " << i;
            EXPECT_EQ(pieces[i].Left, c.pieces[i].left) << c.width << " " << i;
            EXPECT_EQ(pieces[i].Top, c.pieces[i].top) << c.width << " " << i;
        }
    }
}

TEST(Strings, FormatsStringArguments) {
    // Each %s takes the next argument, %% gives one percent, and a %s with no argument left
    // becomes empty.
    EXPECT_EQ(kwz::FormatStrings(L"%s by %s: 100%% %s", {L"A", L"B"}), L"A by B: 100% ");
    // Other sequences and a lone trailing % stay as written, and an argument containing %s is not
    // expanded again.
    EXPECT_EQ(kwz::FormatStrings(L"%d %s%", {L"%s"}), L"%d %s%");
}

}  // namespace
