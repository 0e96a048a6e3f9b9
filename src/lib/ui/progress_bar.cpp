/*
 * A percentage progress bar: SetPosition stores the clamped value, mirrors it in the window text
 * and signals the change for accessibility, and Paint fills the track in proportion to it.
 */
#include "lib/ui/progress_bar.h"

#include <algorithm>
#include <string>

namespace kwz {

TKWZProgressBar::TKWZProgressBar(TKWZWindow* parent)
    : TKWZCustomControl(parent, TKWZControlParams{L"TKWZProgressBar"}) {}

void TKWZProgressBar::SetPosition(int position) {
    // Values out of range are clamped: -5 becomes 0 and 150 becomes 100.
    position = std::clamp(position, 0, 100);
    if (position == position_) return;
    position_ = position;
    // Screen readers read the position from the window text.
    SetWindowTextW(Handle(), (std::to_wstring(position_) + L"%").c_str());
    Invalidate();
    NotifyAccessible(EVENT_OBJECT_VALUECHANGE);
}

TKWZAccessibleInfo TKWZProgressBar::AccessibleInfo() const {
    TKWZAccessibleInfo info = TKWZCustomControl::AccessibleInfo();
    info.Role = ROLE_SYSTEM_PROGRESSBAR;
    if (info.Name == Caption()) info.Name.clear();
    info.Value = std::to_wstring(position_) + L"%";
    info.State |= STATE_SYSTEM_READONLY;
    return info;
}

void TKWZProgressBar::Paint(HDC dc, const RECT& client) {
    PaintParentBackground(dc);
    const TKWZTexture track = Skin().Texture(L"ProgressBar.Textures.Track");
    // The border is at least one pixel wide, even at scales that would round it to zero.
    const int border = std::max(1, Scale(1));
    DrawTexture(dc, client, track, Scale(track.Radius), border);
    RECT fill = client;
    InflateRect(&fill, -border, -border);
    // The fill takes that share of the inner width: 200 pixels at position 37 give 74.
    fill.right = fill.left + MulDiv(fill.right - fill.left, position_, 100);
    // At position 0 nothing is filled and only the bare track shows.
    if (fill.right > fill.left) FillSolid(dc, fill, Skin().Color(L"ProgressBar.Colors.Fill"));
}

}  // namespace kwz
