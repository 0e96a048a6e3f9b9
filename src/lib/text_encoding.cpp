/*
 * Decodes file bytes by byte-order mark and encodes text back, with the ANSI code page both for
 * bytes without a mark and as the fallback. DecodeText decodes UTF-8 strictly, treats UTF-16 as
 * always decodable, and tries ANSI strictly. Any failure re-decodes the bytes after the mark
 * leniently as ANSI. ANSI goes through the system's CP_ACP conversions on Windows and through a
 * fixed Windows-1252 table elsewhere.
 */
#include "text_encoding.h"

#include <climits>

#include "exceptions.h"
#include "strings.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace kwz {
namespace {

bool StartsWith(const uint8_t* bytes, size_t count, std::initializer_list<uint8_t> mark) {
    // Testing the length first keeps short inputs, empty ones included, from being read past their
    // end.
    if (count < mark.size()) return false;
    size_t i = 0;
    for (uint8_t b : mark)
        if (bytes[i++] != b) return false;
    return true;
}

// UTF-16 code units to wide text in one pass; surrogate pairs become one
// character where wchar_t is 32-bit; unpaired surrogates are kept as they
// are; an odd trailing byte is ignored.
std::wstring DecodeUtf16(const uint8_t* bytes, size_t count, bool bigEndian) {
    const size_t units = count / 2;
    // hi is the offset of the high byte within each pair: 1 for little-endian, 0 for big-endian.
    const int hi = bigEndian ? 0 : 1;
    const int lo = 1 - hi;
    auto unit = [&](size_t i) -> uint32_t { return uint32_t(bytes[2 * i + hi]) << 8 | bytes[2 * i + lo]; };
    // Sized for one character per unit, the most there can be. Pairs joined below leave o short of
    // units, and the resize trims the rest.
    std::wstring out(units, L'\0');
    size_t o = 0;
    for (size_t i = 0; i < units; ++i) {
        uint32_t u = unit(i);
        if constexpr (sizeof(wchar_t) == 4) {
            // Pairs are joined only with 32-bit wchar_t: little-endian bytes 3D D8 00 DE give
            // units D83D and DE00, and so one character, U+1F600.
            if (u >= 0xD800 && u < 0xDC00 && i + 1 < units) {
                uint32_t v = unit(i + 1);
                if (v >= 0xDC00 && v < 0xE000) {
                    u = 0x10000 + ((u - 0xD800) << 10) + (v - 0xDC00);
                    ++i;
                }
            }
        }
        out[o++] = static_cast<wchar_t>(u);
    }
    out.resize(o);
    return out;
}

// Wide text to UTF-16 bytes in one pass (characters beyond U+FFFF become
// surrogate pairs where wchar_t is 32-bit).
std::vector<uint8_t> EncodeUtf16(std::wstring_view text, bool bigEndian) {
    std::vector<uint8_t> out;
    out.reserve(text.size() * 2);
    // The casts keep the low 16 bits of the unit; big-endian order writes the high byte first.
    auto put = [&out, bigEndian](uint32_t u) {
        uint8_t high = static_cast<uint8_t>(u >> 8);
        uint8_t low = static_cast<uint8_t>(u & 0xFF);
        out.push_back(bigEndian ? high : low);
        out.push_back(bigEndian ? low : high);
    };
    for (wchar_t c : text) {
        uint32_t cp = static_cast<uint32_t>(c);
        // With 16-bit wchar_t this test never holds, so every unit, surrogates included, is
        // written unchanged.
        if (sizeof(wchar_t) == 4 && cp >= 0x10000) {
            if (cp > 0x10FFFF) {
                put(0xFFFD);
                continue;
            }
            cp -= 0x10000;
            put(0xD800 + (cp >> 10));
            put(0xDC00 + (cp & 0x3FF));
        } else {
            put(cp);
        }
    }
    return out;
}

#ifdef _WIN32

int CheckedLength(size_t count) {
    // The Win32 conversion calls take lengths as int, so longer input raises EInvalidOperation
    // instead of being cut short.
    if (count > static_cast<size_t>(INT_MAX)) throw EInvalidOperation(L"Text too large to convert");
    return static_cast<int>(count);
}

bool DecodeAcp(const uint8_t* bytes, size_t count, std::wstring& out, DWORD flags) {
    out.clear();
    // Empty input succeeds with empty text and never reaches the system.
    if (count == 0) return true;
    const auto* src = reinterpret_cast<const char*>(bytes);
    // The first call, with no buffer, returns the length needed. With MB_ERR_INVALID_CHARS it
    // returns 0 on an unmappable sequence, which becomes false.
    int n = MultiByteToWideChar(CP_ACP, flags, src, CheckedLength(count), nullptr, 0);
    if (n <= 0) return false;
    out.resize(static_cast<size_t>(n));
    // Success requires the second call to fill exactly the length measured.
    return MultiByteToWideChar(CP_ACP, flags, src, CheckedLength(count), out.data(), n) == n;
}

#else

// Windows-1252 for 0x80..0x9F; the five bytes it leaves undefined map to the
// C1 control characters of the same value, as Windows maps them. Every other
// byte is the Latin-1 character of the same value.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

wchar_t Cp1252ToWide(uint8_t b) {
    // Only bytes 0x80..0x9F go through the table; every other byte keeps its value as the code
    // point.
    if (b >= 0x80 && b < 0xA0) return static_cast<wchar_t>(kCp1252High[b - 0x80]);
    return static_cast<wchar_t>(b);
}

uint8_t WideToCp1252(wchar_t c) {
    // 0x00..0x7F and 0xA0..0xFF are the same in both encodings. Characters 0x80..0x9F are not
    // taken here, and they map back only when the table holds them.
    if (static_cast<uint32_t>(c) < 0x80 || (static_cast<uint32_t>(c) >= 0xA0 && static_cast<uint32_t>(c) < 0x100))
        return static_cast<uint8_t>(c);
    for (int i = 0; i < 32; ++i)
        if (static_cast<uint32_t>(kCp1252High[i]) == static_cast<uint32_t>(c)) return static_cast<uint8_t>(0x80 + i);
    return '?';
}

#endif

}  // namespace

#ifdef _WIN32

unsigned AnsiCodePage() { return GetACP(); }

bool TryAnsiToWide(const uint8_t* bytes, size_t count, std::wstring& out) {
    return DecodeAcp(bytes, count, out, MB_ERR_INVALID_CHARS);
}

std::wstring AnsiToWide(const uint8_t* bytes, size_t count) {
    std::wstring out;
    DecodeAcp(bytes, count, out, 0);
    return out;
}

std::vector<uint8_t> WideToAnsi(std::wstring_view text) {
    std::vector<uint8_t> out;
    if (text.empty()) return out;
    int len = CheckedLength(text.size());
    int n = WideCharToMultiByte(CP_ACP, 0, text.data(), len, nullptr, 0, nullptr, nullptr);
    if (n <= 0) return out;
    out.resize(static_cast<size_t>(n));
    n = WideCharToMultiByte(CP_ACP, 0, text.data(), len, reinterpret_cast<char*>(out.data()), n, nullptr,
                            nullptr);
    // A failing second call leaves an empty result rather than a buffer of zeros.
    out.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return out;
}

#else

unsigned AnsiCodePage() { return 1252; }

bool TryAnsiToWide(const uint8_t* bytes, size_t count, std::wstring& out) {
    out = AnsiToWide(bytes, count);
    // Every byte has a mapping in the fixed table, so the strict form cannot fail here.
    return true;
}

std::wstring AnsiToWide(const uint8_t* bytes, size_t count) {
    std::wstring out(count, L'\0');
    for (size_t i = 0; i < count; ++i) out[i] = Cp1252ToWide(bytes[i]);
    return out;
}

std::vector<uint8_t> WideToAnsi(std::wstring_view text) {
    std::vector<uint8_t> out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) out.push_back(WideToCp1252(text[i]));
    return out;
}

#endif

std::vector<uint8_t> ByteOrderMark(TKWZTextEncoding encoding) {
    switch (encoding) {
        case TKWZTextEncoding::UTF8: return {0xEF, 0xBB, 0xBF};
        case TKWZTextEncoding::UTF16LE: return {0xFF, 0xFE};
        case TKWZTextEncoding::UTF16BE: return {0xFE, 0xFF};
        case TKWZTextEncoding::Ansi: break;
    }
    return {};
}

std::vector<uint8_t> EncodeText(std::wstring_view text, TKWZTextEncoding encoding) {
    switch (encoding) {
        case TKWZTextEncoding::UTF8: {
            std::string utf8 = WideToUtf8(text);
            return std::vector<uint8_t>(utf8.begin(), utf8.end());
        }
        case TKWZTextEncoding::UTF16LE: return EncodeUtf16(text, false);
        case TKWZTextEncoding::UTF16BE: return EncodeUtf16(text, true);
        // Ansi, and any value outside the enum, falls through to the ANSI encoder.
        case TKWZTextEncoding::Ansi: break;
    }
    return WideToAnsi(text);
}

std::wstring DecodeText(const uint8_t* bytes, size_t count, TKWZTextEncoding& encoding) {
    std::wstring text;
    size_t markSize = 0;
    bool decoded = false;
    if (StartsWith(bytes, count, {0xEF, 0xBB, 0xBF})) {
        encoding = TKWZTextEncoding::UTF8;
        markSize = 3;
        decoded = TryUtf8ToWide(std::string_view(reinterpret_cast<const char*>(bytes + 3), count - 3), text);
    } else if (StartsWith(bytes, count, {0xFF, 0xFE})) {
        encoding = TKWZTextEncoding::UTF16LE;
        markSize = 2;
        // UTF-16 decoding cannot fail, so these branches never reach the fallback.
        text = DecodeUtf16(bytes + 2, count - 2, false);
        decoded = true;
    } else if (StartsWith(bytes, count, {0xFE, 0xFF})) {
        encoding = TKWZTextEncoding::UTF16BE;
        markSize = 2;
        text = DecodeUtf16(bytes + 2, count - 2, true);
        decoded = true;
    } else {
        encoding = TKWZTextEncoding::Ansi;
        // Without a mark, markSize stays 0, and a strict ANSI failure is retried leniently over
        // the same bytes.
        decoded = TryAnsiToWide(bytes, count, text);
    }
    if (!decoded) {
        encoding = TKWZTextEncoding::Ansi;
        // The fallback skips the mark too: EF BB BF followed by FF fails as UTF-8, decodes only
        // the FF as ANSI, and reports Ansi.
        text = AnsiToWide(bytes + markSize, count - markSize);
    }
    return text;
}

}  // namespace kwz
