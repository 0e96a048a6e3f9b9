/*
 * Turns the client rectangle and a scale factor into the wizard's rectangles by scaling fixed
 * 96-DPI sizes: header, strip, gap and page stack down from the top, and the footer sits on the
 * bottom. TStripLayout::Calculate stores the bounds, inset bar and step width that Paint reads, so
 * a Paint before any Calculate sees only zeros.
 */
#include "ui/wizard_layout.h"

#include <algorithm>

namespace {

constexpr int HeaderHeight = 53;
constexpr int FooterHeight = 44;
constexpr int StripHeight = 10;
constexpr int PageGap = 4;
constexpr RECT TitleInset{144, 6, 16, 12};  // left, top, right, bottom
constexpr int StripInset = 2;
// The hatching's bars are device pixels whatever the scale.
constexpr int HatchPitch = 6;
constexpr int HatchWidth = 3;

}  // namespace

TWizardFormLayout CalculateFormLayout(const RECT& client, const kwz::TKWZScaleFactor& scale) {
    TWizardFormLayout l{};
    l.Header = {client.left, client.top, client.right, client.top + scale.Apply(HeaderHeight)};
    l.HeaderLine = {l.Header.left, l.Header.bottom - scale.Apply(1), l.Header.right, l.Header.bottom};
    l.Footer = {client.left, client.bottom - scale.Apply(FooterHeight), client.right, client.bottom};
    l.Strip = {client.left, l.Header.bottom, client.right, l.Header.bottom + scale.Apply(StripHeight)};
    // At scale 1 on a 640x480 client: header 0-53, strip 53-63, and page from 67 down to the
    // footer's top at 436.
    l.Page = {client.left, l.Strip.bottom + scale.Apply(PageGap), client.right, l.Footer.top};
    l.FullScreenPage = {client.left, client.top, client.right, l.Footer.top};
    l.TitleArea = {l.Header.left + scale.Apply(TitleInset.left), l.Header.top + scale.Apply(TitleInset.top),
                   l.Header.right - scale.Apply(TitleInset.right), l.Header.bottom - scale.Apply(TitleInset.bottom)};
    return l;
}

void TStripLayout::Calculate(const RECT& strip, int pageCount, const kwz::TKWZScaleFactor& scale) {
    bounds_ = strip;
    inner_ = {strip.left, strip.top + scale.Apply(StripInset), strip.right, strip.bottom - scale.Apply(StripInset)};
    // Five pages on a 640-wide strip give 640 / 4 = 160 per step, so the last page's step starts
    // at the strip's right end.
    if (pageCount > 2) stepWidth_ = (bounds_.right - bounds_.left) / (pageCount - 1);
}

TStripPaint TStripLayout::Paint(int pageIndex, int progress) const {
    TStripPaint paint{bounds_, {}, {0, 0, 0, 0}};
    if (pageIndex < 0) return paint;
    const int stepLeft = inner_.left + pageIndex * stepWidth_;
    // The last page's step lies past the strip's end; what falls outside the
    // strip is not drawn.
    for (int i = 0; i < stepWidth_ / HatchPitch; ++i) {
        const int left = stepLeft + i * HatchPitch;
        if (left >= inner_.right) break;
        paint.Hatching.push_back({left, inner_.top, std::min<int>(left + HatchWidth, inner_.right), inner_.bottom});
    }
    // Progress is a percentage of the step: with step 160 on a bar starting at 0, page 1 at
    // progress 50 ends the fill at 160 + 80 = 240, clamped to the bar's end.
    const int right = std::min<int>(stepLeft + MulDiv(stepWidth_, progress, 100), inner_.right);
    if (right > inner_.left) paint.Fill = {inner_.left, inner_.top, right, inner_.bottom};
    return paint;
}
