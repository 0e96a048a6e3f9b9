// TKWZFormattedLabel: a transparent, borderless label whose caption uses the
// library's inline formatting (lib/formatted_text.h: bold, italic, links).
// Lines wrap at the label's width. Links are drawn in "LinkLabel.Colors.*",
// underlined while the mouse is over them, and open through the shell on a
// click; with links the label is a tab stop: the arrow keys move between its
// links and Enter or Space opens the focused one.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "lib/formatted_text.h"
#include "lib/ui/custom_control.h"

namespace kwz {

class TKWZFormattedLabel : public TKWZCustomControl {
public:
    explicit TKWZFormattedLabel(TKWZWindow* parent);

    // The caption's parts as parsed.
    const std::vector<TFormattedRun>& Runs() const { return runs_; }
    // The addresses of the caption's links, in text order.
    std::vector<std::wstring> Links() const;
    // What opening a link does; by default the shell opens its address.
    std::function<void(const std::wstring& url)> OnOpen;
    // Opens the focused link (the first one until the keys move on).
    void Click() override;
    // Static text read without its formatting marks; with links, a link
    // whose value is the focused link's address and whose default action
    // opens it.
    TKWZAccessibleInfo AccessibleInfo() const override;

protected:
    TKWZFontSpec DefaultFont() const override { return Skin().Font(L"Labels.Fonts.Text"); }
    void Paint(HDC dc, const RECT& client) override;
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void CaptionChanged();
    // Places the runs at the current scale and width (pieces_).
    void Layout(HDC dc);
    // The link under a client point; -1 when none.
    int LinkAt(POINT point) const;
    void Open(int link);
    TKWZColor RunColor(const TFormattedRun& run, bool hot) const;

    std::vector<TFormattedRun> runs_;
    std::vector<int> runLink_;  // per run: its link's number, -1 when none
    std::vector<TFormattedPiece> pieces_;
    int linkCount_ = 0;
    int focusedLink_ = 0;
    int hotLink_ = -1;
    bool tracking_ = false;
};

}  // namespace kwz
