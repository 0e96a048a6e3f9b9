// Text encodings of files the program reads and writes: recognition by
// byte-order mark, decoding with a fallback to the ANSI code page, encoding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kwz {

enum class TKWZTextEncoding { Ansi, UTF8, UTF16LE, UTF16BE };

// The ANSI code page: the system's (GetACP) on Windows; elsewhere there is no
// system code page, and Windows-1252 stands in for it.
unsigned AnsiCodePage();

// ANSI bytes to text. The strict form returns false when a byte sequence has
// no mapping in the code page; the lenient form substitutes for it.
bool TryAnsiToWide(const uint8_t* bytes, size_t count, std::wstring& out);
std::wstring AnsiToWide(const uint8_t* bytes, size_t count);
// Text to ANSI bytes; characters the code page lacks become a substitute.
std::vector<uint8_t> WideToAnsi(std::wstring_view text);

// The byte-order mark written for an encoding (empty for ANSI).
std::vector<uint8_t> ByteOrderMark(TKWZTextEncoding encoding);
// The text in an encoding, without byte-order mark.
std::vector<uint8_t> EncodeText(std::wstring_view text, TKWZTextEncoding encoding);

// Decodes file bytes. EF BB BF means UTF-8, FF FE UTF-16 little-endian, FE FF
// UTF-16 big-endian (the mark is skipped); without a mark the bytes are ANSI.
// When the bytes are not valid in the encoding so found, they are decoded
// again, leniently, in the ANSI code page. `encoding` receives the encoding
// the text was finally read in.
std::wstring DecodeText(const uint8_t* bytes, size_t count, TKWZTextEncoding& encoding);

}  // namespace kwz
