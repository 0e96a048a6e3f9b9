/*
 * Turns a stream's bytes into the list's lines and answers name=value lookups on them. Loading
 * reads the whole stream, decodes it by byte-order mark with DecodeText, and splits the result
 * with SetText.
 */
#include "lib/string_list.h"

#include <unordered_set>

#include "lib/strings.h"
#include "lib/text_encoding.h"

namespace kwz {

void TKWZStringList::LoadFromStream(TStream& stream) {
    std::vector<uint8_t> bytes;
    uint8_t chunk[65536];
    // The loop stops as soon as Read moves nothing, which happens both at the end of the data and
    // on a failed read; short reads are appended as they come.
    for (size_t got; (got = stream.Read(chunk, sizeof chunk)) != 0;) bytes.insert(bytes.end(), chunk, chunk + got);
    // Receives the encoding DecodeText settled on; the list keeps only the text.
    TKWZTextEncoding encoding;
    SetText(DecodeText(bytes.data(), bytes.size(), encoding));
}

void TKWZStringList::SetText(std::wstring_view text) {
    lines_.clear();
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != L'\r' && text[i] != L'\n') continue;
        lines_.emplace_back(text.substr(start, i - start));
        // A CR directly followed by LF is one line end, so "a\r\nb" gives "a" and "b" rather than
        // "a", "" and "b".
        if (text[i] == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') ++i;
        start = i + 1;
    }
    if (start < text.size()) lines_.emplace_back(text.substr(start));
}

std::wstring TKWZStringList::Text() const {
    std::wstring text;
    for (const auto& line : lines_) text += line + L"\r\n";
    return text;
}

ptrdiff_t TKWZStringList::IndexOfName(std::wstring_view name) const {
    for (size_t i = 0; i < lines_.size(); ++i) {
        const size_t eq = lines_[i].find(L'=');
        if (eq != std::wstring::npos && SameText(std::wstring_view(lines_[i]).substr(0, eq), name))
            return static_cast<ptrdiff_t>(i);
    }
    return -1;
}

std::wstring TKWZStringList::Values(std::wstring_view name) const {
    const ptrdiff_t i = IndexOfName(name);
    if (i < 0) return {};
    const std::wstring& line = lines_[static_cast<size_t>(i)];
    // IndexOfName matches only lines that hold "=", so find cannot return npos here.
    return line.substr(line.find(L'=') + 1);
}

void TKWZStringList::RemoveDuplicatesIgnoreCase() {
    std::vector<std::wstring> kept;
    std::unordered_set<std::wstring> seen;
    // The set holds upper-cased copies as keys, while the kept lines are moved out unchanged;
    // lines_ is then replaced as a whole.
    for (auto& line : lines_)
        if (seen.insert(UpperCase(line)).second) kept.push_back(std::move(line));
    lines_ = std::move(kept);
}

}  // namespace kwz
