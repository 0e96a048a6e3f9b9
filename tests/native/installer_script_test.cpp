/*
 * Tests of TInstallerScript: loading an installer script from memory into license, component,
 * shortcut and action groups plus a setting list, lookup by language family, display names, and
 * variable expansion through an IInstallerVariables source. Parse wraps the text in a
 * TMemoryStream and returns a freshly loaded script, so no test shares state with another.
 * RecordingVariables logs which values an expansion asks for and in what order, so tests check the
 * sequence of requests as well as the text. The last test loads one script in three encodings and
 * expects identical wide strings.
 */
#include "core/package/installer_script.h"

#include <gtest/gtest.h>

#include <memory>

#include <stdexcept>
#include <string>
#include <vector>

#include "lib/strings.h"

namespace {

// The text's bytes go into the stream unchanged, so the declared encoding or a byte order mark
// decides the decoding; a load error propagates to the caller.
std::unique_ptr<TInstallerScript> Parse(const std::string& xml) {
    kwz::TMemoryStream stream(std::vector<uint8_t>(xml.begin(), xml.end()));
    auto script = std::make_unique<TInstallerScript>();
    script->LoadFromStream(stream);
    return script;
}

// Element and attribute names in mixed case throughout: they compare
// ignoring ASCII case.
const char* const kScript = R"(<?xml version="1.0" encoding="utf-8"?>
<Installer>
  <SETUP>
    <License>
      <File name="license_ru.rtf" lang-family="RU"/>
      <File NAME="license_en.rtf" Lang-Family="EN"/>
    </License>
    <license><File name="ignored.rtf"/></license>
  </SETUP>
  <Product>
    <settings>
      <Setting name="ProductName" value="YAVO"/>
      <Other NAME="HomePage" VALUE="https://example.invalid/"/>
      <Setting name="productname" value="Later wins"/>
      <Setting name="Equation" value="a=b=c"/>
    </settings>
    <components>
      <File name="$DEST\YAVO.exe"/>
      <Folder name="skipped"/>
      <File name="$DEST\Lang\Russian.lng" lang-family="RU">Lang\Russian.lng</File>
      <file>no name</file>
    </components>
    <Components>readme.txt</Components>
    <Shortcuts><File name="$DESKTOP\$NAME.lnk">$DEST\YAVO.exe</File></Shortcuts>
    <Actions>
      <File name="$DEST\YAVO.exe">RunPlayer</File>
      <File name="$DEST\Readme.txt"/>
    </Actions>
    <Unknown><File name="x"/></Unknown>
  </Product>
</Installer>)";

}  // namespace

// kScript repeats elements and adds ones the loader skips; the counts below show what is kept and
// in which list.
TEST(InstallerScript, LoadsTheFiveLists) {
    const auto owned = Parse(kScript);
    const TInstallerScript& script = *owned;

    ASSERT_EQ(script.License.Count(), 2u);  // only the first "license" under the first "setup"
    EXPECT_EQ(script.License.Items(0).Name, L"license_ru.rtf");
    EXPECT_EQ(script.License.Items(1).LangFamily, L"EN");

    // Two "Components" elements load into one list; the second is the short form.
    ASSERT_EQ(script.Components.Count(), 4u);
    // A File with a name but no text leaves Text empty, and its display name falls back to the
    // file part of Name.
    EXPECT_EQ(script.Components.Items(0).Name, L"$DEST\\YAVO.exe");
    EXPECT_EQ(script.Components.Items(0).Text, L"");
    EXPECT_EQ(script.Components.Items(0).GetDisplayName(), L"YAVO.exe");
    EXPECT_EQ(script.Components.Items(1).Text, L"Lang\\Russian.lng");
    EXPECT_EQ(script.Components.Items(1).LangFamily, L"RU");
    EXPECT_EQ(script.Components.Items(2).Name, L"");  // "File" without "name"
    EXPECT_EQ(script.Components.Items(2).Text, L"no name");
    // The short form, a Components element holding only text, becomes an entry whose Name is that
    // text and whose Text is empty.
    EXPECT_EQ(script.Components.Items(3).Name, L"readme.txt");
    EXPECT_EQ(script.Components.Items(3).Text, L"");
    EXPECT_EQ(script.Components.Items(3).GetDisplayName(), L"readme.txt");

    // The display name of a shortcut is its text, the link target, not the .lnk name.
    ASSERT_EQ(script.Shortcuts.Count(), 1u);
    EXPECT_EQ(script.Shortcuts.Items(0).GetDisplayName(), L"$DEST\\YAVO.exe");
    ASSERT_EQ(script.Actions.Count(), 2u);
    // "RunPlayer" is the text, so it wins over the name; the second action has no text and shows
    // the file part of its name.
    EXPECT_EQ(script.Actions.Items(0).GetDisplayName(), L"RunPlayer");
    EXPECT_EQ(script.Actions.Items(1).GetDisplayName(), L"Readme.txt");

    // All four entries are kept, the Other element and the repeated name included; GetSetting
    // ignores case and returns the later of the two ProductName values.
    EXPECT_EQ(script.Settings.size(), 4u);
    EXPECT_EQ(script.GetSetting(L"PRODUCTNAME"), L"Later wins");
    EXPECT_EQ(script.GetSetting(L"HomePage"), L"https://example.invalid/");
    // The value is taken whole, equals signs included.
    EXPECT_EQ(script.GetSetting(L"Equation"), L"a=b=c");
    EXPECT_EQ(script.GetSetting(L"Product"), L"");  // a prefix of a name is no match
    EXPECT_EQ(script.GetSetting(L"Missing"), L"");
}

// An empty input, a comment alone, an empty root, an empty license and a setup holding an unknown
// element all load without error and yield nothing.
TEST(InstallerScript, MissingPartsGiveEmptyLists) {
    for (const char* xml : {"", "<!-- nothing -->", "<root/>", "<root><setup/><license/></root>",
                            "<root><Setup><Other/></Setup><product/></root>"}) {
        SCOPED_TRACE(xml);
        const auto script = Parse(xml);
        EXPECT_EQ(script->License.Count() + script->Components.Count() + script->Actions.Count() +
                      script->Shortcuts.Count() + script->Settings.size(),
                  0u);
    }
    // The short form needs a text, and whitespace between elements is none.
    EXPECT_EQ(Parse("<r><product><Components>\n  </Components></product></r>")->Components.Count(), 0u);
}

// An unbalanced tag throws kwz::EXMLError naming the script and the position; only the prefix up
// to the column is compared, so the column number itself is not checked.
TEST(InstallerScript, MalformedXmlNamesTheScript) {
    try {
        Parse("<r><product></r>");
        FAIL() << "no error";
    } catch (const kwz::EXMLError& e) {
        const std::wstring expected = L"Invalid XML in \"Install.xml\" at line 1, column ";
        EXPECT_EQ(e.Message().substr(0, expected.size()), expected) << e.what();
    }
}

// FindByFamily compares ignoring case ("ru" finds "RU") and reports the first matching entry in
// list order through the out pointer, which is null afterwards when nothing matches.
TEST(InstallerScript, FindsTheFirstEntryOfAFamily) {
    struct Case {
        std::vector<std::wstring> families;  // in list order
        const wchar_t* family;
        int expected;  // index, -1 for none
    } cases[] = {
        {{L"EN", L"RU", L""}, L"ru", 1},
        {{L"EN", L"", L"RU"}, L"ru", 1},  // the entry without family comes first
        {{L"EN", L"RU"}, L"DE", -1},
        {{}, L"EN", -1},
        {{L"EN"}, L"EN ", -1},  // different lengths never match
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(kwz::WideToUtf8(c.family));
        TInstallerScriptGroup group;
        // Add appends a default entry and returns it, so each case sets only LangFamily.
        for (const auto& f : c.families) group.Add().LangFamily = f;
        const TInstallerScriptFile* entry = nullptr;
        const bool found = group.FindByFamily(c.family, entry);
        EXPECT_EQ(found, c.expected >= 0);
        // The reported pointer must be the address of the stored entry itself, not of a copy.
        EXPECT_EQ(entry, c.expected >= 0 ? &group.Items(static_cast<size_t>(c.expected)) : nullptr);
    }
}

// GetDisplayName returns Text when it is set; otherwise the part of Name after the last backslash,
// slash or drive colon, which is empty when Name ends in a separator.
TEST(InstallerScript, DisplayNameIsTextOrTheNamesFilePart) {
    const struct {
        const wchar_t* name;
        const wchar_t* text;
        const wchar_t* expected;
    } cases[] = {
        {L"$DEST\\Plugins\\a.dll", L"", L"a.dll"}, {L"C:a.txt", L"", L"a.txt"}, {L"x/y/z.ini", L"", L"z.ini"},
        {L"plain", L"", L"plain"},                 {L"dir\\", L"", L""},        {L"a\\b", L"Text", L"Text"},
    };
    for (const auto& c : cases) {
        TInstallerScriptFile file;
        file.Name = c.name;
        file.Text = c.text;
        EXPECT_EQ(file.GetDisplayName(), c.expected) << kwz::WideToUtf8(c.name);
    }
}

namespace {

// A variable source that counts the requests and returns what the test sets.
class RecordingVariables : public IInstallerVariables {
public:
    // Defaults for every variable; each expansion case overrides only dest, link and programs.
    std::wstring dest, temp = L"T:\\", link = L"http://x/", name = L"YAVO", version = L"5.10, 2024-01-01",
                        desktop = L"D:\\Desktop\\", startMenu = L"S:\\Menu\\", programs = L"P:\\Programs\\";
    // Names of the requested values, in request order.
    std::vector<std::string> calls;
    // Makes ProductName throw, to show that one failing source fails every expansion.
    bool failName = false;

    std::wstring DestPath() override { return Note("DEST", dest); }
    std::wstring TempFolder() override { return Note("TEMP", temp); }
    std::wstring HomePage() override { return Note("LINK", link); }
    std::wstring ProductName() override {
        if (failName) throw std::runtime_error("no name");
        return Note("NAME", name);
    }
    std::wstring FullVersion() override { return Note("VERSION", version); }
    std::wstring DesktopFolder() override { return Note("DESKTOP", desktop); }
    std::wstring StartMenuFolder() override { return Note("STARTMENU", startMenu); }
    std::wstring ProgramFilesFolder() override { return Note("PROGRAMS", programs); }

private:
    // Records the request before returning, so a value that is fetched but never used still shows
    // in calls.
    std::wstring Note(const char* what, const std::wstring& value) {
        calls.push_back(what);
        return value;
    }
};

}  // namespace

// Backslash-n is replaced first, then each variable in a fixed sequence over the whole text, so a
// value inserted earlier is scanned by later replacements but not by its own or earlier ones:
// $DEST inserting $TEMP$VERSION yields both values, while $PROGRAMS inserting $NAME keeps it
// literal. Names match by case and as plain substrings, so $NAMEX becomes YAVOX.
TEST(InstallerScript, ExpandsVariablesInOrder) {
    const struct {
        const char* what;
        const wchar_t* text;
        const wchar_t* dest;
        const wchar_t* link;
        const wchar_t* programs;
        const wchar_t* expected;
    } cases[] = {
        {"dest joined to a file name", L"$DESTYAVO.exe", L"C:\\Apps\\Player\\", L"", L"", L"C:\\Apps\\Player\\YAVO.exe"},
        {"dest before it is set", L"[$DEST]", L"", L"", L"", L"[]"},
        {"lower case is not a variable", L"$dest $Name", L"C:\\", L"", L"", L"$dest $Name"},
        {"backslash-n first", L"a\\nb\\\\n", L"", L"", L"", L"a\r\nb\\\r\n"},
        {"later replacement sees an earlier insertion", L"$LINK", L"", L"http://$NAME/", L"", L"http://YAVO/"},
        {"an insertion is not scanned by its own or earlier replacements", L"$PROGRAMS", L"", L"",
         L"P:\\$NAME\\$DEST", L"P:\\$NAME\\$DEST"},
        {"dest inserting a later variable", L"$DEST", L"$TEMP$VERSION", L"", L"", L"T:\\5.10, 2024-01-01"},
        {"every variable", L"$TEMP|$NAME|$VERSION|$DESKTOP|$STARTMENU|$PROGRAMS", L"", L"", L"P:\\", 
         L"T:\\|YAVO|5.10, 2024-01-01|D:\\Desktop\\|S:\\Menu\\|P:\\"},
        {"longer word containing a variable", L"$NAMEX $DESTINATION", L"C:\\", L"", L"", L"YAVOX C:\\INATION"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh source per case keeps values and the call log from leaking between cases.
        RecordingVariables v;
        v.dest = c.dest;
        v.link = c.link;
        v.programs = c.programs;
        EXPECT_EQ(ExpandVariables(c.text, v), c.expected);
    }
}

TEST(InstallerScript, PathVariablesLeaveBackslashNAlone) {
    RecordingVariables v;
    v.dest = L"C:\\Apps\\";
    // The same variables are replaced, but backslash-n is left alone, so "new\notes.txt" keeps its
    // separator and letter.
    EXPECT_EQ(ExpandPathVariables(L"$DESTnew\\notes.txt $NAME", v), L"C:\\Apps\\new\\notes.txt YAVO");
}

// Every value but the temporary folder is fetched at every expansion; the
// temporary folder only where "$TEMP" occurs, so that a system that cannot
// tell it fails only the texts that name it.
TEST(InstallerScript, FetchesEveryValueAtEveryExpansion) {
    RecordingVariables v;
    ExpandVariables(L"no variables here", v);
    ExpandVariables(L"", v);
    // The request order is fixed: DEST, then LINK through PROGRAMS; TEMP is not asked for because
    // neither text contains $TEMP, not even the empty one.
    const std::vector<std::string> once = {"DEST", "LINK", "NAME", "VERSION", "DESKTOP", "STARTMENU", "PROGRAMS"};
    std::vector<std::string> twice = once;
    twice.insert(twice.end(), once.begin(), once.end());
    EXPECT_EQ(v.calls, twice);
    v.calls.clear();
    // With $TEMP present, TEMP is asked for right after DEST, at its place in the replacement
    // sequence.
    ExpandVariables(L"$TEMPx", v);
    EXPECT_EQ(v.calls, (std::vector<std::string>{"DEST", "TEMP", "LINK", "NAME", "VERSION", "DESKTOP", "STARTMENU",
                                                 "PROGRAMS"}));

    // So a source that fails fails every expansion, with or without its variable.
    v.failName = true;
    // The exception from ProductName leaves ExpandVariables unchanged, even though "plain" names
    // no variable.
    EXPECT_THROW(ExpandVariables(L"plain", v), std::runtime_error);
}

// The same setting and shortcut must decode to the same wide strings from UTF-8, from UTF-16LE
// with a byte order mark, and from windows-1251.
TEST(InstallerScript, SameScriptInThreeEncodingsGivesTheSameTexts) {
    // "Плеер" (player) and "Ярлык" (shortcut) in Cyrillic.
    const std::wstring player = L"\u041F\u043B\u0435\u0435\u0440", shortcut = L"\u042F\u0440\u043B\u044B\u043A";
    // Byte strings for the windows-1251 case, expected to decode to player and shortcut.
    const std::string player1251 = "\xCF\xEB\xE5\xE5\xF0", shortcut1251 = "\xDF\xF0\xEB\xFB\xEA";
    // Builds the document after the given declaration; a is both the product name and the
    // executable's base name, and b is the link's base name.
    auto body = [](const std::string& decl, const std::string& a, const std::string& b) {
        return decl + "<setup><product><Settings><S name=\"ProductName\" value=\"" + a +
               "\"/></Settings><Shortcuts><File name=\"$DESKTOP\\" + b + ".lnk\">$DEST\\" + a +
               ".exe</File></Shortcuts></product></setup>";
    };
    const std::string utf8 = body("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", kwz::WideToUtf8(player),
                                  kwz::WideToUtf8(shortcut));
    // FF FE is the UTF-16LE byte order mark, placed before the converted text.
    std::vector<uint8_t> utf16 = {0xFF, 0xFE};
    const auto wide = kwz::WideToUtf16LE(kwz::Utf8ToWide(
        body("<?xml version=\"1.0\" encoding=\"UTF-16\"?>", kwz::WideToUtf8(player), kwz::WideToUtf8(shortcut))));
    utf16.insert(utf16.end(), wide.begin(), wide.end());
    const std::string cp1251 = body("<?xml version=\"1.0\" encoding=\"windows-1251\"?>", player1251, shortcut1251);

    for (const std::vector<uint8_t>& bytes :
         {std::vector<uint8_t>(utf8.begin(), utf8.end()), utf16, std::vector<uint8_t>(cp1251.begin(), cp1251.end())}) {
        // Each encoding loads into its own stream and script.
        kwz::TMemoryStream stream(bytes);
        TInstallerScript script;
        script.LoadFromStream(stream);
        EXPECT_EQ(script.GetSetting(L"ProductName"), player);
        ASSERT_EQ(script.Shortcuts.Count(), 1u);
        EXPECT_EQ(script.Shortcuts.Items(0).Name, L"$DESKTOP\\" + shortcut + L".lnk");
        EXPECT_EQ(script.Shortcuts.Items(0).Text, L"$DEST\\" + player + L".exe");
    }
}
