/*
 * Checks TKWZIniFile, a document of named sections of raw text lines, across its whole cycle:
 * loading text, streams and files, reading and writing keys through case-insensitive lookup over
 * those lines, and saving in ANSI, UTF-8 or UTF-16. Small helpers dump an object as
 * Name{line|line} and move bytes through TMemoryStream, so most cases compare a dump or a byte
 * vector with a literal. Groups run from line ends, headers and keys through numbers, hex streams,
 * encodings and saving to Assign, Merge, cost on huge or colliding sections, concurrent readers,
 * change notifications and real files.
 */
#include "lib/ini_file.h"

#include <gtest/gtest.h>


#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <thread>
#include <unordered_map>

#include "lib/exceptions.h"
#include "lib/strings.h"

using namespace kwz;

namespace {

using Bytes = std::vector<uint8_t>;

// The object's sections and lines in one string: name{line|line}...
std::wstring Dump(const TKWZIniFile& ini) {
    std::wstring out;
    for (size_t s = 0; s < ini.SectionCount(); ++s) {
        const TKWZIniFileSection& section = ini.Section(s);
        out += section.Name() + L"{";
        for (size_t i = 0; i < section.Count(); ++i) {
            // The bar goes between lines and never after the last one, so a single empty stored
            // line dumps as Name{} just like a section without lines, and the lines a and empty
            // dump as Name{a|}.
            if (i) out += L"|";
            out += section[i];
        }
        out += L"}";
    }
    return out;
}

std::string Narrow(std::wstring_view text) { return WideToUtf8(text); }

Bytes Save(const TKWZIniFile& ini, std::optional<TKWZTextEncoding> encoding = std::nullopt) {
    TMemoryStream stream;
    ini.SaveToStream(stream, encoding);
    return stream.Bytes();
}

void LoadBytes(TKWZIniFile& ini, const Bytes& bytes) {
    TMemoryStream stream(bytes);
    ini.LoadFromStream(stream);
}

Bytes Concat(const Bytes& a, const Bytes& b) {
    Bytes out = a;
    out.insert(out.end(), b.begin(), b.end());
    return out;
}

// Each char becomes one byte without conversion, so an escape such as \xE9 yields that raw byte,
// which the ANSI and invalid UTF-8 cases rely on.
Bytes Ascii(std::string_view text) { return Bytes(text.begin(), text.end()); }

// --- Line ends -------------------------------------------------------------

struct SplitCase {
    const wchar_t* text;
    const wchar_t* lines;  // as Dump writes them for section S
};

// Loading: empty lines vanish, so every combination of line ends must leave
// exactly the non-empty lines.
TEST(IniFileLineEnds, LoadingSplitsOnEveryLineEnd) {
    // Any mix of CR, LF, CRLF and U+2028 separates lines, including blank lines before the header
    // and at the end; tab, form feed and vertical tab do not end a line and stay in the value.
    const SplitCase cases[] = {
        {L"[S]\r\na=1\r\nb=2", L"S{a=1|b=2}"},
        {L"[S]\na=1\nb=2\n", L"S{a=1|b=2}"},
        {L"[S]\ra=1\rb=2\r", L"S{a=1|b=2}"},
        {L"[S]\u2028a=1\u2028b=2", L"S{a=1|b=2}"},
        {L"[S]\u2028\r\na=1\u2028\rb=2\u2028\n", L"S{a=1|b=2}"},
        {L"[S]\n\ra=1\n\r\n\rb=2", L"S{a=1|b=2}"},
        {L"\r\n\r\n[S]\r\n\r\n\r\na=1\r\n\r\n", L"S{a=1}"},
        {L"[S]\r\na=1\tx\fy\vz", L"S{a=1\tx\fy\vz}"},
    };
    for (const auto& c : cases) {
        TKWZIniFile ini;
        ini.LoadFromText(c.text);
        EXPECT_EQ(Dump(ini), c.lines) << Narrow(c.text);
    }
}

// WriteSectionText keeps empty lines, which makes visible how many line ends
// each combination counts as.
TEST(IniFileLineEnds, SectionTextCountsLineEnds) {
    // CRLF counts once, as does U+2028 followed by CR or CRLF; LF CR, CR CR, LF LF, U+2028 LF and
    // two U+2028 each count twice. Only the one empty piece after a final line end is dropped, and
    // empty text gives a section with no lines.
    const SplitCase cases[] = {
        {L"a\r\nb", L"S{a|b}"},
        {L"a\n\rb", L"S{a||b}"},      // LF CR: two line ends
        {L"a\r\rb", L"S{a||b}"},
        {L"a\n\nb", L"S{a||b}"},
        {L"a\u2028\rb", L"S{a|b}"},
        {L"a\u2028\r\nb", L"S{a|b}"},
        {L"a\u2028\nb", L"S{a||b}"},
        {L"a\u2028\u2028b", L"S{a||b}"},
        {L"a\r\n", L"S{a}"},          // the empty piece after the last end goes
        {L"a\r\n\r\n", L"S{a|}"},
        {L"a\n\r", L"S{a|}"},
        {L"\r\na", L"S{|a}"},
        {L"a", L"S{a}"},
        {L" ", L"S{ }"},
        {L"", L"S{}"},
    };
    for (const auto& c : cases) {
        TKWZIniFile ini;
        ini.WriteSectionText(L"S", c.text);
        EXPECT_EQ(Dump(ini), c.lines) << Narrow(c.text);
    }
}

// --- Headers ---------------------------------------------------------------

TEST(IniFileHeaders, NamesAreNotTrimmedAndRepeatsContinue) {
    // Any line starting with '[' is a header named by the line minus its first and last
    // characters, whatever they are, so a lone '[' gives the empty name. A line starting with
    // anything else, a space included, is ordinary, and ';' or '#' lines are kept as plain lines.
    const SplitCase cases[] = {
        {L"[Common]\nk=1", L"Common{k=1}"},
        {L"[Common] \nk=1", L"Common]{k=1}"},  // trailing space: the bracket stays
        {L"[ Common]\nk=1", L" Common{k=1}"},
        {L"[Common\nk=1", L"Commo{k=1}"},     // first and last character dropped
        {L"[a]b]\nk=1", L"a]b{k=1}"},
        {L"[]\nk=1", L"{k=1}"},
        {L"[\nk=1", L"{k=1}"},
        {L"k=0\nx\n[A]\nk=1", L"A{k=1}"},      // lines before the first header go
        {L" [A]\nk=1", L""},                   // not a header: no section at all
        {L"[A]\nk=1\n[a]\nk=2", L"A{k=1|k=2}"},
        {L"[A]\n[B]\nx=1\n[A]\ny=2", L"A{y=2}B{x=1}"},
        {L"[A]\n[B]\n", L"A{}B{}"},
        {L"[A]\n;c=1\n#d=2\nplain", L"A{;c=1|#d=2|plain}"},
    };
    // A repeated header, matched ignoring case, adds to the earlier section under its first
    // spelling, so sections keep the order of their first appearance.
    for (const auto& c : cases) {
        TKWZIniFile ini;
        ini.LoadFromText(c.text);
        EXPECT_EQ(Dump(ini), c.lines) << Narrow(c.text);
    }
}

TEST(IniFileHeaders, ContinuedSectionReadsFirstLine) {
    TKWZIniFile ini;
    // Both headers feed one section holding k=1 and k=2; lookups give the first value, 1, under
    // either spelling of section and key.
    ini.LoadFromText(L"[A]\r\nk=1\r\n[a]\r\nk=2\r\n");
    EXPECT_EQ(ini.SectionCount(), 1u);
    EXPECT_EQ(ini.ReadString(L"A", L"k"), L"1");
    EXPECT_EQ(ini.ReadString(L"a", L"K"), L"1");
}

// --- Keys and values -------------------------------------------------------

struct ReadCase {
    const wchar_t* key;
    const wchar_t* value;  // nullptr: missing
};

TEST(IniFileKeys, RawSyntaxWithoutCommentsQuotingOrTrimming) {
    TKWZIniFile ini;
    ini.LoadFromText(
        L"[S]\n;c=1\n#x=2\n a = b \nq=\"x y\"\np=C:\\dir\\\ne=a=b\nnoequals\nK=up\n=v\n");
    // Lines split at the first '=' with no trimming, quoting or comment handling: ' a ' is a key
    // with its spaces, e=a=b has value a=b, and a line without '=' has an empty key whose value is
    // the whole line. The empty key finds 'noequals', the earlier of the two keyless lines, and
    // '=v' gives no key 'v'.
    const ReadCase cases[] = {
        {L";c", L"1"},          {L"#x", L"2"},
        {L" a ", L" b "},       {L"a", nullptr},
        {L"q", L"\"x y\""},     {L"p", L"C:\\dir\\"},
        {L"e", L"a=b"},         {L"k", L"up"},
        {L"K", L"up"},          {L"", L"noequals"},  // a line without "=" has an empty key
        {L"noequals", nullptr}, {L"v", nullptr},
    };
    for (const auto& c : cases) {
        std::wstring value;
        bool found = ini.TryReadString(L"S", c.key, value);
        EXPECT_EQ(found, c.value != nullptr) << Narrow(c.key);
        // The value is checked only on a hit; a miss asserts nothing about the out parameter.
        if (found && c.value) EXPECT_EQ(value, c.value) << Narrow(c.key);
        // The lowercase section name shows that section lookup ignores case too.
        EXPECT_EQ(ini.ValueExists(L"s", c.key), c.value != nullptr) << Narrow(c.key);
    }
    EXPECT_EQ(ini.ReadString(L"S", L"missing", L"def"), L"def");
    EXPECT_EQ(ini.ReadString(L"Missing", L"k", L"def"), L"def");
}

TEST(IniFileKeys, DuplicatesReadAndWriteTheFirstAndTakeLatestSpelling) {
    TKWZIniFile ini;
    ini.LoadFromText(L"[S]\nk=1\nx=0\nK=2\n");
    // With k=1 standing before K=2, reads and writes all reach the first line.
    EXPECT_EQ(ini.ReadString(L"S", L"K"), L"1");
    ini.WriteString(L"s", L"K", L"3");
    // The write replaces that line where it stands and the key takes this call's spelling, so k
    // turns into K here and back into k below; K=2 is untouched.
    EXPECT_EQ(Dump(ini), L"S{K=3|x=0|K=2}");
    ini.WriteString(L"S", L"k", L"4");
    EXPECT_EQ(Dump(ini), L"S{k=4|x=0|K=2}");
    ini.DeleteKey(L"S", L"k");
    EXPECT_EQ(Dump(ini), L"S{x=0|K=2}");
    // DeleteKey removes only the first match, after which K=2 becomes the line found.
    EXPECT_EQ(ini.ReadString(L"S", L"k"), L"2");
}

TEST(IniFileKeys, WritesKeepPositionsAndAppendNewKeysAndSections) {
    TKWZIniFile ini;
    ini.LoadFromText(L"[Abc]\na=1\nb=2\n[Z]\nz=1");
    ini.WriteString(L"ABC", L"a", L"9");
    ini.WriteString(L"abc", L"c", L"3");
    ini.WriteString(L"New", L"n", L"");
    ini.WriteInteger(L"Z", L"i", -42);
    ini.WriteBool(L"Z", L"t", true);
    ini.WriteBool(L"Z", L"f", false);
    // Existing keys change in place, a new key follows its section's last line, and a new section
    // follows the last section; the header keeps its spelling Abc despite writes under ABC and
    // abc. Integers are written in decimal, booleans as 1 and 0, and an empty value still writes
    // 'n='.
    EXPECT_EQ(Dump(ini), L"Abc{a=9|b=2|c=3}Z{z=1|i=-42|t=1|f=0}New{n=}");
}

TEST(IniFileKeys, SectionQueriesAndRemoval) {
    TKWZIniFile ini;
    EXPECT_TRUE(ini.IsEmpty());
    ini.LoadFromText(L"[A]\nk=1\nplain\n=v\nK2=2\n[Empty]\n[B]\nx=1");
    EXPECT_FALSE(ini.IsEmpty());
    EXPECT_TRUE(ini.SectionExists(L"empty"));
    EXPECT_FALSE(ini.SectionExists(L"C"));

    // ReadSection replaces the vector's content, so 'stale' goes, and lists only non-empty keys:
    // 'plain' and '=v' both have the empty key and are left out. A missing section gives an empty
    // vector.
    std::vector<std::wstring> keys{L"stale"};
    ini.ReadSection(L"a", keys);
    EXPECT_EQ(keys, (std::vector<std::wstring>{L"k", L"K2"}));
    ini.ReadSection(L"missing", keys);
    EXPECT_TRUE(keys.empty());

    // ReadSectionText returns every stored line, keyless ones included, each followed by CRLF; a
    // section without lines and a missing section both give an empty string.
    EXPECT_EQ(ini.ReadSectionText(L"A"), L"k=1\r\nplain\r\n=v\r\nK2=2\r\n");
    EXPECT_EQ(ini.ReadSectionText(L"Empty"), L"");
    EXPECT_EQ(ini.ReadSectionText(L"missing"), L"");

    // EraseSection reports whether a section was removed, so a second call on the same name gives
    // false.
    EXPECT_TRUE(ini.EraseSection(L"a"));
    EXPECT_FALSE(ini.EraseSection(L"a"));
    EXPECT_EQ(ini.ReadString(L"A", L"k", L"gone"), L"gone");  // no stale last-found section
    EXPECT_EQ(Dump(ini), L"Empty{}B{x=1}");
    ini.Clear();
    EXPECT_TRUE(ini.IsEmpty());
    EXPECT_FALSE(ini.SectionExists(L"B"));
}

#ifdef _WIN32
// The system's comparison covers letters beyond ASCII.
TEST(IniFileKeys, CaseInsensitiveBeyondAscii) {
    TKWZIniFile ini;
    ini.LoadFromText(L"[\u00C4pfel]\n\u0416\u00E9=1");
    // Both names are looked up with the case of every letter reversed, so folding only ASCII
    // letters would miss them.
    EXPECT_EQ(ini.ReadString(L"\u00E4PFEL", L"\u0436\u00C9"), L"1");
}
#endif

// --- Numbers ---------------------------------------------------------------

struct IntCase {
    const wchar_t* value;
    int expected;
};

TEST(IniFileNumbers, ReadInteger) {
    const int def = 7;
    // ReadInteger takes optional leading spaces, an optional sign, then decimal digits or hex
    // after '$' or a lowercase '0x', and must consume the whole value within 32 bits; tabs,
    // trailing spaces, 0X, a sign after '$' and non-ASCII digits give the default. Hex counts as
    // unsigned 32 bits, so $FFFFFFFF, 4294967295, comes back as -1, while decimal 2147483648
    // exceeds int and falls back.
    const IntCase cases[] = {
        {L"12", 12},         {L" 12", 12},          {L"   -12", -12},     {L"+5", 5},
        {L"0012", 12},       {L"$1F", 31},          {L"$1f", 31},         {L"0x1F", 31},
        {L"0X1f", def},      {L"-$10", -16},        {L" -0x10", -16},     {L"2147483647", 2147483647},
        {L"-2147483648", -2147483647 - 1},          {L"$7FFFFFFF", 2147483647},
        {L"$FFFFFFFF", -1},  {L"0", 0},             {L"-0", 0},
        // Everything else gives the default.
        {L"12 ", def},       {L"", def},            {L" ", def},          {L"-", def},
        {L"$", def},         {L"0x", def},          {L"x1F", def},        {L"1.5", def},
        {L"12a", def},       {L"1F", def},          {L"\t12", def},       {L"- 5", def},
        {L"--5", def},       {L"$-5", def},         {L"2147483648", def}, {L"-2147483649", def},
        {L"$100000000", def}, {L"99999999999999999999", def},  {L"\u0663", def},
        {L"true", def},      {L"\uFF11", def},
    };
    for (const auto& c : cases) {
        TKWZIniFile ini;
        ini.WriteString(L"S", L"k", c.value);
        EXPECT_EQ(ini.ReadInteger(L"S", L"k", def), c.expected) << Narrow(c.value);
    }
    TKWZIniFile ini;
    ini.WriteString(L"S", L"other", L"1");
    // A missing key in an existing section and a missing section both give the default.
    EXPECT_EQ(ini.ReadInteger(L"S", L"k", def), def);
    EXPECT_EQ(ini.ReadInteger(L"T", L"k", def), def);
}

TEST(IniFileNumbers, ReadBool) {
    struct BoolCase {
        const wchar_t* value;  // nullptr: key missing
        bool whenDefaultFalse;
        bool whenDefaultTrue;
    };
    // Any nonzero integer reads as true and zero in any accepted form, such as $0, as false; text
    // that is no integer, the empty value included, gives the default exactly like a missing key.
    const BoolCase cases[] = {
        {L"1", true, true},    {L"2", true, true},     {L"-1", true, true},
        {L"0", false, false},  {L"$0", false, false},  {L"yes", false, true},
        {L"true", false, true}, {L"", false, true},    {nullptr, false, true},
    };
    for (const auto& c : cases) {
        TKWZIniFile ini;
        if (c.value) ini.WriteString(L"S", L"k", c.value);
        const char* label = c.value ? "value" : "missing";
        EXPECT_EQ(ini.ReadBool(L"S", L"k", false), c.whenDefaultFalse) << label << " " << Narrow(c.value ? c.value : L"");
        EXPECT_EQ(ini.ReadBool(L"S", L"k", true), c.whenDefaultTrue) << label << " " << Narrow(c.value ? c.value : L"");
    }
    TKWZIniFile ini;
    ini.WriteBool(L"S", L"on", true);
    ini.WriteBool(L"S", L"off", false);
    EXPECT_TRUE(ini.ReadBool(L"S", L"on", false));
    EXPECT_FALSE(ini.ReadBool(L"S", L"off", true));
}

// --- Hexadecimal streams ---------------------------------------------------

TEST(IniFileStreams, ReadStreamDecodesOrLeavesStreamUntouched) {
    struct HexCase {
        const wchar_t* value;
        bool ok;
        Bytes bytes;
    };
    // Only an even count of hex digits of either case decodes, two digits per byte; an empty
    // value, an odd count, a non-hex character, any space, a '$' prefix or non-ASCII digits fail.
    const HexCase cases[] = {
        {L"00FF7fA0", true, {0x00, 0xFF, 0x7F, 0xA0}},
        {L"0a", true, {0x0A}},
        {L"", false, {}},
        {L"ABC", false, {}},
        {L"0G", false, {}},
        {L"0 ", false, {}},
        {L" 00", false, {}},
        {L"$0", false, {}},
        {L"\uFF10\uFF10", false, {}},
    };
    for (const auto& c : cases) {
        TKWZIniFile ini;
        ini.WriteString(L"S", L"icon", c.value);
        // The target holds 'xy' at position 1: on success the decoded bytes replace 'y' from there
        // and the position returns to 0, on failure bytes and position stay as they were.
        TMemoryStream stream(Ascii("xy"));
        stream.SetPosition(1);
        EXPECT_EQ(ini.ReadStream(L"S", L"icon", stream), c.ok) << Narrow(c.value);
        if (c.ok) {
            // Written at the stream's position, then rewound.
            EXPECT_EQ(stream.Bytes(), Concat({'x'}, c.bytes)) << Narrow(c.value);
            EXPECT_EQ(stream.Position(), 0);
        } else {
            EXPECT_EQ(stream.Bytes(), Ascii("xy")) << Narrow(c.value);
            EXPECT_EQ(stream.Position(), 1);
        }
    }
    TKWZIniFile ini;
    TMemoryStream stream;
    EXPECT_FALSE(ini.ReadStream(L"S", L"missing", stream));
}

TEST(IniFileStreams, WriteStreamWritesUpperHexOfWholeStreamAndEmptyDeletes) {
    TKWZIniFile ini;
    Bytes bytes;
    for (int i = 0; i < 256; ++i) bytes.push_back(static_cast<uint8_t>(i));
    TMemoryStream source(bytes);
    source.SetPosition(100);  // the whole stream counts, not the rest
    ini.WriteStream(L"S", L"k", source);
    std::wstring text = ini.ReadString(L"S", L"k");
    // Each byte becomes two uppercase hex digits, so 256 bytes give 512 characters running from
    // 00010203 to FCFDFEFF.
    ASSERT_EQ(text.size(), 512u);
    EXPECT_EQ(text.substr(0, 8), L"00010203");
    EXPECT_EQ(text.substr(504), L"FCFDFEFF");
    TMemoryStream back;
    ASSERT_TRUE(ini.ReadStream(L"S", L"k", back));
    EXPECT_EQ(back.Bytes(), bytes);

    TMemoryStream empty;
    // Writing an empty stream deletes the key instead of storing an empty value.
    ini.WriteStream(L"S", L"k", empty);
    EXPECT_FALSE(ini.ValueExists(L"S", L"k"));
}

// --- Encodings -------------------------------------------------------------

// Text with characters of several scripts, one outside the basic plane.
const wchar_t kUnicodeText[] = L"[Sekce \u0416]\r\nk\u00E9=\u20AC \u4E2D \U0001F600\r\n\r\n";

// In KnownBytes the byte field holds the encoded body without a mark; in the round-trip test it
// holds the byte order mark.
struct EncodingCase {
    TKWZTextEncoding encoding;
    Bytes mark;
};

// The encoder against known bytes: the euro sign and a character beyond the
// basic plane.
TEST(IniFileEncodings, KnownBytes) {
    const std::wstring text = L"k=\u20AC\U0001F600";
    // UTF-8 takes three bytes for the euro sign and four for the other character; UTF-16 takes one
    // unit for the euro sign and a surrogate pair for the other, low byte first in LE and high
    // byte first in BE.
    const EncodingCase cases[] = {
        {TKWZTextEncoding::UTF8, {'k', '=', 0xE2, 0x82, 0xAC, 0xF0, 0x9F, 0x98, 0x80}},
        {TKWZTextEncoding::UTF16LE, {'k', 0, '=', 0, 0xAC, 0x20, 0x3D, 0xD8, 0x00, 0xDE}},
        {TKWZTextEncoding::UTF16BE, {0, 'k', 0, '=', 0x20, 0xAC, 0xD8, 0x3D, 0xDE, 0x00}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EncodeText(text, c.encoding), c.mark);
        // found starts as Ansi, so a pass shows DecodeText set it from the mark rather than
        // keeping the value passed in.
        TKWZTextEncoding found = TKWZTextEncoding::Ansi;
        Bytes file = Concat(ByteOrderMark(c.encoding), c.mark);
        EXPECT_EQ(DecodeText(file.data(), file.size(), found), text);
        EXPECT_EQ(found, c.encoding);
    }
}

TEST(IniFileEncodings, EachUnicodeEncodingRoundTrips) {
    const EncodingCase cases[] = {
        {TKWZTextEncoding::UTF8, {0xEF, 0xBB, 0xBF}},
        {TKWZTextEncoding::UTF16LE, {0xFF, 0xFE}},
        {TKWZTextEncoding::UTF16BE, {0xFE, 0xFF}},
    };
    for (const auto& c : cases) {
        // Loading must detect the encoding from the mark and find section and key ignoring case;
        // saving in the found encoding must reproduce every byte, the trailing blank line
        // included.
        Bytes file = Concat(c.mark, EncodeText(kUnicodeText, c.encoding));
        TKWZIniFile ini;
        LoadBytes(ini, file);
        EXPECT_EQ(ini.Encoding(), c.encoding);
        EXPECT_EQ(ini.ReadString(L"sekce \u0416", L"K\u00E9"), L"\u20AC \u4E2D \U0001F600");
        EXPECT_EQ(Save(ini, ini.Encoding()), file);
    }
}

TEST(IniFileEncodings, AnsiWithoutMark) {
    // The byte expectations hold only for code page 1252, so on other systems the test is skipped.
    if (AnsiCodePage() != 1252) GTEST_SKIP() << "code page " << AnsiCodePage();
    // e-acute and the euro sign in Windows-1252.
    Bytes file = Ascii("[S]\r\nk=caf\xE9 \x80\r\n\r\n");
    TKWZIniFile ini;
    LoadBytes(ini, file);
    EXPECT_EQ(ini.Encoding(), TKWZTextEncoding::Ansi);
    EXPECT_EQ(ini.ReadString(L"S", L"k"), L"caf\u00E9 \u20AC");
    // An ANSI save writes no mark and turns each character back into its single byte.
    EXPECT_EQ(Save(ini, TKWZTextEncoding::Ansi), file);
    // UTF-8 without a mark is ANSI too.
    LoadBytes(ini, Ascii("[S]\r\nk=caf\xC3\xA9"));
    // Each of the two bytes decodes as a character of its own rather than as one UTF-8 sequence.
    EXPECT_EQ(ini.ReadString(L"S", L"k"), L"caf\u00C3\u00A9");
}

TEST(IniFileEncodings, InvalidUtf8IsDecodedAgainAsAnsi) {
    // A UTF-8 mark followed by bytes that are not UTF-8.
    Bytes file = Concat({0xEF, 0xBB, 0xBF}, Ascii("[S]\r\nk=a\xE9z\r\n"));
    TKWZIniFile ini;
    LoadBytes(ini, file);
    // When the bytes after a UTF-8 mark do not decode, the body is read as ANSI and the encoding
    // reported is Ansi.
    EXPECT_EQ(ini.Encoding(), TKWZTextEncoding::Ansi);
    EXPECT_EQ(Dump(ini).substr(0, 5), L"S{k=a");  // the header still counts: the mark is skipped
    if (AnsiCodePage() == 1252) EXPECT_EQ(ini.ReadString(L"S", L"k"), L"a\u00E9z");
}

TEST(IniFileEncodings, MarkOnlyAndOddBytes) {
    TKWZIniFile ini;
    // A file that is only a UTF-16 LE mark gives no sections yet still records the encoding.
    LoadBytes(ini, {0xFF, 0xFE});
    EXPECT_TRUE(ini.IsEmpty());
    EXPECT_EQ(ini.Encoding(), TKWZTextEncoding::UTF16LE);
    // A trailing odd byte of UTF-16 text is dropped.
    LoadBytes(ini, Concat(Concat({0xFE, 0xFF}, EncodeText(L"[S]\nk=v", TKWZTextEncoding::UTF16BE)), {0x41}));
    EXPECT_EQ(ini.Encoding(), TKWZTextEncoding::UTF16BE);
    EXPECT_EQ(Dump(ini), L"S{k=v}");
    // Empty input resets the encoding to Ansi, replacing the UTF-16 BE of the load before.
    LoadBytes(ini, {});
    EXPECT_EQ(ini.Encoding(), TKWZTextEncoding::Ansi);
}

// --- Saving ----------------------------------------------------------------

TEST(IniFileSave, LayoutDropsWhatLoadingIgnores) {
    TKWZIniFile ini;
    ini.LoadFromText(L"lost=1\n\n[A]\r\n\r\nk=1\r\n\r\nplain\n[Empty]\n[B]\u2028x = y \n\n");
    TMemoryStream stream;
    ini.SaveToStream(stream, TKWZTextEncoding::UTF8);
    // Lines before the first header, empty lines and the section without lines vanish; U+2028 ends
    // the B header like any line end; 'x = y ' keeps its spaces; each line ends in CRLF and each
    // section is followed by one empty line.
    EXPECT_EQ(stream.Bytes(), Concat({0xEF, 0xBB, 0xBF}, Ascii("[A]\r\nk=1\r\nplain\r\n\r\n[B]\r\nx = y \r\n\r\n")));
    // Saved again it is unchanged.
    TKWZIniFile again;
    LoadBytes(again, stream.Bytes());
    EXPECT_EQ(Save(again, TKWZTextEncoding::UTF8), stream.Bytes());
}

TEST(IniFileSave, ObjectWithoutLinesWritesOnlyTheMark) {
    TKWZIniFile ini;
    // The section exists but holds no lines, and such a section is not written, so each save holds
    // only its encoding's mark and the ANSI save, having no mark, is empty.
    ini.WriteSectionText(L"Empty", L"");
    EXPECT_EQ(Save(ini), (Bytes{0xFF, 0xFE}));  // UTF-16 LE when no encoding is given
    EXPECT_EQ(Save(ini, TKWZTextEncoding::UTF16BE), (Bytes{0xFE, 0xFF}));
    EXPECT_EQ(Save(ini, TKWZTextEncoding::UTF8), (Bytes{0xEF, 0xBB, 0xBF}));
    EXPECT_EQ(Save(ini, TKWZTextEncoding::Ansi), Bytes{});
    TKWZIniFile none;
    EXPECT_EQ(Save(none), (Bytes{0xFF, 0xFE}));
}

TEST(IniFileSave, WriteSectionTextReplacesLinesAndCreatesSection) {
    TKWZIniFile ini;
    ini.LoadFromText(L"[A]\nold=1\n[B]\nb=1");
    // Writing A replaces all its old lines, keeps the empty line between x=1 and y=2 and drops the
    // piece after the last CRLF; writing C appends a new section at the end.
    ini.WriteSectionText(L"a", L"x=1\r\n\r\ny=2\r\n");
    ini.WriteSectionText(L"C", L"c=3");
    EXPECT_EQ(Dump(ini), L"A{x=1||y=2}B{b=1}C{c=3}");
    EXPECT_EQ(ini.ReadSectionText(L"A"), L"x=1\r\n\r\ny=2\r\n");
    // The stored empty line is saved too, so A's output has a blank line between x=1 and y=2
    // besides the one closing the section.
    EXPECT_EQ(Save(ini, TKWZTextEncoding::UTF8),
              Concat({0xEF, 0xBB, 0xBF}, Ascii("[A]\r\nx=1\r\n\r\ny=2\r\n\r\n[B]\r\nb=1\r\n\r\n[C]\r\nc=3\r\n\r\n")));
}

// --- Assign and Merge --------------------------------------------------------

TEST(IniFileCopy, AssignCopiesThroughUtf16) {
    TKWZIniFile source;
    LoadBytes(source, Concat({0xEF, 0xBB, 0xBF}, Ascii("[A]\r\nk=1\r\n[Empty]\r\n[B]\r\nplain\r\n")));
    ASSERT_EQ(source.Encoding(), TKWZTextEncoding::UTF8);
    TKWZIniFile copy;
    // The copy starts with ANSI and a section of its own, both of which Assign replaces.
    copy.SetEncoding(TKWZTextEncoding::Ansi);
    copy.WriteString(L"Old", L"o", L"1");
    copy.Assign(&source);
    EXPECT_EQ(Dump(copy), L"A{k=1}B{plain}");  // sections without lines are not carried
    // The encoding becomes UTF-16 LE, neither the source's UTF-8 nor the copy's earlier ANSI.
    EXPECT_EQ(copy.Encoding(), TKWZTextEncoding::UTF16LE);

    copy.Assign(&copy);
    EXPECT_EQ(Dump(copy), L"A{k=1}B{plain}");
    copy.Assign(nullptr);
    EXPECT_TRUE(copy.IsEmpty());
}

TEST(IniFileCopy, MergeBothWays) {
    const wchar_t* here = L"[A]\na=1\nb=2\n[B]\nx=1";
    const wchar_t* other = L"[a]\nB=20\nc=30\nnoequals\n=v\nc=31\n[C]\nc1\n=v\nk=v";
    struct MergeCase {
        bool overwrite;
        const wchar_t* expected;
    };
    // Sections and keys match ignoring case. Without overwrite only keys absent here are added, so
    // c=30 joins and b=2 stays; with overwrite B=20 replaces b=2 in place, spelling included. Only
    // the first of the duplicate c lines counts, keyless lines are not merged into an existing
    // section, and the new section C is copied whole with its keyless lines.
    const MergeCase cases[] = {
        {false, L"A{a=1|b=2|c=30}B{x=1}C{c1|=v|k=v}"},
        {true, L"A{a=1|B=20|c=30}B{x=1}C{c1|=v|k=v}"},
    };
    for (const auto& c : cases) {
        TKWZIniFile ini;
        ini.LoadFromText(here);
        TKWZIniFile source;
        source.LoadFromText(other);
        ini.Merge(source, c.overwrite);
        EXPECT_EQ(Dump(ini), c.expected) << c.overwrite;
        // Merge leaves the source unchanged.
        EXPECT_EQ(Dump(source), L"a{B=20|c=30|noequals|=v|c=31}C{c1|=v|k=v}");
    }
}

// A language of a quarter million keys in one section laid over an English
// of the same size, and a section of one key repeated as often: loading and
// merging cost time linear in the lines, and a lookup costs the same wherever
// its key stands (two million reads of the last key: a walk along the lines
// would take the better part of an hour; the suite's time-out is the bound).
TEST(IniFileCopy, LargeSectionsLoadAndMergeInLinearTime) {
    constexpr int n = 250000;
    std::wstring english = L"[S]\n", language = L"[s]\n";
    for (int i = 0; i < n; ++i) {
        english += L"K" + std::to_wstring(i) + L"=e\n";
        language += L"k" + std::to_wstring(i) + L"=l" + std::to_wstring(i) + L"\n";
    }
    english += L"[D]\nsame=e\n";
    language += L"[D]\n";
    for (int i = 0; i < n; ++i) language += L"same=" + std::to_wstring(i) + L"\n";
    TKWZIniFile ini;
    ini.LoadFromText(english);
    TKWZIniFile source;
    source.LoadFromText(language);
    // Each language key differs from an English one only in case, so the overwrite replaces values
    // in place and S keeps n lines; of the n 'same' lines in D only the first, 0, is taken.
    ini.Merge(source, true);
    ASSERT_EQ(ini.SectionCount(), 2u);
    EXPECT_EQ(ini.Section(0).Count(), size_t(n));
    EXPECT_EQ(ini.ReadString(L"S", L"K0"), L"l0");
    EXPECT_EQ(ini.ReadString(L"S", L"k249999"), L"l249999");
    EXPECT_EQ(ini.Section(1).Count(), 1u);
    EXPECT_EQ(ini.ReadString(L"D", L"same"), L"0");
    size_t found = 0;
    for (int i = 0; i < 2000000; ++i) found += ini.ValueExists(L"S", L"K249999");
    EXPECT_EQ(found, 2000000u);
}

// Keys made to share one hash cost no more than any others. FNV-1a gives
// pairs of six-character blocks that lead from one state to the same next
// state (found by a birthday search), so every choice of one block from each
// of 16 pairs hashes alike: 65,536 such keys load and are all found, where an
// index by hash would compare each with all the others.
TEST(IniFileCopy, KeysThatShareOneHashStayFast) {
    // One FNV-1a round per byte: xor the byte in, then multiply by the 32-bit FNV prime; the start
    // state 2166136261 below is the FNV offset basis.
    auto step = [](uint32_t h, const std::string& s) {
        for (char c : s) h = (h ^ static_cast<uint8_t>(c)) * 16777619u;
        return h;
    };
    const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::mt19937 random(1);
    uint32_t state = 2166136261u;
    std::vector<std::pair<std::string, std::string>> pairs;
    // Each round draws random six-character blocks from the current state until two different
    // blocks reach the same state, then continues from that state, so each pair can follow any key
    // built before it.
    while (pairs.size() < 16) {
        std::unordered_map<uint32_t, std::string> seen;
        for (;;) {
            std::string block(6, ' ');
            for (char& c : block) c = alphabet[random() % 36];
            const auto [it, added] = seen.emplace(step(state, block), block);
            // Drawing the same block twice is no collision, so only a different block with the
            // same hash ends the search.
            if (!added && it->second != block) {
                pairs.emplace_back(it->second, block);
                state = it->first;
                break;
            }
        }
    }
    // Each pair doubles the list, giving 2^16 = 65,536 distinct keys of 96 characters that all end
    // in the same hash state.
    std::vector<std::string> keys{""};
    for (const auto& [a, b] : pairs) {
        std::vector<std::string> next;
        for (const std::string& key : keys) next.push_back(key + a);
        for (const std::string& key : keys) next.push_back(key + b);
        keys.swap(next);
    }
    std::wstring text = L"[S]\n";
    for (const std::string& key : keys) text += Utf8ToWide(key) + L"=x\n";
    TKWZIniFile ini;
    ini.LoadFromText(text);
    ASSERT_EQ(ini.Section(0).Count(), keys.size());
    size_t found = 0;
    for (const std::string& key : keys) found += ini.ValueExists(L"S", Utf8ToWide(key));
    EXPECT_EQ(found, keys.size());
}

// --- Readers on several threads --------------------------------------------

// Several threads read one freshly loaded document at once, each looking up
// every key of every section; all of them must find every value. Long keys
// widen the moment in which a lookup could meet a line whose key is only
// half known.
TEST(IniFileThreads, ConcurrentReadersFindEveryKey) {
    constexpr int kSections = 4, kKeys = 300, kThreads = 3, kDocuments = 40;
    const std::wstring stem(150, L'k');
    std::wstring text;
    for (int s = 0; s < kSections; ++s) {
        text += L"[Section" + std::to_wstring(s) + L"]\r\n";
        for (int k = 0; k < kKeys; ++k) text += stem + std::to_wstring(k) + L"=" + std::to_wstring(s * kKeys + k) + L"\r\n";
    }
    for (int round = 0; round < kDocuments; ++round) {
        TKWZIniFile ini;
        ini.LoadFromText(text);
        std::atomic<int> ready{0};
        std::atomic<int> misses{0};
        std::vector<std::thread> readers;
        for (int t = 0; t < kThreads; ++t) {
            readers.emplace_back([&, t] {
                // Each thread waits until all have started, so their lookups overlap as much as
                // possible.
                ++ready;
                while (ready.load() < kThreads) std::this_thread::yield();
                for (int k = 0; k < kKeys; ++k) {
                    for (int i = 0; i < kSections; ++i) {
                        const int s = (i + t) % kSections;  // the threads alternate between sections
                        // Headers say 'Section' while lookups use 'section', so each read also
                        // folds case; -1 cannot match since every stored value is non-negative.
                        const int value = ini.ReadInteger(L"section" + std::to_wstring(s), stem + std::to_wstring(k), -1);
                        if (value != s * kKeys + k) ++misses;
                    }
                }
            });
        }
        for (auto& reader : readers) reader.join();
        ASSERT_EQ(misses.load(), 0) << "document " << round;
    }
}

// --- Changes ---------------------------------------------------------------

TEST(IniFileChanges, EveryChangeNotifiesOnceOutsideBrackets) {
    TKWZIniFile ini;
    int calls = 0;
    ini.OnChanged = [&calls] { ++calls; };
    struct Step {
        const char* what;
        std::function<void()> run;
        int notifications;
    };
    TMemoryStream hex(Bytes{1, 2});
    // Each changing call notifies once however many lines it touches, as LoadFromText, Merge and
    // Assign show; nested BeginUpdate and EndUpdate gather three writes into one notification when
    // the outer bracket closes, an empty bracket sends none, and reads send none.
    const Step steps[] = {
        {"WriteString", [&] { ini.WriteString(L"S", L"k", L"v"); }, 1},
        {"WriteInteger", [&] { ini.WriteInteger(L"S", L"i", 1); }, 1},
        {"WriteBool", [&] { ini.WriteBool(L"S", L"b", true); }, 1},
        {"WriteStream", [&] { ini.WriteStream(L"S", L"h", hex); }, 1},
        {"WriteSectionText", [&] { ini.WriteSectionText(L"T", L"a\nb"); }, 1},
        {"DeleteKey", [&] { ini.DeleteKey(L"S", L"k"); }, 1},
        {"EraseSection", [&] { ini.EraseSection(L"T"); }, 1},
        {"LoadFromText", [&] { ini.LoadFromText(L"[A]\na=1\n[B]\nb=1"); }, 1},
        {"Merge", [&] {
             TKWZIniFile other;
             other.LoadFromText(L"[A]\nx=1\ny=2\n[C]\nc=1");
             ini.Merge(other, true);
         }, 1},
        {"Assign", [&] {
             TKWZIniFile other;
             other.LoadFromText(L"[Z]\nz=1");
             ini.Assign(&other);
         }, 1},
        {"bracket", [&] {
             ini.BeginUpdate();
             ini.WriteString(L"S", L"a", L"1");
             ini.BeginUpdate();
             ini.WriteString(L"S", L"b", L"1");
             ini.EndUpdate();
             ini.WriteString(L"S", L"c", L"1");
             ini.EndUpdate();
         }, 1},
        {"empty bracket", [&] {
             ini.BeginUpdate();
             ini.EndUpdate();
         }, 0},
        {"reads", [&] {
             ini.ReadString(L"S", L"a");
             ini.ReadInteger(L"S", L"a", 0);
             ini.SectionExists(L"S");
         }, 0},
        {"Clear", [&] { ini.Clear(); }, 1},
    };
    for (const auto& step : steps) {
        calls = 0;
        ini.SetModified(false);
        step.run();
        EXPECT_EQ(calls, step.notifications) << step.what;
        // Modified must be set exactly when a notification was sent.
        EXPECT_EQ(ini.Modified(), step.notifications > 0) << step.what;
    }
}

TEST(IniFileChanges, StreamErrorInsideLoadClosesTheBracket) {
    // Read throws on its first call, so the exception leaves LoadFromStream mid-load; the later
    // write must still reach OnChanged.
    class TFailingStream : public TMemoryStream {
    public:
        size_t Read(void*, size_t) override { throw EReadError(); }
    };
    TKWZIniFile ini;
    int calls = 0;
    ini.OnChanged = [&calls] { ++calls; };
    TFailingStream failing;
    EXPECT_THROW(ini.LoadFromStream(failing), EReadError);
    ini.WriteString(L"S", L"k", L"v");
    EXPECT_EQ(calls, 1);  // not swallowed by a bracket left open
}

// --- Files -----------------------------------------------------------------

class IniFileFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // Each test gets its own folder named after the run's random seed and the test name,
        // removed first so leftovers from an earlier run cannot interfere.
        dir_ = std::filesystem::temp_directory_path() /
               ("ini_file_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override {
        // Errors are collected instead of thrown, and owner permissions are added back first so a
        // file a test made read-only can be deleted.
        std::error_code ec;
        std::filesystem::permissions(dir_ / "file.ini", std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(dir_, ec);
    }
    std::wstring Path(const char* name) const { return (dir_ / name).wstring(); }
    Bytes ReadFile(const char* name) const {
        std::ifstream in(dir_ / name, std::ios::binary);
        return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    void WriteFile(const char* name, const Bytes& bytes) const {
        std::ofstream out(dir_ / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    bool Exists(const char* name) const { return std::filesystem::exists(dir_ / name); }

    std::filesystem::path dir_;
};

TEST_F(IniFileFiles, Utf8WithMarkStaysUtf8AfterUpdateFile) {
    Bytes original = Concat({0xEF, 0xBB, 0xBF}, Ascii("[S]\r\nk=\xD0\x96\r\n\r\n"));
    WriteFile("file.ini", original);
    // The constructor taking a path loads the file at once and leaves the object unmodified.
    TKWZIniFile ini(Path("file.ini"));
    EXPECT_EQ(ini.FileName(), Path("file.ini"));
    EXPECT_FALSE(ini.Modified());
    EXPECT_EQ(ini.ReadString(L"S", L"k"), L"\u0416");
    EXPECT_TRUE(ini.UpdateFile());  // unmodified: nothing written
    ini.WriteString(L"S", L"n", L"\u00E9");
    EXPECT_TRUE(ini.Modified());
    EXPECT_TRUE(ini.UpdateFile());
    EXPECT_FALSE(ini.Modified());
    // The save keeps the UTF-8 mark found on load and adds n after k.
    EXPECT_EQ(ReadFile("file.ini"), Concat({0xEF, 0xBB, 0xBF}, Ascii("[S]\r\nk=\xD0\x96\r\nn=\xC3\xA9\r\n\r\n")));
}

TEST_F(IniFileFiles, MissingFileLeavesObjectEmptyAndUpdateFileCreatesIt) {
    TKWZIniFile ini;
    ini.WriteString(L"Old", L"o", L"1");
    // Loading a missing file drops earlier content, records the name and leaves the object
    // unmodified.
    ini.LoadFromFile(Path("missing.ini"));
    EXPECT_TRUE(ini.IsEmpty());
    EXPECT_FALSE(ini.Modified());
    EXPECT_EQ(ini.FileName(), Path("missing.ini"));
    EXPECT_TRUE(ini.UpdateFile());
    EXPECT_FALSE(Exists("missing.ini"));  // nothing changed since the load
    ini.WriteString(L"S", L"k", L"v");
    EXPECT_TRUE(ini.UpdateFile());
    // The created file is UTF-16 LE with its mark.
    EXPECT_EQ(ReadFile("missing.ini"), Concat({0xFF, 0xFE}, EncodeText(L"[S]\r\nk=v\r\n\r\n", TKWZTextEncoding::UTF16LE)));
}

TEST_F(IniFileFiles, SaveToFileResults) {
    TKWZIniFile ini;
    ini.WriteString(L"S", L"k", L"v");
    // Failures come back as false: first a missing folder, then a path naming a folder.
    EXPECT_FALSE(ini.SaveToFile(Path("no-such-folder/file.ini")));
    EXPECT_FALSE(ini.SaveToFile(dir_.wstring()));  // a folder
    EXPECT_TRUE(ini.SaveToFile(Path("file.ini"), TKWZTextEncoding::UTF8));
    std::filesystem::permissions(dir_ / "file.ini",
                                 std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                                     std::filesystem::perms::others_read);
    ini.WriteString(L"S", L"k", L"w");
    EXPECT_TRUE(ini.SaveToFile(Path("file.ini"), TKWZTextEncoding::UTF8));  // read-only is replaced
    EXPECT_EQ(ReadFile("file.ini"), Concat({0xEF, 0xBB, 0xBF}, Ascii("[S]\r\nk=w\r\n\r\n")));
}

TEST_F(IniFileFiles, LargeFileCrossesTheBufferAndAutoSaveWrites) {
    std::wstring text = L"[Big]\r\n";
    for (int i = 0; i < 20000; ++i) text += L"key" + std::to_wstring(i) + L"=value number " + std::to_wstring(i) + L"\r\n";
    text += L"\r\n";
    Bytes file = Concat({0xFF, 0xFE}, EncodeText(text, TKWZTextEncoding::UTF16LE));
    // 20,000 lines of roughly 28 characters at two bytes each come to over 1 MB, well past the
    // 524,288 bytes this assertion demands.
    ASSERT_GT(file.size(), 2u * 256 * 1024);
    WriteFile("file.ini", file);
    {
        // The true argument makes the object save on destruction: the change to key0 reaches the
        // file when ini leaves this block, which the reread below checks.
        TKWZIniFile ini(Path("file.ini"), true);
        EXPECT_EQ(ini.ReadString(L"big", L"KEY19999"), L"value number 19999");
        // Saving with no encoding given reproduces the loaded UTF-16 LE file byte for byte.
        EXPECT_EQ(Save(ini), file);
        ini.WriteString(L"Big", L"key0", L"changed");
    }
    TKWZIniFile reread(Path("file.ini"));
    EXPECT_EQ(reread.ReadString(L"Big", L"key0"), L"changed");
    EXPECT_EQ(reread.ReadString(L"Big", L"key1"), L"value number 1");
    // The saved file keeps the encoding it was loaded with.
    EXPECT_EQ(reread.Encoding(), TKWZTextEncoding::UTF16LE);
}

}  // namespace
