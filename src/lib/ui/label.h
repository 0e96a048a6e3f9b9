// TKWZLabel: text drawn from the skin ("Labels.Colors.Text", greyed with
// "Labels.Colors.TextDisabled" when disabled), or in a colour of its own.
// An ampersand marks a mnemonic: its key moves the focus to the next control.
#pragma once

#include <optional>

#include "lib/ui/custom_control.h"

namespace kwz {

enum class TKWZTextAlign { Left, Center, Right };
enum class TKWZVerticalAlign { Top, Center, Bottom };

class TKWZLabel : public TKWZCustomControl {
public:
    explicit TKWZLabel(TKWZWindow* parent, const TKWZControlParams& params = Params());
    static TKWZControlParams Params() { return TKWZControlParams{L"TKWZLabel"}; }

    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool wordWrap);
    void SetAlignment(TKWZTextAlign alignment);
    void SetVerticalAlignment(TKWZVerticalAlign alignment);
    // A transparent label shows its parent's background (default).
    void SetTransparent(bool transparent);
    void SetShowAccelChar(bool show);
    // Sizes the label to its text (word-wrapped labels keep their width).
    using TKWZCustomControl::SetAutoSize;

    // The label's own text colour instead of the skin's.
    void SetTextColor(TKWZColor color);
    void ResetTextColor();
    TKWZColor TextColor() const;

    // The size the caption takes at the width given (in pixels at the
    // current scale; 0 for one line as wide as it needs), with the label's
    // font and wrapping; a line for an empty caption.
    SIZE TextExtent(int width);

    // Static text, read as its caption.
    TKWZAccessibleInfo AccessibleInfo() const override;

protected:
    TKWZFontSpec DefaultFont() const override { return Skin().Font(L"Labels.Fonts.Text"); }
    SIZE PreferredSize() override;
    void Paint(HDC dc, const RECT& client) override;
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    UINT TextFormat() const;
    // Draws the text into rect with the given colour and the label's layout.
    void PaintText(HDC dc, const RECT& rect, TKWZColor color);

private:
    bool wordWrap_ = false;
    TKWZTextAlign alignment_ = TKWZTextAlign::Left;
    TKWZVerticalAlign verticalAlignment_ = TKWZVerticalAlign::Top;
    bool transparent_ = true;
    bool showAccelChar_ = true;
    std::optional<TKWZColor> textColor_;
};

}  // namespace kwz
