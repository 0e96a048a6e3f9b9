// The library's inline formatting for short texts (link lines, notes):
//
//   <b>bold</b>  <i>italic</i>  <a href="https://...">a link</a>
//   &lt; &gt; &amp; &quot;      the characters < > & "
//   https://... or http://...   a link to itself, up to the next blank
//
// Only http, https and mailto addresses make links (a link is opened by the
// shell, which would also start a program named there); an <a> with any
// other address shows its text as plain text.
//
// Line breaks ("\r\n", "\r" or "\n") become "\n". Tags nest and need not be closed (an open tag lasts to the end); tag names
// are compared without regard to case. Anything else, an unknown tag or a
// stray "<" or "&" included, is shown as it is written: a text never fails
// to parse and never loses characters it did not mark up.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kwz {

struct TFormattedRun {
    std::wstring Text;
    bool Bold = false;
    bool Italic = false;
    std::wstring Url;  // empty: not a link
    bool operator==(const TFormattedRun&) const = default;
};

// Runs of equal formatting, in text order; adjacent runs differ.
std::vector<TFormattedRun> ParseFormattedText(std::wstring_view text);

// A piece of a run placed on a line by LayoutFormattedText.
struct TFormattedPiece {
    size_t Run = 0;  // index into the runs
    std::wstring Text;
    int Left = 0, Top = 0, Width = 0, Height = 0;
};

// Measures text in a run's font: its width and height.
struct TTextExtent {
    int Width = 0, Height = 0;
};
using TMeasureRun = std::function<TTextExtent(const TFormattedRun& run, std::wstring_view text)>;

// Places the runs in lines no wider than width (0: one line, broken only at
// line breaks). Lines break after blanks; a word wider than the line stands
// alone on its line.
std::vector<TFormattedPiece> LayoutFormattedText(const std::vector<TFormattedRun>& runs, int width,
                                                 const TMeasureRun& measure);

}  // namespace kwz
