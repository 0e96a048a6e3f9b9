// Texts a person reads, looked up in the program's language texts by
// section and key, with the English text as the fall-back. The library's
// own messages (a folder that cannot be made, a log that cannot be written)
// go through here too, so that they read in the person's language once the
// program has told the library where its texts are.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>

namespace kwz {

// A text: where the language files keep it, and the English text used
// wherever they do not give one. Both may hold "%s", filled in order, and
// backslash-n for a line break, as the language files do.
struct TTextId {
    const wchar_t* Section;
    const wchar_t* Key;
    const wchar_t* English;
};

// Answers the text of a section and key, or "" for one it does not have.
// Called from any thread.
using TTextLookup = std::function<std::wstring(const std::wstring& section, const std::wstring& key)>;

// Makes a lookup the source of texts for its lifetime. The newest scope
// alive is the one asked; without any, texts are English. A scope's
// destruction waits for a lookup of it that is under way, so the lookup may
// use what its owner frees right after.
class TTextLookupScope {
public:
    explicit TTextLookupScope(TTextLookup lookup);
    ~TTextLookupScope();
    TTextLookupScope(const TTextLookupScope&) = delete;
    TTextLookupScope& operator=(const TTextLookupScope&) = delete;

private:
    uint64_t id_;
};

// The text of id from the lookup (English where it has none), formatted
// with the arguments as kwz::FormatStrings does.
std::wstring LocalText(const TTextId& id, std::initializer_list<std::wstring> args = {});

}  // namespace kwz
