/*
 * Parses marked-up text into runs of equal formatting and then places those runs in lines. TParser
 * reads the text once. It counts the nesting of bold and italic and keeps a stack of open link
 * addresses; each character joins the last run when bold, italic and address all match, and starts
 * a new run otherwise. LayoutFormattedText cuts each run into words with their trailing blanks and
 * measures them with the caller's function. It wraps them at the width and sets each line's Top
 * when the line ends.
 */
#include "lib/formatted_text.h"

#include <algorithm>

#include "lib/strings.h"

namespace kwz {

namespace {

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; }

bool IsLinkAddress(std::wstring_view url) {
    for (std::wstring_view scheme : {L"http://", L"https://", L"mailto:"})
        if (url.size() > scheme.size() && StartsText(scheme, url)) return true;
    return false;
}

class TParser {
public:
    explicit TParser(std::wstring_view text) : text_(text) {}

    std::vector<TFormattedRun> Parse() {
        while (pos_ < text_.size()) {
            if (text_[pos_] == L'<' && Tag()) continue;
            if (text_[pos_] == L'&' && Entity()) continue;
            // Addresses are not auto-linked inside an open <a>, so an address in a link's text
            // keeps that link's address.
            if (links_.empty() && BareUrl()) continue;
            // Line breaks of any style become one "\n".
            if (text_[pos_] == L'\r') {
                // "\r\n" becomes one "\n"; a lone "\n" falls through and is appended as itself.
                if (pos_ + 1 < text_.size() && text_[pos_ + 1] == L'\n') ++pos_;
                Append(L'\n');
                ++pos_;
                continue;
            }
            Append(text_[pos_++]);
        }
        // The runs are moved out, so a parser gives its result only once.
        return std::move(runs_);
    }

private:
    void Append(std::wstring_view text, const std::wstring& url) {
        if (text.empty()) return;
        // A closing tag with no match clamps its counter at zero.
        const bool bold = bold_ > 0, italic = italic_ > 0;
        if (runs_.empty() || runs_.back().Bold != bold || runs_.back().Italic != italic || runs_.back().Url != url)
            runs_.push_back(TFormattedRun{std::wstring(), bold, italic, url});
        runs_.back().Text += text;
    }
    // A character takes the innermost open link; an empty entry there shows the text unlinked.
    void Append(wchar_t c) { Append(std::wstring_view(&c, 1), links_.empty() ? std::wstring() : links_.back()); }

    // A known tag at pos_: applied and skipped. Anything else stays text.
    bool Tag() {
        // Only the first ">" after "<" is tried; for an unknown tag, "<" is appended as text and
        // parsing resumes after it.
        const size_t end = text_.find(L'>', pos_);
        if (end == std::wstring_view::npos) return false;
        const std::wstring_view tag = text_.substr(pos_ + 1, end - pos_ - 1);
        if (!Apply(tag)) return false;
        pos_ = end + 1;
        return true;
    }

    bool Apply(std::wstring_view tag) {
        if (SameText(tag, L"b")) return ++bold_, true;
        if (SameText(tag, L"/b")) return bold_ = std::max(0, bold_ - 1), true;
        if (SameText(tag, L"i")) return ++italic_, true;
        if (SameText(tag, L"/i")) return italic_ = std::max(0, italic_ - 1), true;
        if (SameText(tag, L"/a")) {
            if (!links_.empty()) links_.pop_back();
            return true;
        }
        std::wstring url;
        if (!LinkTag(tag, url)) return false;
        // A refused address still pushes an entry, so its "</a>" pops that entry and not an outer
        // link.
        links_.push_back(IsLinkAddress(url) ? url : std::wstring());
        return true;
    }

    // <a href="url"> or <a href='url'>, blanks around "=" allowed.
    static bool LinkTag(std::wstring_view tag, std::wstring& url) {
        // "a" must be followed by a blank: "abbr" or a bare "a" is no link tag.
        if (tag.size() < 2 || (tag[0] != L'a' && tag[0] != L'A') || !IsBlank(tag[1])) return false;
        size_t i = 1;
        auto skipBlanks = [&] {
            while (i < tag.size() && IsBlank(tag[i])) ++i;
        };
        skipBlanks();
        if (tag.size() - i < 4 || !SameText(tag.substr(i, 4), L"href")) return false;
        i += 4;
        skipBlanks();
        if (i >= tag.size() || tag[i] != L'=') return false;
        ++i;
        skipBlanks();
        if (i >= tag.size() || (tag[i] != L'"' && tag[i] != L'\'')) return false;
        const wchar_t quote = tag[i++];
        const size_t close = tag.find(quote, i);
        if (close == std::wstring_view::npos) return false;
        url = std::wstring(tag.substr(i, close - i));
        i = close + 1;
        skipBlanks();
        // Only blanks may follow the closing quote.
        return i == tag.size();
    }

    bool Entity() {
        static const struct {
            std::wstring_view name;
            wchar_t c;
        } entities[] = {{L"&lt;", L'<'}, {L"&gt;", L'>'}, {L"&amp;", L'&'}, {L"&quot;", L'"'}};
        for (const auto& e : entities) {
            // substr stops at the end of the text, so a cut-off "&am" fails to match and "&" stays
            // text.
            if (text_.substr(pos_, e.name.size()) == e.name) {
                Append(e.c);
                pos_ += e.name.size();
                return true;
            }
        }
        return false;
    }

    // An address at the start of a word links to itself; a closing
    // punctuation mark after it belongs to the sentence.
    bool BareUrl() {
        // An address starts only at the beginning of the text, after a blank or after "(".
        if (pos_ > 0 && !IsBlank(text_[pos_ - 1]) && text_[pos_ - 1] != L'(') return false;
        const std::wstring_view rest = text_.substr(pos_);
        if (!StartsText(L"http://", rest.substr(0, 7)) && !StartsText(L"https://", rest.substr(0, 8))) return false;
        size_t end = 0;
        while (end < rest.size() && !IsBlank(rest[end]) && rest[end] != L'<') ++end;
        while (end > 0 && std::wstring_view(L".,;:!?)").find(rest[end - 1]) != std::wstring_view::npos) --end;
        const std::wstring url(rest.substr(0, end));
        // When only the scheme is left, nothing is consumed and the address is appended as plain
        // characters.
        if (!IsLinkAddress(url)) return false;
        Append(url, url);
        pos_ += end;
        return true;
    }

    std::wstring_view text_;
    size_t pos_ = 0;
    int bold_ = 0, italic_ = 0;
    std::vector<std::wstring> links_;  // open <a> tags; empty address: no link
    std::vector<TFormattedRun> runs_;
};

}  // namespace

std::vector<TFormattedRun> ParseFormattedText(std::wstring_view text) { return TParser(text).Parse(); }

std::vector<TFormattedPiece> LayoutFormattedText(const std::vector<TFormattedRun>& runs, int width,
                                                 const TMeasureRun& measure) {
    std::vector<TFormattedPiece> pieces;
    size_t lineStart = 0;
    int x = 0, y = 0, lineHeight = 0;
    auto endLine = [&] {
        // Top is set only when a line ends, because its height is known only then.
        for (size_t i = lineStart; i < pieces.size(); ++i) pieces[i].Top = y;
        y += lineHeight;
        x = 0;
        lineHeight = 0;
        lineStart = pieces.size();
    };
    for (size_t r = 0; r < runs.size(); ++r) {
        const std::wstring& text = runs[r].Text;
        size_t pos = 0;
        while (pos < text.size()) {
            if (text[pos] == L'\n') {
                // An empty line takes the height of a space in the run's font.
                if (lineHeight == 0) lineHeight = measure(runs[r], L" ").Height;
                endLine();
                ++pos;
                continue;
            }
            // A word and the blanks after it (a line break ends it).
            size_t end = pos;
            while (end < text.size() && text[end] != L'\n' && !IsBlank(text[end])) ++end;
            const size_t wordEnd = end;
            while (end < text.size() && text[end] != L'\n' && IsBlank(text[end])) ++end;
            const std::wstring_view word(text.data() + pos, wordEnd - pos);
            const TTextExtent wordSize = measure(runs[r], word);
            // A break needs something already on the line, so a too-wide word stands alone and
            // width 0 never breaks. Trailing blanks are not measured here, so they may hang past
            // the width.
            if (width > 0 && !word.empty() && x > 0 && x + wordSize.Width > width) endLine();
            const std::wstring_view piece(text.data() + pos, end - pos);
            const TTextExtent size = measure(runs[r], piece);
            // Pieces of one run side by side on a line join.
            if (pieces.size() > lineStart && pieces.back().Run == r && pieces.back().Left + pieces.back().Width == x) {
                pieces.back().Text += piece;
                pieces.back().Width += size.Width;
            } else {
                pieces.push_back(TFormattedPiece{r, std::wstring(piece), x, 0, size.Width, size.Height});
            }
            pieces.back().Height = std::max(pieces.back().Height, size.Height);
            x += size.Width;
            lineHeight = std::max(lineHeight, size.Height);
            pos = end;
        }
    }
    // The last line gets its Top here, since no line break ends it.
    if (pieces.size() > lineStart) endLine();
    return pieces;
}

}  // namespace kwz
