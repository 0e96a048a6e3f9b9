#include "lib/local_text.h"

#include <mutex>
#include <utility>
#include <vector>

#include "lib/strings.h"

namespace kwz {

namespace {

// The scopes alive, oldest first. Lookups run under the lock, so that a
// scope never ends while its lookup runs.
struct TLookupState {
    std::mutex Lock;
    std::vector<std::pair<uint64_t, TTextLookup>> Scopes;
    uint64_t NextId = 1;
};

TLookupState& State() {
    static TLookupState state;
    return state;
}

// The English is written as the language files write it: backslash-n is a
// line break (CR LF).
std::wstring EnglishText(const wchar_t* english) {
    std::wstring text = english;
    for (size_t at = text.find(L"\\n"); at != std::wstring::npos; at = text.find(L"\\n", at + 2))
        text.replace(at, 2, L"\r\n");
    return text;
}

}  // namespace

TTextLookupScope::TTextLookupScope(TTextLookup lookup) {
    TLookupState& state = State();
    std::lock_guard<std::mutex> lock(state.Lock);
    id_ = state.NextId++;
    state.Scopes.emplace_back(id_, std::move(lookup));
}

TTextLookupScope::~TTextLookupScope() {
    TLookupState& state = State();
    std::lock_guard<std::mutex> lock(state.Lock);
    std::erase_if(state.Scopes, [this](const auto& scope) { return scope.first == id_; });
}

std::wstring LocalText(const TTextId& id, std::initializer_list<std::wstring> args) {
    std::wstring text;
    {
        TLookupState& state = State();
        std::lock_guard<std::mutex> lock(state.Lock);
        if (!state.Scopes.empty() && state.Scopes.back().second) text = state.Scopes.back().second(id.Section, id.Key);
    }
    if (text.empty()) text = EnglishText(id.English);
    return FormatStrings(text, std::vector<std::wstring>(args));
}

}  // namespace kwz
