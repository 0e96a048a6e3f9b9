// A skin: the named colours, fonts, margins, integers and textures that the
// library's controls draw with.
//
// Text format (UTF-8, one item a line, '#' starts a comment line):
//   <ID> color   claBlack | claWhite | claGray | xAARRGGBB
//   <ID> font    "<face>" <points> [bold] [italic] [underline]
//   <ID> margins <left> <top> <right> <bottom>
//   <ID> integer <value>
//   <ID> texture <fill colour> <border colour> <corner radius>
//   <ID> <kind>  @<other ID>      (takes the value of the other item)
// Lengths are pixels at 96 DPI.
#pragma once

#include <windows.h>

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <variant>

#include "lib/exceptions.h"

namespace kwz {

class ESkinError : public Exception {
public:
    using Exception::Exception;
};

struct TKWZColor {
    uint8_t A = 255;
    uint8_t R = 0;
    uint8_t G = 0;
    uint8_t B = 0;
    COLORREF Ref() const { return RGB(R, G, B); }
    bool operator==(const TKWZColor&) const = default;
    static TKWZColor FromRgb(uint8_t r, uint8_t g, uint8_t b) { return TKWZColor{255, r, g, b}; }
};

struct TKWZFontSpec {
    std::wstring Name = L"Segoe UI";
    int Size = 9;  // points
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool operator==(const TKWZFontSpec&) const = default;
};

struct TKWZMargins {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    bool operator==(const TKWZMargins&) const = default;
};

// A rounded rectangle: fill, one-pixel border (scaled), corner radius.
struct TKWZTexture {
    TKWZColor Fill;
    TKWZColor Border;
    int Radius = 0;
    bool operator==(const TKWZTexture&) const = default;
};

enum class TKWZSkinItemKind { Color, Font, Margins, Integer, Texture };

class TKWZSkin {
public:
    // Raises ESkinError naming the line of a malformed item.
    static TKWZSkin Parse(std::string_view text);
    // The RCDATA resource of that name in the executable.
    static TKWZSkin FromResource(const std::wstring& name);

    // Names of the items that have a second form for Windows 11 (".W11").
    static const wchar_t* const kWindows11Items[4];
    // Each of those items takes its ".W11" form when both exist.
    void RedirectToWindows11();

    bool Has(std::wstring_view id) const;
    size_t Count() const { return items_.size(); }

    // Each raises ESkinError when the item is missing, of another kind, or a
    // chain of references does not end in a value.
    TKWZColor Color(std::wstring_view id) const;
    TKWZFontSpec Font(std::wstring_view id) const;
    TKWZMargins Margins(std::wstring_view id) const;
    int Integer(std::wstring_view id) const;
    TKWZTexture Texture(std::wstring_view id) const;

private:
    using Value = std::variant<std::monostate, TKWZColor, TKWZFontSpec, TKWZMargins, int, TKWZTexture>;
    struct Item {
        TKWZSkinItemKind Kind;
        std::wstring Reference;  // non-empty: the value is that item's
        Value Data;
    };
    const Item& Resolve(std::wstring_view id, TKWZSkinItemKind kind) const;

    std::map<std::wstring, Item, std::less<>> items_;
};

}  // namespace kwz
