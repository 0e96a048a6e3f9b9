// XML documents read into a tree of elements with wide-string names, texts and
// attributes. The bytes may be UTF-8 (with or without byte-order mark),
// UTF-16 (little or big endian, recognised by its byte-order mark or by the
// first characters of the declaration) or a single-byte code page named by
// the XML declaration (see code_pages.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lib/exceptions.h"
#include "lib/streams.h"

namespace kwz {

// Bytes that are not a well-formed XML document. The message names the
// source and where reading stopped.
class EXMLError : public Exception {
public:
    using Exception::Exception;
};

// Element and attribute names compare ignoring the case of ASCII letters only.
bool SameXMLName(std::wstring_view a, std::wstring_view b);

class TKWZXMLNode {
public:
    using TAttribute = std::pair<std::wstring, std::wstring>;

    const std::wstring& Name() const { return name_; }
    // The character data directly inside the element (text and CDATA
    // sections, concatenated, entities replaced); child elements' text is not
    // part of it.
    const std::wstring& Text() const { return text_; }
    // The value of the first attribute of that name; empty when missing.
    std::wstring Attribute(std::wstring_view name) const;
    bool HasAttribute(std::wstring_view name) const;
    const std::vector<TAttribute>& Attributes() const { return attributes_; }
    // Child elements in document order.
    const std::vector<TKWZXMLNode>& Children() const { return children_; }
    // The first child element of that name, or nullptr.
    const TKWZXMLNode* FindChild(std::wstring_view name) const;

private:
    friend class TKWZXMLDocument;
    friend struct TXMLTreeBuilder;
    std::wstring name_;
    std::wstring text_;
    std::vector<TAttribute> attributes_;
    std::vector<TKWZXMLNode> children_;
};

class TKWZXMLDocument {
public:
    // Nesting deeper than this is refused (the parser recurses per level).
    static constexpr int MaxDepth = 256;

    // Reads the stream from its position to its end. sourceName (a file
    // name, say) is only used in error messages. Raises EXMLError.
    void LoadFromStream(TStream& stream, const std::wstring& sourceName);
    void LoadFromBytes(const uint8_t* data, size_t size, const std::wstring& sourceName);
    void Clear() { nodes_.clear(); }

    // The top-level elements in document order (a well-formed document has
    // one; more are accepted).
    const std::vector<TKWZXMLNode>& Nodes() const { return nodes_; }

private:
    std::vector<TKWZXMLNode> nodes_;
};

// The document's bytes as UTF-8 text, decoded by byte-order mark or XML
// declaration; exposed for tests. Raises EXMLError.
std::string DecodeXMLBytes(const uint8_t* data, size_t size, const std::wstring& sourceName);

}  // namespace kwz
