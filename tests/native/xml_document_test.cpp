/*
 * Tests TKWZXMLDocument, which parses bytes, or a stream from its current position, into a tree of
 * TKWZXMLNode elements. Element and attribute names match ignoring ASCII case, and entities and
 * CDATA are decoded into text. The encoding is chosen from a byte order mark or a declaration.
 * Malformed input throws EXMLError, whose message names the file and gives either a line and
 * column in the decoded text or a byte offset. Load and ErrorOf wrap LoadFromBytes, and the other
 * helpers build inputs in the encodings under test.
 */
#include "lib/xml_document.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/strings.h"

using kwz::EXMLError;
using kwz::TKWZXMLDocument;
using kwz::TKWZXMLNode;

namespace {

std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

std::vector<uint8_t> Concat(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Encodes as UTF-16LE and then swaps the two bytes of each unit, which gives the big-endian byte
// order.
std::vector<uint8_t> Utf16BE(const std::wstring& text) {
    auto bytes = kwz::WideToUtf16LE(text);
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) std::swap(bytes[i], bytes[i + 1]);
    return bytes;
}

TKWZXMLDocument Load(const std::vector<uint8_t>& bytes, const std::wstring& name = L"test.xml") {
    TKWZXMLDocument doc;
    doc.LoadFromBytes(bytes.data(), bytes.size(), name);
    return doc;
}

// The default name "Install.xml" is the one the expected messages quote, and an empty name drops
// the 'in "..."' part. Returning "(no error)" turns a missing throw into a plain mismatch in the
// comparison.
std::wstring ErrorOf(const std::vector<uint8_t>& bytes, const std::wstring& name = L"Install.xml") {
    try {
        Load(bytes, name);
    } catch (const EXMLError& e) {
        return e.Message();
    }
    return L"(no error)";
}

// "Привет, мир" in Cyrillic.
const std::wstring kCyrillic = L"\u041F\u0440\u0438\u0432\u0435\u0442, \u043C\u0438\u0440";
// These are the bytes that the windows-1251 cases must decode to kCyrillic.
const std::string kCyrillic1251 = "\xCF\xF0\xE8\xE2\xE5\xF2, \xEC\xE8\xF0";

}  // namespace

TEST(XmlDocument, BuildsTheElementTree) {
    const auto doc = Load(Bytes(
        "<?xml version=\"1.0\"?>\n"
        "<!-- comment --><!DOCTYPE root>\n"
        "<Root Version='2'>\n"
        "  <setup><License name=\"a.rtf\" LANG-family=\"EN\"/></setup>\n"
        "  <Item>a &lt;b&gt; &amp; &#x416;<![CDATA[<raw>]]><Child/>tail</Item>\n"
        "  <item/>\n"
        "</Root>"));
    // The declaration, the comment and DOCTYPE produce no nodes, so only Root is at the top level.
    ASSERT_EQ(doc.Nodes().size(), 1u);
    const TKWZXMLNode& root = doc.Nodes()[0];
    EXPECT_EQ(root.Name(), L"Root");
    // "version" finds the attribute written "Version". A missing attribute reads as "", so only
    // HasAttribute tells it apart from an empty value.
    EXPECT_EQ(root.Attribute(L"version"), L"2");
    EXPECT_EQ(root.Attribute(L"missing"), L"");
    EXPECT_FALSE(root.HasAttribute(L"missing"));
    ASSERT_EQ(root.Children().size(), 3u);
    EXPECT_EQ(root.Text(), L"");  // whitespace between elements is no text

    const TKWZXMLNode* license = root.FindChild(L"SETUP")->FindChild(L"license");
    ASSERT_NE(license, nullptr);
    EXPECT_EQ(license->Attribute(L"Lang-Family"), L"EN");
    EXPECT_EQ(license->Attribute(L"NAME"), L"a.rtf");

    const TKWZXMLNode& item = root.Children()[1];
    // Text joins the decoded entities (&#x416; becomes U+0416), the CDATA content taken as it
    // stands, and the text after the child element, "tail".
    EXPECT_EQ(item.Text(), L"a <b> & \u0416<raw>tail");
    ASSERT_EQ(item.Children().size(), 1u);
    EXPECT_EQ(item.Children()[0].Name(), L"Child");
    // Both "Item" and "item" match "ITEM"; the pointer equality shows that FindChild returns the
    // first one, inside Children.
    EXPECT_EQ(root.FindChild(L"ITEM"), &item);  // the first of that name
    EXPECT_EQ(root.FindChild(L"nothing"), nullptr);
}

TEST(XmlDocument, NamesIgnoreAsciiCaseOnly) {
    EXPECT_TRUE(kwz::SameXMLName(L"Components", L"cOMPONENTS"));
    EXPECT_FALSE(kwz::SameXMLName(L"File", L"Files"));
    // Non-ASCII letters are compared exactly.
    EXPECT_FALSE(kwz::SameXMLName(L"\u0416", L"\u0436"));
}

TEST(XmlDocument, KeepsSeveralTopLevelElementsAndAcceptsAnEmptyText) {
    // Empty input, or a prolog with no element, loads as an empty document rather than an error.
    EXPECT_TRUE(Load(Bytes("")).Nodes().empty());
    EXPECT_TRUE(Load(Bytes("<?xml version=\"1.0\"?>  <!-- nothing -->")).Nodes().empty());
    const auto doc = Load(Bytes("<a/><b/>"));
    ASSERT_EQ(doc.Nodes().size(), 2u);
    EXPECT_EQ(doc.Nodes()[1].Name(), L"b");
}

TEST(XmlDocument, DecodesEveryEncodingToTheSameText) {
    const std::wstring body = L"<r t=\"" + kCyrillic + L"\">" + kCyrillic + L"</r>";
    const std::wstring decl16 = L"<?xml version=\"1.0\" encoding=\"UTF-16\"?>";
    const std::vector<uint8_t> bomLE = {0xFF, 0xFE}, bomBE = {0xFE, 0xFF}, bom8 = {0xEF, 0xBB, 0xBF};
    // The UTF-16 cases carry a declaration naming UTF-16, including the two cases without a byte
    // order mark.
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"UTF-8 without BOM or declaration", Bytes(kwz::WideToUtf8(body))},
        {"UTF-8 with BOM", Concat(bom8, Bytes(kwz::WideToUtf8(body)))},
        {"UTF-8 declared", Bytes("<?xml version=\"1.0\" encoding=\"utf-8\"?>" + kwz::WideToUtf8(body))},
        {"UTF-16LE with BOM", Concat(bomLE, kwz::WideToUtf16LE(decl16 + body))},
        {"UTF-16BE with BOM", Concat(bomBE, Utf16BE(decl16 + body))},
        {"UTF-16LE without BOM", kwz::WideToUtf16LE(decl16 + body)},
        {"UTF-16BE without BOM", Utf16BE(decl16 + body)},
        {"windows-1251", Bytes("<?xml version=\"1.0\" encoding=\"windows-1251\"?><r t=\"" + kCyrillic1251 + "\">" +
                               kCyrillic1251 + "</r>")},
        {"windows-1251 in upper case, single quotes", Bytes("<?xml version='1.0' encoding='WINDOWS-1251'?><r t=\"" +
                                                            kCyrillic1251 + "\">" + kCyrillic1251 + "</r>")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto doc = Load(c.bytes);
        ASSERT_EQ(doc.Nodes().size(), 1u);
        EXPECT_EQ(doc.Nodes()[0].Text(), kCyrillic);
        EXPECT_EQ(doc.Nodes()[0].Attribute(L"t"), kCyrillic);
    }
}

TEST(XmlDocument, DecodesWindows1252) {
    // "Café – 5€" in Windows-1252.
    const auto doc = Load(Bytes("<?xml version=\"1.0\" encoding=\"windows-1252\"?><r>Caf\xE9 \x96 5\x80</r>"));
    EXPECT_EQ(doc.Nodes()[0].Text(), L"Caf\u00E9 \u2013 5\u20AC");
}

TEST(XmlDocument, MalformedTextNamesTheFileAndThePlace) {
    struct Case {
        const char* what;
        std::string text;
        std::wstring expected;
    } cases[] = {
        {"wrong closing tag", "<a>\n  <b></c>\n</a>", L"Invalid XML in \"Install.xml\" at line 2, column 9: "},
        {"unclosed element", "<a>\n<b>", L"Invalid XML in \"Install.xml\" at line 2, column 4: "},
        {"attribute without quotes", "<a x=1/>", L"Invalid XML in \"Install.xml\" at line 1, column 6: "},
        {"text outside any element", "<a/>\r\nstray", L"Invalid XML in \"Install.xml\" at line 2, column 1: "},
        {"invalid UTF-8", "<a>\xC3\x28</a>", L"Invalid XML in \"Install.xml\" at offset 3: invalid UTF-8 byte sequence"},
        {"unknown encoding", "<?xml version=\"1.0\" encoding=\"x-nothing\"?><a/>",
         L"Invalid XML in \"Install.xml\" at offset 0: unsupported encoding \"x-nothing\""},
        {"UTF-16 declared over 8-bit bytes", "<?xml version=\"1.0\" encoding=\"utf-16\"?><a/>",
         L"Invalid XML in \"Install.xml\" at offset 0: encoding \"utf-16\" declared without a byte-order mark"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::wstring message = ErrorOf(Bytes(c.text));
        // Only the prefix is compared, because the message may go on with the parser's own
        // description.
        EXPECT_EQ(message.substr(0, c.expected.size()), c.expected) << kwz::WideToUtf8(message);
    }
}

TEST(XmlDocument, ErrorLinesCountCharactersOfDecodedText) {
    // The column counts characters, not bytes, also after decoding UTF-16.
    const std::wstring text = L"<a>\n\u0416\u0416<b x=1/></a>";
    std::vector<uint8_t> bytes = {0xFF, 0xFE};
    bytes = Concat(bytes, kwz::WideToUtf16LE(text));
    const std::wstring message = ErrorOf(bytes, L"");
    const std::wstring expected = L"Invalid XML at line 2, column 8:";
    EXPECT_EQ(message.substr(0, expected.size()), expected) << kwz::WideToUtf8(message);
}

TEST(XmlDocument, RefusesNestingBeyondTheLimitWithoutCrashing) {
    std::string deep;
    // 100000 open tags go far past MaxDepth; the load must report the depth instead of running out
    // of stack.
    for (int i = 0; i < 100000; ++i) deep += "<a>";
    const std::wstring message = ErrorOf(Bytes(deep));
    EXPECT_NE(message.find(L"elements nested too deeply"), std::wstring::npos) << kwz::WideToUtf8(message);

    // Nesting up to the limit, with '>' inside comments and attributes, is fine.
    std::string ok;
    // Exactly MaxDepth levels are accepted, and the '>' inside the attribute values and comments
    // must not be taken as the end of a tag.
    for (int i = 0; i < TKWZXMLDocument::MaxDepth; ++i) ok += "<a x='>'><!-- > -->";
    for (int i = 0; i < TKWZXMLDocument::MaxDepth; ++i) ok += "</a>";
    EXPECT_EQ(Load(Bytes(ok)).Nodes().size(), 1u);
}

TEST(XmlDocument, LoadsFromAStreamPosition) {
    kwz::TMemoryStream stream(Bytes("xx<r>ok</r>"));
    // Loading starts at position 2; read from the start, the "xx" would be text outside any
    // element, which is an error.
    stream.SetPosition(2);
    TKWZXMLDocument doc;
    doc.LoadFromStream(stream, L"s.xml");
    EXPECT_EQ(doc.Nodes()[0].Text(), L"ok");
}
