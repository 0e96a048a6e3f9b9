// Any bytes must either load as a document or raise EXMLError.
#include <cstddef>
#include <cstdint>

#include "lib/xml_document.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kwz::TKWZXMLDocument doc;
    try {
        doc.LoadFromBytes(data, size, L"fuzz.xml");
        for (const auto& node : doc.Nodes()) (void)node.Attribute(L"name");
    } catch (const kwz::EXMLError&) {
    }
    return 0;
}
