/*
 * Turns XML bytes into a tree of nodes. DecodeXMLBytes chooses the encoding from a byte-order
 * mark, a two-byte "<?" or the declaration, and yields UTF-8. LoadFromBytes then refuses null
 * characters and too deep nesting before a copy goes to rapidxml, and TXMLTreeBuilder copies each
 * top-level element with its attributes, child elements and joined text into TKWZXMLNode values.
 * Each refusal throws EXMLError, with a byte offset for encoding faults and a line and column for
 * faults in the decoded text.
 */
#include "lib/xml_document.h"

#include <rapidxml.hpp>

#include <cstring>

#include "lib/code_pages.h"
#include "lib/strings.h"

namespace kwz {
namespace {

// Only A to Z are folded, so name matching does not depend on the locale and other letters must
// match exactly.
wchar_t AsciiLower(wchar_t c) { return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c + 32) : c; }

std::wstring Where(const std::wstring& sourceName) {
    return sourceName.empty() ? std::wstring() : L" in \"" + sourceName + L"\"";
}

[[noreturn]] void FailAtOffset(const std::wstring& sourceName, size_t offset, const std::wstring& what) {
    throw EXMLError(L"Invalid XML" + Where(sourceName) + L" at offset " + IntToStr(static_cast<long long>(offset)) +
                    L": " + what);
}

// Line and column (both from 1, the column counting characters) of a byte
// offset in UTF-8 text. CR LF, LF and a lone CR each end a line.
std::pair<size_t, size_t> LineAndColumn(const std::string& text, size_t offset) {
    size_t line = 1, column = 1;
    for (size_t i = 0; i < offset && i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\n' || (c == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n'))) {
            ++line;
            column = 1;
        } else if (c != '\r' && (c & 0xC0) != 0x80) {
            ++column;
        }
    }
    return {line, column};
}

[[noreturn]] void FailAtPlace(const std::wstring& sourceName, const std::string& text, size_t offset,
                              const std::wstring& what) {
    const auto [line, column] = LineAndColumn(text, offset);
    throw EXMLError(L"Invalid XML" + Where(sourceName) + L" at line " + IntToStr(static_cast<long long>(line)) +
                    L", column " + IntToStr(static_cast<long long>(column)) + L": " + what);
}

// Offset of the first byte that does not belong to a well-formed UTF-8
// sequence, or npos.
size_t FirstInvalidUtf8(const uint8_t* p, size_t n) {
    size_t i = 0;
    while (i < n) {
        const uint8_t c = p[i];
        size_t len;
        uint32_t cp;
        if (c < 0x80) { ++i; continue; }
        // Lead bytes C0, C1 and F5 and above are refused at once: the first two only begin
        // overlong forms, the others code points beyond 10FFFF.
        if (c >= 0xC2 && c <= 0xDF) { len = 2; cp = c & 0x1F; }
        else if (c >= 0xE0 && c <= 0xEF) { len = 3; cp = c & 0x0F; }
        else if (c >= 0xF0 && c <= 0xF4) { len = 4; cp = c & 0x07; }
        else return i;
        if (i + len > n) return i;
        for (size_t k = 1; k < len; ++k) {
            if ((p[i + k] & 0xC0) != 0x80) return i;
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        // Refuses overlong three- and four-byte forms, surrogates D800 to DFFF and code points
        // above 10FFFF; for example E0 80 80 builds 0, below 800, and its lead byte's offset is
        // returned.
        if ((len == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)))
            return i;
        i += len;
    }
    return std::string::npos;
}

std::string Utf16ToUtf8Text(const uint8_t* p, size_t n, bool bigEndian) {
    if (!bigEndian) return WideToUtf8(Utf16LEToWide(p, n));
    std::vector<uint8_t> swapped(p, p + (n & ~size_t(1)));
    for (size_t i = 0; i + 1 < swapped.size(); i += 2) std::swap(swapped[i], swapped[i + 1]);
    return WideToUtf8(Utf16LEToWide(swapped.data(), swapped.size()));
}

bool IsXmlSpace(uint8_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The encoding named by an XML declaration at the start of 8-bit text; empty
// when there is no declaration or it names none.
std::string DeclaredEncoding(const uint8_t* p, size_t n) {
    // The declaration must begin the text exactly as "<?xml" plus white space; otherwise no
    // encoding is named and the text is read as UTF-8.
    if (n < 6 || std::memcmp(p, "<?xml", 5) != 0 || !IsXmlSpace(p[5])) return {};
    const std::string_view decl(reinterpret_cast<const char*>(p), n);
    const size_t end = decl.find("?>");
    const std::string_view head = decl.substr(0, end);
    size_t pos = 0;
    while ((pos = head.find("encoding", pos)) != std::string_view::npos) {
        size_t i = pos + 8;
        // "encoding" counts only after white space, so a name such as "xencoding" is passed over
        // and the search goes on after it.
        if (pos == 0 || !IsXmlSpace(static_cast<uint8_t>(head[pos - 1]))) { pos = i; continue; }
        while (i < head.size() && IsXmlSpace(static_cast<uint8_t>(head[i]))) ++i;
        if (i >= head.size() || head[i] != '=') { pos = i; continue; }
        ++i;
        while (i < head.size() && IsXmlSpace(static_cast<uint8_t>(head[i]))) ++i;
        // Example: encoding = 'latin1' yields "latin1"; an unquoted or unclosed value yields
        // empty, which means UTF-8.
        if (i >= head.size() || (head[i] != '"' && head[i] != '\'')) return {};
        const char quote = head[i];
        const size_t close = head.find(quote, i + 1);
        if (close == std::string_view::npos) return {};
        return std::string(head.substr(i + 1, close - i - 1));
    }
    return {};
}

std::string DecodeEightBit(const uint8_t* p, size_t n, const std::wstring& sourceName) {
    const std::string name = DeclaredEncoding(p, n);
    // A code page of 0 from CodePageFromName is refused as unsupported.
    const unsigned codePage = name.empty() ? CP_Utf8Number : CodePageFromName(name);
    const std::wstring wideName = Utf8ToWide(name);
    if (codePage == 0) FailAtOffset(sourceName, 0, L"unsupported encoding \"" + wideName + L"\"");
    // UTF-16 text without a mark was already caught by its two-byte "<?", so a UTF-16 name here
    // sits in 8-bit text and is refused.
    if (codePage == CP_Utf16LENumber || codePage == CP_Utf16BENumber)
        FailAtOffset(sourceName, 0, L"encoding \"" + wideName + L"\" declared without a byte-order mark");
    if (codePage == CP_Utf8Number) {
        const size_t bad = FirstInvalidUtf8(p, n);
        if (bad != std::string::npos) FailAtOffset(sourceName, bad, L"invalid UTF-8 byte sequence");
        return std::string(reinterpret_cast<const char*>(p), n);
    }
    std::wstring wide;
    if (!DecodeCodePage(codePage, p, n, wide))
        FailAtOffset(sourceName, 0, L"text cannot be decoded as \"" + wideName + L"\"");
    return WideToUtf8(wide);
}

// The deepest element nesting of the text, stopping early once it exceeds
// the limit. Comments, CDATA sections, processing instructions, declarations
// and quoted attribute values are skipped, so this follows the parser.
bool NestingWithin(const std::string& text, int limit, size_t& failOffset) {
    int depth = 0;
    size_t i = 0;
    const size_t n = text.size();
    auto skipPast = [&](const char* marker) {
        const size_t at = text.find(marker, i);
        i = (at == std::string::npos) ? n : at + std::strlen(marker);
    };
    while (i < n) {
        if (text[i] != '<') { ++i; continue; }
        // A missing closing marker ends the scan at the end of the text, leaving that error to the
        // parser.
        if (text.compare(i, 4, "<!--") == 0) { i += 4; skipPast("-->"); continue; }
        if (text.compare(i, 9, "<![CDATA[") == 0) { i += 9; skipPast("]]>"); continue; }
        if (text.compare(i, 2, "<?") == 0 || text.compare(i, 2, "<!") == 0) { i += 2; skipPast(">"); continue; }
        const bool closing = i + 1 < n && text[i + 1] == '/';
        const size_t start = i;
        char quote = 0;
        ++i;
        // A ">" inside a quoted value does not end the tag.
        while (i < n && (quote != 0 || text[i] != '>')) {
            if (quote != 0) { if (text[i] == quote) quote = 0; }
            else if (text[i] == '"' || text[i] == '\'') quote = text[i];
            ++i;
        }
        // A tag ending in "/>" adds no depth, and a closing tag never takes depth below zero.
        // Example: with limit 2, "<a><b><c>" fails at the offset of "<c", where the depth reaches
        // 3.
        const bool selfClosing = i < n && text[i - 1] == '/';
        ++i;
        if (closing) {
            if (depth > 0) --depth;
        } else if (!selfClosing && ++depth > limit) {
            failOffset = start;
            return false;
        }
    }
    return true;
}

}  // namespace

struct TXMLTreeBuilder {
    static std::wstring Wide(const char* p, size_t n) { return Utf8ToWide(std::string_view(p, n)); }

    static void Fill(TKWZXMLNode& target, const rapidxml::xml_node<char>& source) {
        target.name_ = Wide(source.name(), source.name_size());
        for (auto* a = source.first_attribute(); a != nullptr; a = a->next_attribute())
            target.attributes_.emplace_back(Wide(a->name(), a->name_size()), Wide(a->value(), a->value_size()));
        // Text and CDATA children are joined in order, so "a<b/>c" gives the text "ac"; other node
        // kinds are dropped.
        std::string text;
        for (auto* child = source.first_node(); child != nullptr; child = child->next_sibling()) {
            switch (child->type()) {
                case rapidxml::node_element:
                    target.children_.emplace_back();
                    Fill(target.children_.back(), *child);
                    break;
                case rapidxml::node_data:
                case rapidxml::node_cdata:
                    text.append(child->value(), child->value_size());
                    break;
                default:
                    break;
            }
        }
        target.text_ = Utf8ToWide(text);
    }
};

bool SameXMLName(std::wstring_view a, std::wstring_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    return true;
}

// The first matching attribute wins; a missing one gives an empty string, which only HasAttribute
// tells apart from an empty value.
std::wstring TKWZXMLNode::Attribute(std::wstring_view name) const {
    for (const auto& [key, value] : attributes_)
        if (SameXMLName(key, name)) return value;
    return {};
}

bool TKWZXMLNode::HasAttribute(std::wstring_view name) const {
    for (const auto& attribute : attributes_)
        if (SameXMLName(attribute.first, name)) return true;
    return false;
}

// The pointer points into children_; the first match wins, and null means none.
const TKWZXMLNode* TKWZXMLNode::FindChild(std::wstring_view name) const {
    for (const auto& child : children_)
        if (SameXMLName(child.Name(), name)) return &child;
    return nullptr;
}

std::string DecodeXMLBytes(const uint8_t* data, size_t size, const std::wstring& sourceName) {
    // An invalid byte is reported with its offset from the file's start, which counts the three
    // mark bytes.
    if (size >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF) {
        const size_t bad = FirstInvalidUtf8(data + 3, size - 3);
        if (bad != std::string::npos) FailAtOffset(sourceName, bad + 3, L"invalid UTF-8 byte sequence");
        return std::string(reinterpret_cast<const char*>(data) + 3, size - 3);
    }
    if (size >= 2 && data[0] == 0xFF && data[1] == 0xFE) return Utf16ToUtf8Text(data + 2, size - 2, false);
    if (size >= 2 && data[0] == 0xFE && data[1] == 0xFF) return Utf16ToUtf8Text(data + 2, size - 2, true);
    // UTF-16 without a byte-order mark shows itself by "<?" in two-byte form.
    if (size >= 4 && std::memcmp(data, "<\0?\0", 4) == 0) return Utf16ToUtf8Text(data, size, false);
    if (size >= 4 && std::memcmp(data, "\0<\0?", 4) == 0) return Utf16ToUtf8Text(data, size, true);
    return DecodeEightBit(data, size, sourceName);
}

void TKWZXMLDocument::LoadFromStream(TStream& stream, const std::wstring& sourceName) {
    std::vector<uint8_t> bytes;
    uint8_t chunk[65536];
    for (;;) {
        // The whole stream is gathered in memory in 64 KiB reads until a read returns 0.
        const size_t got = stream.Read(chunk, sizeof chunk);
        if (got == 0) break;
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    LoadFromBytes(bytes.data(), bytes.size(), sourceName);
}

void TKWZXMLDocument::LoadFromBytes(const uint8_t* data, size_t size, const std::wstring& sourceName) {
    // Old nodes are cleared first, so a failed load leaves the document empty.
    nodes_.clear();
    std::string text = DecodeXMLBytes(data, size, sourceName);
    // rapidxml reads a zero-terminated buffer, so a NUL would end the text early; it is refused
    // with its place instead.
    const size_t nul = text.find('\0');
    if (nul != std::string::npos) FailAtPlace(sourceName, text, nul, L"null character");
    size_t deepAt = 0;
    // Checking depth first keeps both rapidxml and the recursive Fill within MaxDepth.
    if (!NestingWithin(text, MaxDepth, deepAt)) FailAtPlace(sourceName, text, deepAt, L"elements nested too deeply");

    // rapidxml parses in place and changes its buffer, so it gets a terminated copy, and text
    // stays intact for line and column reporting.
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back('\0');
    rapidxml::xml_document<char> doc;
    try {
        // parse_validate_closing_tags makes a closing tag whose name differs from the open element
        // an error.
        doc.parse<rapidxml::parse_validate_closing_tags>(buffer.data());
    } catch (const rapidxml::parse_error& e) {
        const char* where = e.where<char>();
        const size_t offset = where != nullptr ? static_cast<size_t>(where - buffer.data()) : 0;
        FailAtPlace(sourceName, text, offset, Utf8ToWide(e.what()));
    }
    std::vector<TKWZXMLNode> nodes;
    for (auto* node = doc.first_node(); node != nullptr; node = node->next_sibling()) {
        if (node->type() != rapidxml::node_element) continue;
        nodes.emplace_back();
        TXMLTreeBuilder::Fill(nodes.back(), *node);
    }
    nodes_ = std::move(nodes);
}

}  // namespace kwz
