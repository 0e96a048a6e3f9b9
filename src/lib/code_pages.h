// Single-byte code pages: names as XML declarations and similar headers give
// them, and decoding into wide text. On Windows the system decodes every code
// page it knows; elsewhere built-in tables cover Windows-1251, Windows-1252,
// ISO-8859-1 and US-ASCII.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kwz {

constexpr unsigned CP_Utf8Number = 65001;
constexpr unsigned CP_Utf16LENumber = 1200;
constexpr unsigned CP_Utf16BENumber = 1201;

// The code page number of an encoding name ("windows-1251", "cp1252",
// "ISO-8859-1", "utf-8", ...), compared ignoring ASCII case; 0 when the name
// is not one this library knows.
unsigned CodePageFromName(std::string_view name);

// Decodes single-byte text. False when the code page is not available here or
// the bytes are not valid in it.
bool DecodeCodePage(unsigned codePage, const uint8_t* bytes, size_t count, std::wstring& out);

}  // namespace kwz
