// An ordered list of text lines with name=value access, loaded from bytes
// whose encoding is recognised by byte-order mark as for INI files (UTF-8,
// UTF-16LE, UTF-16BE, else the ANSI code page).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "lib/streams.h"

namespace kwz {

class TKWZStringList {
public:
    TKWZStringList() = default;

    // Replaces the lines by those of the stream, from its position to its
    // end. CR LF, a lone CR and a lone LF each end a line; an empty piece
    // after the last line end is no line.
    void LoadFromStream(TStream& stream);
    void SetText(std::wstring_view text);
    // Every line followed by CR LF.
    std::wstring Text() const;

    size_t Count() const { return lines_.size(); }
    const std::wstring& operator[](size_t index) const { return lines_.at(index); }
    void Add(std::wstring line) { lines_.push_back(std::move(line)); }
    void Clear() { lines_.clear(); }
    void Delete(size_t index) { lines_.erase(lines_.begin() + static_cast<ptrdiff_t>(index)); }
    void Put(size_t index, std::wstring line) { lines_.at(index) = std::move(line); }
    // Removes later lines equal to an earlier one, ignoring case; the first
    // occurrence stays where it was.
    void RemoveDuplicatesIgnoreCase();
    auto begin() const { return lines_.begin(); }
    auto end() const { return lines_.end(); }

    // Index of the first line whose name (the text before its first "=")
    // equals name ignoring case; -1 when none.
    ptrdiff_t IndexOfName(std::wstring_view name) const;
    // The text after the first "=" of that line; empty when there is none.
    std::wstring Values(std::wstring_view name) const;

private:
    std::vector<std::wstring> lines_;
};

}  // namespace kwz
