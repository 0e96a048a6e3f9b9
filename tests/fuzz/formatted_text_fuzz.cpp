// Fuzz target for the inline formatting of texts from language files and
// "addons.ini": the input (UTF-8) is parsed into runs, laid out, and used as
// a "%s" format. Runs must be non-empty, differ from their neighbours, keep
// no carriage return and link only to web or mail addresses; written back
// as markup they must parse to the same runs; text without markup must come
// through as it is; the layout must hold every character but the line
// breaks, in order, line under line.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "lib/formatted_text.h"
#include "lib/strings.h"

using namespace kwz;

namespace {

bool SameFormat(const TFormattedRun& a, const TFormattedRun& b) {
    return a.Bold == b.Bold && a.Italic == b.Italic && a.Url == b.Url;
}

std::wstring Joined(const std::vector<TFormattedRun>& runs) {
    std::wstring text;
    for (const auto& run : runs) text += run.Text;
    return text;
}

std::wstring Escaped(const std::wstring& text) {
    std::wstring out;
    for (wchar_t c : text) {
        switch (c) {
            case L'<': out += L"&lt;"; break;
            case L'>': out += L"&gt;"; break;
            case L'&': out += L"&amp;"; break;
            case L'"': out += L"&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

// The runs written as markup. Possible only when no text would read as a
// bare address and every address fits between double quotes in a tag.
bool WriteMarkup(const std::vector<TFormattedRun>& runs, std::wstring& markup) {
    for (const auto& run : runs) {
        if (UpperCase(run.Text).find(L"HTTP") != std::wstring::npos) return false;
        if (run.Url.find_first_of(L"\">") != std::wstring::npos) return false;
        markup += run.Bold ? L"<b>" : L"";
        markup += run.Italic ? L"<i>" : L"";
        markup += run.Url.empty() ? L"" : L"<a href=\"" + run.Url + L"\">";
        markup += Escaped(run.Text);
        markup += run.Url.empty() ? L"" : L"</a>";
        markup += run.Italic ? L"</i>" : L"";
        markup += run.Bold ? L"</b>" : L"";
    }
    return true;
}

void CheckRuns(const std::wstring& text, const std::vector<TFormattedRun>& runs) {
    for (size_t i = 0; i < runs.size(); ++i) {
        FuzzCheck(!runs[i].Text.empty(), "an empty run");
        FuzzCheck(runs[i].Text.find(L'\r') == std::wstring::npos, "a run keeps a carriage return");
        FuzzCheck(i == 0 || !SameFormat(runs[i - 1], runs[i]), "neighbouring runs of the same format");
        const std::wstring& url = runs[i].Url;
        FuzzCheck(url.empty() || StartsText(L"http://", url) || StartsText(L"https://", url) || StartsText(L"mailto:", url),
              "a link to something else than a web or mail address");
    }
    if (text.find_first_of(L"<&:") == std::wstring::npos) {
        std::wstring plain;
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') continue;
            plain += text[i] == L'\r' ? L'\n' : text[i];
        }
        FuzzCheck(Joined(runs) == plain, "text without markup changed");
    }
    std::wstring markup;
    if (WriteMarkup(runs, markup)) FuzzCheck(ParseFormattedText(markup) == runs, "runs written as markup read otherwise");
}

void CheckLayout(const std::vector<TFormattedRun>& runs, int width) {
    const TMeasureRun measure = [](const TFormattedRun& run, std::wstring_view piece) {
        return TTextExtent{static_cast<int>(piece.size()) * (run.Bold ? 8 : 7), run.Italic ? 12 : 10};
    };
    const std::vector<TFormattedPiece> pieces = LayoutFormattedText(runs, width, measure);
    std::wstring placed, expected;
    for (const auto& run : runs)
        for (wchar_t c : run.Text)
            if (c != L'\n') expected += c;
    int top = 0;
    size_t run = 0;
    for (const auto& piece : pieces) {
        FuzzCheck(piece.Run < runs.size() && piece.Run >= run, "pieces out of run order");
        FuzzCheck(piece.Top >= top && piece.Left >= 0 && piece.Width >= 0, "a piece above the one before");
        run = piece.Run;
        top = piece.Top;
        placed += piece.Text;
    }
    FuzzCheck(placed == expected, "the layout lost or moved characters");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // The first byte is the layout's width; the rest is the text.
    const int width = data[0] * 4;
    const std::wstring text = Utf8ToWide(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
    const std::vector<TFormattedRun> runs = ParseFormattedText(text);
    CheckRuns(text, runs);
    CheckLayout(runs, width);

    const std::wstring formatted = FormatStrings(text, {L"first", L"second"});
    if (text.find(L'%') == std::wstring::npos) FuzzCheck(formatted == text, "a text without placeholders changed");
    return 0;
}
