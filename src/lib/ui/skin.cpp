/*
 * Turns the skin's text into a map of named items and answers typed lookups on it. Parse splits
 * each line with SplitWords, converts the words with the Parse helpers, and stores an Item that
 * holds either a value or an '@' reference to another ID. FromResource feeds Parse with an RCDATA
 * resource of the running executable. RedirectToWindows11 may then turn some items into references
 * to their ".W11" forms. The getters go through Resolve, which follows references and checks the
 * kind before the variant is read.
 */
#include "lib/ui/skin.h"

#include <charconv>
#include <vector>

#include "lib/strings.h"

namespace kwz {

namespace {

// Whitespace-separated words; a word in double quotes keeps its spaces.
std::vector<std::string_view> SplitWords(std::string_view line) {
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        if (i >= line.size()) break;
        // A quoted word runs to the next double quote and may be empty or hold tabs; a line with
        // no closing quote fails. For `Title font "Segoe UI" 9 bold` the words are Title, font,
        // Segoe UI, 9 and bold.
        if (line[i] == '"') {
            const size_t end = line.find('"', i + 1);
            if (end == std::string_view::npos) throw ESkinError(L"Skin: unterminated quote");
            words.push_back(line.substr(i + 1, end - i - 1));
            i = end + 1;
        } else {
            // A quote inside an unquoted word is kept as an ordinary character.
            size_t end = i;
            while (end < line.size() && line[end] != ' ' && line[end] != '\t') ++end;
            words.push_back(line.substr(i, end - i));
            i = end;
        }
    }
    return words;
}

// The whole word must be a decimal number, with an optional minus. "12px" fails, and so does a
// value outside int's range.
int ParseInt(std::string_view word) {
    int value = 0;
    auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (error != std::errc() || end != word.data() + word.size()) throw ESkinError(L"Skin: not a number");
    return value;
}

TKWZColor ParseColor(std::string_view word) {
    if (word == "claBlack") return TKWZColor::FromRgb(0, 0, 0);
    if (word == "claWhite") return TKWZColor::FromRgb(255, 255, 255);
    if (word == "claGray") return TKWZColor::FromRgb(128, 128, 128);
    // A literal is 'x' followed by exactly eight hexadecimal digits in AARRGGBB order: "xFF102030"
    // gives A 255, R 16, G 32, B 48.
    if (word.size() != 9 || word[0] != 'x') throw ESkinError(L"Skin: not a colour");
    uint32_t value = 0;
    auto [end, error] = std::from_chars(word.data() + 1, word.data() + word.size(), value, 16);
    if (error != std::errc() || end != word.data() + word.size()) throw ESkinError(L"Skin: not a colour");
    return TKWZColor{static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16),
                     static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
}

TKWZSkinItemKind ParseKind(std::string_view word) {
    if (word == "color") return TKWZSkinItemKind::Color;
    if (word == "font") return TKWZSkinItemKind::Font;
    if (word == "margins") return TKWZSkinItemKind::Margins;
    if (word == "integer") return TKWZSkinItemKind::Integer;
    if (word == "texture") return TKWZSkinItemKind::Texture;
    throw ESkinError(L"Skin: unknown item kind");
}

void Expect(bool condition) {
    if (!condition) throw ESkinError(L"Skin: wrong number of values");
}

// KindName is used for Resolve's wrong-kind message; a value outside the enumeration gives an
// empty name.
const wchar_t* KindName(TKWZSkinItemKind kind) {
    switch (kind) {
        case TKWZSkinItemKind::Color: return L"colour";
        case TKWZSkinItemKind::Font: return L"font";
        case TKWZSkinItemKind::Margins: return L"margins";
        case TKWZSkinItemKind::Integer: return L"integer";
        case TKWZSkinItemKind::Texture: return L"texture";
    }
    return L"";
}

}  // namespace

const wchar_t* const TKWZSkin::kWindows11Items[4] = {L"Buttons.Textures.Button", L"Popup.Margins.Borders",
                                                     L"Popup.Margins.CornerRadius", L"Slider.Textures.Thumb"};

TKWZSkin TKWZSkin::Parse(std::string_view text) {
    TKWZSkin skin;
    size_t lineNumber = 0;
    size_t start = 0;
    // The test is <= so that the text after the last newline is read too. Text that ends in a
    // newline yields one more empty line, which is skipped like any blank line.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        // A CRLF line loses its carriage return here, so both line endings parse alike.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const auto words = SplitWords(line);
        // A line is a comment when its first word starts with '#', even a quoted first word. A '#'
        // after an item's words is just another word and fails that item's checks.
        if (words.empty() || words[0].starts_with('#')) continue;
        // Errors from the item's words come back with the line number, counted from 1, appended.
        try {
            Expect(words.size() >= 3);
            Item item{ParseKind(words[1]), {}, {}};
            // A reference keeps its target ID without the '@' and leaves Data empty. The target
            // need not exist yet, because it is looked up only when resolved.
            if (words[2].starts_with('@')) {
                Expect(words.size() == 3);
                item.Reference = Utf8ToWide(words[2].substr(1));
            } else {
                switch (item.Kind) {
                    case TKWZSkinItemKind::Color:
                        Expect(words.size() == 3);
                        item.Data = ParseColor(words[2]);
                        break;
                    case TKWZSkinItemKind::Font: {
                        Expect(words.size() >= 4);
                        TKWZFontSpec font{Utf8ToWide(words[2]), ParseInt(words[3])};
                        // Style words may come in any order and may repeat; each one only sets its
                        // flag.
                        for (size_t i = 4; i < words.size(); ++i) {
                            if (words[i] == "bold") font.Bold = true;
                            else if (words[i] == "italic") font.Italic = true;
                            else if (words[i] == "underline") font.Underline = true;
                            else throw ESkinError(L"Skin: unknown font style");
                        }
                        item.Data = font;
                        break;
                    }
                    case TKWZSkinItemKind::Margins:
                        Expect(words.size() == 6);
                        item.Data = TKWZMargins{ParseInt(words[2]), ParseInt(words[3]), ParseInt(words[4]),
                                                ParseInt(words[5])};
                        break;
                    case TKWZSkinItemKind::Integer:
                        Expect(words.size() == 3);
                        item.Data = ParseInt(words[2]);
                        break;
                    case TKWZSkinItemKind::Texture:
                        Expect(words.size() == 5);
                        item.Data = TKWZTexture{ParseColor(words[2]), ParseColor(words[3]), ParseInt(words[4])};
                        break;
                }
            }
            // A repeated ID replaces the item from the earlier line.
            skin.items_[Utf8ToWide(words[0])] = std::move(item);
        } catch (const ESkinError& e) {
            throw ESkinError(e.Message() + L" in line " + std::to_wstring(lineNumber));
        }
    }
    return skin;
}

TKWZSkin TKWZSkin::FromResource(const std::wstring& name) {
    HMODULE module = GetModuleHandleW(nullptr);
    HRSRC info = FindResourceW(module, name.c_str(), MAKEINTRESOURCEW(10));  // RT_RCDATA
    HGLOBAL loaded = info ? LoadResource(module, info) : nullptr;
    const void* data = loaded ? LockResource(loaded) : nullptr;
    if (data == nullptr) throw ESkinError(L"Skin resource \"" + name + L"\" is missing");
    // Resource bytes carry no terminating zero, so the length comes from SizeofResource.
    return Parse(std::string_view(static_cast<const char*>(data), SizeofResource(module, info)));
}

// Each base item becomes a reference to its ".W11" item and takes that item's kind, so later
// lookups resolve through it. An item with either form missing is left alone, and a second call
// sets the same reference again.
void TKWZSkin::RedirectToWindows11() {
    for (const wchar_t* name : kWindows11Items) {
        auto item = items_.find(std::wstring_view(name));
        const std::wstring target = std::wstring(name) + L".W11";
        auto w11 = items_.find(target);
        if (item == items_.end() || w11 == items_.end()) continue;
        item->second = Item{w11->second.Kind, target, {}};
    }
}

bool TKWZSkin::Has(std::wstring_view id) const { return items_.find(id) != items_.end(); }

// Every step checks the kind, so a reference to an item of another kind fails. The loop allows 16
// lookups, so a chain of more than 15 references is reported as a circle even when it repeats no
// ID.
const TKWZSkin::Item& TKWZSkin::Resolve(std::wstring_view id, TKWZSkinItemKind kind) const {
    std::wstring_view current = id;
    for (int depth = 0; depth < 16; ++depth) {
        auto found = items_.find(current);
        if (found == items_.end()) throw ESkinError(L"Skin item \"" + std::wstring(current) + L"\" is missing");
        if (found->second.Kind != kind) {
            throw ESkinError(L"Skin item \"" + std::wstring(current) + L"\" is not a " + KindName(kind));
        }
        if (found->second.Reference.empty()) return found->second;
        current = found->second.Reference;
    }
    throw ESkinError(L"Skin item \"" + std::wstring(id) + L"\" refers in a circle");
}

// Resolve has checked the kind, and Parse stores this alternative for a value item of that kind.
TKWZColor TKWZSkin::Color(std::wstring_view id) const {
    return std::get<TKWZColor>(Resolve(id, TKWZSkinItemKind::Color).Data);
}
TKWZFontSpec TKWZSkin::Font(std::wstring_view id) const {
    return std::get<TKWZFontSpec>(Resolve(id, TKWZSkinItemKind::Font).Data);
}
TKWZMargins TKWZSkin::Margins(std::wstring_view id) const {
    return std::get<TKWZMargins>(Resolve(id, TKWZSkinItemKind::Margins).Data);
}
int TKWZSkin::Integer(std::wstring_view id) const { return std::get<int>(Resolve(id, TKWZSkinItemKind::Integer).Data); }
TKWZTexture TKWZSkin::Texture(std::wstring_view id) const {
    return std::get<TKWZTexture>(Resolve(id, TKWZSkinItemKind::Texture).Data);
}

}  // namespace kwz
