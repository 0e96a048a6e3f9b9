/*
 * Converts text between UTF-8, UTF-16 and the platform's wide strings one code point at a time,
 * putting U+FFFD where a value cannot be converted. It also compares text ignoring case and fills
 * a restricted "%s" formatter. The private helpers decode single code points (NextWide,
 * DecodeUtf8) and encode them (AppendUtf8, AppendWide), and the public conversions chain them.
 * Where wchar_t is 16-bit, the UTF-16 conversions are plain copies. Case handling defers to the
 * system on Windows and to towupper elsewhere.
 */
#include "strings.h"

#include <cwctype>

#ifdef _WIN32
#include <windows.h>
#endif

namespace kwz {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

void AppendUtf8(std::string& out, char32_t cp) {
    // Picks 1 to 4 bytes by range: U+00E9 gives C3 A9, from 0xC0|0x03 and 0x80|0x29. Values past
    // U+10FFFF never arrive here, because NextWide replaces them.
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

void AppendWide(std::wstring& out, char32_t cp) {
    if constexpr (sizeof(wchar_t) == 2) {
        // On 16-bit wchar_t, only code points above U+FFFF need a pair. U+1F600 becomes D83D DE00:
        // 0xF600 >> 10 is 0x3D and 0xF600 & 0x3FF is 0x200.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out += static_cast<wchar_t>(0xD800 + (cp >> 10));
            out += static_cast<wchar_t>(0xDC00 + (cp & 0x3FF));
            return;
        }
    }
    out += static_cast<wchar_t>(cp);
}

// Decodes one code point of a wide string at i (advancing i).
char32_t NextWide(std::wstring_view text, size_t& i) {
    char32_t c = static_cast<char32_t>(text[i++]);
    if constexpr (sizeof(wchar_t) == 2) {
        // A high surrogate joins only a following low surrogate. Otherwise i has moved past just
        // the one unit, and the next line replaces it.
        if (c >= 0xD800 && c < 0xDC00 && i < text.size()) {
            char32_t d = static_cast<char32_t>(text[i]);
            if (d >= 0xDC00 && d < 0xE000) {
                ++i;
                return 0x10000 + ((c - 0xD800) << 10) + (d - 0xDC00);
            }
        }
        if (c >= 0xD800 && c < 0xE000) return kReplacement;
    } else {
        // 32-bit code points: surrogates and values beyond Unicode have no
        // UTF-8 form.
        if ((c >= 0xD800 && c < 0xE000) || c > 0x10FFFF) return kReplacement;
    }
    return c;
}

// Decodes UTF-8; returns false on the first malformed sequence when strict,
// otherwise substitutes U+FFFD.
bool DecodeUtf8(std::string_view text, std::wstring& out, bool strict) {
    out.clear();
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        unsigned char b = static_cast<unsigned char>(text[i]);
        if (b < 0x80) {
            out += static_cast<wchar_t>(b);
            ++i;
            continue;
        }
        // Lead bytes 80..C1 get -1: continuation bytes cannot start a sequence, and C0 or C1 could
        // only encode overlong one-byte values.
        int extra = b >= 0xF0 && b < 0xF5 ? 3 : b >= 0xE0 ? 2 : b >= 0xC2 && b < 0xE0 ? 1 : -1;
        // The E0 test above also caught F5..FF, which would encode values beyond U+10FFFF.
        if (b >= 0xF5) extra = -1;
        char32_t cp = extra == 3 ? (b & 0x07) : extra == 2 ? (b & 0x0F) : (b & 0x1F);
        // All continuation bytes must lie inside the text, so a sequence cut off at the end fails
        // here.
        bool ok = extra > 0 && i + extra < text.size();
        if (ok) {
            for (int k = 1; k <= extra; ++k) {
                unsigned char cb = static_cast<unsigned char>(text[i + k]);
                if ((cb & 0xC0) != 0x80) { ok = false; break; }
                cp = (cp << 6) | (cb & 0x3F);
            }
        }
        if (ok) {
            // Rejects overlong three- and four-byte forms, UTF-16 surrogates and values past
            // U+10FFFF. Two-byte forms need no check, because C2 is the lowest lead byte allowed.
            if ((extra == 2 && (cp < 0x800 || (cp >= 0xD800 && cp < 0xE000))) ||
                (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)))
                ok = false;
        }
        if (!ok) {
            if (strict) return false;
            out += static_cast<wchar_t>(kReplacement);
            // Lenient mode skips only the lead byte, so each continuation byte that follows
            // becomes its own U+FFFD. A cut-off E2 82 therefore gives two replacement characters.
            ++i;
            continue;
        }
        AppendWide(out, cp);
        i += extra + 1;
    }
    return true;
}

}  // namespace

std::string WideToUtf8(std::wstring_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) AppendUtf8(out, NextWide(text, i));
    return out;
}

std::wstring Utf8ToWide(std::string_view text) {
    std::wstring out;
    DecodeUtf8(text, out, false);
    return out;
}

bool TryUtf8ToWide(std::string_view text, std::wstring& out) { return DecodeUtf8(text, out, true); }

std::u16string WideToUtf16(std::wstring_view text) {
    if constexpr (sizeof(wchar_t) == 2) {
        // Units are copied unchanged, unpaired surrogates included.
        return std::u16string(reinterpret_cast<const char16_t*>(text.data()), text.size());
    } else {
        std::u16string out;
        out.reserve(text.size());
        for (wchar_t w : text) {
            char32_t cp = static_cast<char32_t>(w);
            if (cp >= 0x10000 && cp <= 0x10FFFF) {
                cp -= 0x10000;
                out += static_cast<char16_t>(0xD800 + (cp >> 10));
                out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
            } else {
                // On 32-bit wchar_t, surrogate code points pass through as single units; only
                // values past U+10FFFF are replaced.
                out += static_cast<char16_t>(cp > 0x10FFFF ? kReplacement : cp);
            }
        }
        return out;
    }
}

std::wstring Utf16ToWide(std::u16string_view text) {
    if constexpr (sizeof(wchar_t) == 2) {
        return std::wstring(reinterpret_cast<const wchar_t*>(text.data()), text.size());
    } else {
        std::wstring out;
        out.reserve(text.size());
        for (size_t i = 0; i < text.size(); ++i) {
            char32_t c = text[i];
            // Unpaired surrogates are kept as they are, unlike in NextWide, which replaces them.
            if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
                text[i + 1] < 0xE000) {
                c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
                ++i;
            }
            out += static_cast<wchar_t>(c);
        }
        return out;
    }
}

std::vector<uint8_t> WideToUtf16LE(std::wstring_view text) {
    std::u16string units = WideToUtf16(text);
    std::vector<uint8_t> out;
    out.reserve(units.size() * 2);
    for (char16_t u : units) {
        out.push_back(static_cast<uint8_t>(u & 0xFF));
        out.push_back(static_cast<uint8_t>(u >> 8));
    }
    return out;
}

std::wstring Utf16LEToWide(const uint8_t* bytes, size_t count) {
    std::u16string units;
    units.reserve(count / 2);
    // The test i + 1 < count stops before a lone last byte. The low byte comes first, so 41 00
    // gives U+0041.
    for (size_t i = 0; i + 1 < count; i += 2)
        units += static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
    return Utf16ToWide(units);
}

wchar_t UpperChar(wchar_t c) {
#ifdef _WIN32
    CharUpperBuffW(&c, 1);
    return c;
#else
    return static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
#endif
}

std::wstring UpperCase(std::wstring_view text) {
    std::wstring out(text);
#ifdef _WIN32
    if (!out.empty()) CharUpperBuffW(out.data(), static_cast<DWORD>(out.size()));
#else
    for (auto& c : out) c = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
#endif
    return out;
}

int CompareText(std::wstring_view a, std::wstring_view b) {
#ifdef _WIN32
    int r = CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a.data(), static_cast<int>(a.size()),
                           b.data(), static_cast<int>(b.size()));
    // CSTR_LESS_THAN, CSTR_EQUAL and CSTR_GREATER_THAN are consecutive, so subtracting CSTR_EQUAL
    // yields -1, 0 or 1. A return of 0 means the call failed, and the character-wise comparison
    // below decides instead.
    if (r != 0) return r - CSTR_EQUAL;
#endif
    size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        wchar_t x = UpperChar(a[i]);
        wchar_t y = UpperChar(b[i]);
        // The first differing upper-cased character decides: "abc" against "ABD" compares C with D
        // and gives -1. With an equal common prefix, the shorter string sorts first.
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool SameText(std::wstring_view a, std::wstring_view b) {
    // The length test enforces the header's rule whatever the locale comparison would say, and
    // exact equality avoids the system call.
    if (a.size() != b.size()) return false;
    if (a == b) return true;
    return CompareText(a, b) == 0;
}

bool StartsText(std::wstring_view prefix, std::wstring_view text) {
    if (text.size() < prefix.size()) return false;
    return SameText(prefix, text.substr(0, prefix.size()));
}

std::wstring TrimControl(std::wstring_view text) {
    // Codes below 33 cover the space and every C0 control character; text made only of these comes
    // back empty.
    size_t b = 0;
    size_t e = text.size();
    while (b < e && static_cast<unsigned>(text[b]) < 33) ++b;
    while (e > b && static_cast<unsigned>(text[e - 1]) < 33) --e;
    return std::wstring(text.substr(b, e - b));
}

std::wstring IntToStr(long long value) { return std::to_wstring(value); }

std::wstring FormatStrings(std::wstring_view format, const std::vector<std::wstring>& args) {
    std::wstring result;
    size_t next = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        // A percent sign followed by anything other than "%" or "s", or standing last, is copied
        // as ordinary text.
        if (format[i] == L'%' && i + 1 < format.size() && (format[i + 1] == L'%' || format[i + 1] == L's')) {
            // For example, "%s of %s%%" with the single argument "3" gives "3 of %".
            if (format[i + 1] == L'%')
                result += L'%';
            else if (next < args.size())
                result += args[next++];
            else
                ++next;
            ++i;
            continue;
        }
        result += format[i];
    }
    return result;
}

}  // namespace kwz
