/*
 * Maps encoding names to code page numbers and decodes single-byte text into wide strings.
 * CodePageFromName lowercases the name, tries fixed aliases, then reads a number after a known
 * prefix; its result is meant for DecodeCodePage. On Windows decoding goes to MultiByteToWideChar
 * with invalid bytes treated as errors. Elsewhere a switch picks a 128-entry upper-half table, a
 * direct byte copy, or the ASCII-only path, and every other code page fails.
 */
#include "lib/code_pages.h"

#include <cctype>
#include <string>

#ifdef _WIN32
#include <windows.h>
#endif

namespace kwz {
namespace {

#ifndef _WIN32

// Upper halves (bytes 0x80..0xFF) of the two Windows code pages. Bytes that
// the code page leaves undefined map to the C1 control of the same value, as
// the system's own conversion does.
constexpr uint16_t kWindows1251[128] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};

constexpr uint16_t kWindows1252[128] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
    0x00A0, 0x00A1, 0x00A2, 0x00A3, 0x00A4, 0x00A5, 0x00A6, 0x00A7,
    0x00A8, 0x00A9, 0x00AA, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x00AF,
    0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x00B4, 0x00B5, 0x00B6, 0x00B7,
    0x00B8, 0x00B9, 0x00BA, 0x00BB, 0x00BC, 0x00BD, 0x00BE, 0x00BF,
    0x00C0, 0x00C1, 0x00C2, 0x00C3, 0x00C4, 0x00C5, 0x00C6, 0x00C7,
    0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x00CC, 0x00CD, 0x00CE, 0x00CF,
    0x00D0, 0x00D1, 0x00D2, 0x00D3, 0x00D4, 0x00D5, 0x00D6, 0x00D7,
    0x00D8, 0x00D9, 0x00DA, 0x00DB, 0x00DC, 0x00DD, 0x00DE, 0x00DF,
    0x00E0, 0x00E1, 0x00E2, 0x00E3, 0x00E4, 0x00E5, 0x00E6, 0x00E7,
    0x00E8, 0x00E9, 0x00EA, 0x00EB, 0x00EC, 0x00ED, 0x00EE, 0x00EF,
    0x00F0, 0x00F1, 0x00F2, 0x00F3, 0x00F4, 0x00F5, 0x00F6, 0x00F7,
    0x00F8, 0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x00FD, 0x00FE, 0x00FF,
};

#endif

// The cast to unsigned char keeps bytes at or above 0x80 from reaching tolower as negative values,
// which it does not accept.
std::string LowerAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The number that follows prefix in name ("cp1251" -> 1251), 0 when name does
// not consist of prefix and decimal digits.
unsigned NumberAfter(const std::string& name, std::string_view prefix) {
    // A name that is only the prefix, or starts otherwise, gives 0, so 0 means "no number"; "cp0"
    // gives 0 too. Checking for values above 100000 before multiplying keeps the result at most
    // 1000009, so it cannot wrap. Example: "ibm866" with "ibm" gives 8, 86, 866.
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return 0;
    unsigned value = 0;
    for (size_t i = prefix.size(); i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9' || value > 100000) return 0;
        value = value * 10 + static_cast<unsigned>(name[i] - '0');
    }
    return value;
}

#ifndef _WIN32
// Bytes below 0x80 pass through unchanged and the rest index the table at b - 0x80. With a null
// table any high byte fails at once, leaving out holding the text decoded before it.
bool DecodeWithTable(const uint16_t* upper, const uint8_t* bytes, size_t count, std::wstring& out) {
    out.clear();
    out.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        uint8_t b = bytes[i];
        if (b < 0x80) {
            out.push_back(static_cast<wchar_t>(b));
        } else if (upper == nullptr) {
            return false;  // US-ASCII has no upper half
        } else {
            out.push_back(static_cast<wchar_t>(upper[b - 0x80]));
        }
    }
    return true;
}

// Each byte's value becomes the character's value, which is all that ISO-8859-1 decoding needs, so
// no byte can fail.
bool DecodeLatin1(const uint8_t* bytes, size_t count, std::wstring& out) {
    out.assign(bytes, bytes + count);
    return true;
}
#endif

}  // namespace

// Fixed aliases come before the prefixed numbers, and "x-cp" before "cp", so "x-cp1252" gives
// 1252. "utf-16", "ucs-2" and "unicode" count as little-endian.
unsigned CodePageFromName(std::string_view name) {
    const std::string n = LowerAscii(name);
    if (n == "utf-8" || n == "utf8") return CP_Utf8Number;
    if (n == "utf-16le") return CP_Utf16LENumber;
    if (n == "utf-16be") return CP_Utf16BENumber;
    if (n == "utf-16" || n == "ucs-2" || n == "unicode") return CP_Utf16LENumber;
    if (n == "us-ascii" || n == "ascii") return 20127;
    if (n == "iso-8859-1" || n == "latin1" || n == "iso8859-1" || n == "l1") return 28591;
    if (n == "koi8-r") return 20866;
    if (n == "koi8-u") return 21866;
    if (unsigned cp = NumberAfter(n, "windows-")) return cp;
    if (unsigned cp = NumberAfter(n, "x-cp")) return cp;
    if (unsigned cp = NumberAfter(n, "cp")) return cp;
    if (unsigned cp = NumberAfter(n, "ibm")) return cp;
    // Only parts 1 to 16 are accepted: "iso-8859-5" gives 28595, while "iso-8859-17" falls through
    // to 0.
    if (unsigned part = NumberAfter(n, "iso-8859-"); part >= 1 && part <= 16) return 28590 + part;
    return 0;
}

bool DecodeCodePage(unsigned codePage, const uint8_t* bytes, size_t count, std::wstring& out) {
    out.clear();
#ifdef _WIN32
    // The UTF code pages are refused because this function is only for single-byte text.
    if (codePage == CP_Utf8Number || codePage == CP_Utf16LENumber || codePage == CP_Utf16BENumber) return false;
    // Empty input cannot be checked by conversion, so the result only says whether the system
    // knows the code page.
    if (count == 0) return IsValidCodePage(codePage) != 0;
    if (count > 0x7FFFFFFF) return false;
    // The first call with no buffer returns the needed length. The second fills a buffer of that
    // size, and anything but exactly n characters counts as failure. The limit above is there
    // because the API takes an int count.
    const int n = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, reinterpret_cast<const char*>(bytes),
                                      static_cast<int>(count), nullptr, 0);
    if (n <= 0) return false;
    out.resize(static_cast<size_t>(n));
    return MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, reinterpret_cast<const char*>(bytes),
                               static_cast<int>(count), out.data(), n) == n;
#else
    switch (codePage) {
        case 1251: return DecodeWithTable(kWindows1251, bytes, count, out);
        case 1252: return DecodeWithTable(kWindows1252, bytes, count, out);
        case 28591: return DecodeLatin1(bytes, count, out);
        case 20127: return DecodeWithTable(nullptr, bytes, count, out);
        default: return false;
    }
#endif
}

}  // namespace kwz
