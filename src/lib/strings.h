// String helpers shared by every layer: UTF conversions at byte boundaries
// and the case-insensitive comparison used for names, keys and switches.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kwz {

// UTF-8 <-> UTF-16 (wchar_t holds UTF-16 code units on Windows and UTF-32 code
// points elsewhere; both are handled). Invalid input is replaced by U+FFFD.
std::string WideToUtf8(std::wstring_view text);
std::wstring Utf8ToWide(std::string_view text);
// Strict UTF-8 decoding: false on any malformed sequence.
bool TryUtf8ToWide(std::string_view text, std::wstring& out);

// UTF-16 code units of a string (surrogate pairs for code points above
// U+FFFF where wchar_t is 32-bit), and back.
std::u16string WideToUtf16(std::wstring_view text);
std::wstring Utf16ToWide(std::u16string_view text);

// Bytes in UTF-16 little-endian order, and back (odd trailing byte ignored).
std::vector<uint8_t> WideToUtf16LE(std::wstring_view text);
std::wstring Utf16LEToWide(const uint8_t* bytes, size_t count);

// Upper case by the system's rules (Windows: CharUpperBuffW; elsewhere the C
// library's towupper).
std::wstring UpperCase(std::wstring_view text);
wchar_t UpperChar(wchar_t c);

// Case-insensitive equality in the user's locale; strings of different
// length never match.
bool SameText(std::wstring_view a, std::wstring_view b);
// Case-insensitive three-way comparison (<0, 0, >0).
int CompareText(std::wstring_view a, std::wstring_view b);
// Case-insensitive prefix test: text must be at least as long as prefix.
bool StartsText(std::wstring_view prefix, std::wstring_view text);

// Removes characters with a code below 33 from both ends.
std::wstring TrimControl(std::wstring_view text);

// Decimal text of an integer.
std::wstring IntToStr(long long value);

// "%s" placeholders replaced by the arguments in order ("%%" is a percent
// sign; a placeholder without an argument becomes empty). The one formatter
// of texts from the language files and of command lines from the setup
// files: nothing else in a format is read, so outside text cannot make it
// read arguments that are not there.
std::wstring FormatStrings(std::wstring_view format, const std::vector<std::wstring>& args);

}  // namespace kwz
