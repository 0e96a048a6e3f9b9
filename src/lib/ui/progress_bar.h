// TKWZProgressBar: a track filled from the left to its position (0..100),
// drawn from the skin ("ProgressBar.*").
#pragma once

#include "lib/ui/custom_control.h"

namespace kwz {

class TKWZProgressBar : public TKWZCustomControl {
public:
    explicit TKWZProgressBar(TKWZWindow* parent);

    int Position() const { return position_; }
    // Clamped to 0..100; repaints only when the position changed.
    void SetPosition(int position);
    // A progress bar whose value is the position in percent; named by its
    // label or the name set, not by the percentage in its window text.
    TKWZAccessibleInfo AccessibleInfo() const override;

protected:
    void Paint(HDC dc, const RECT& client) override;

private:
    int position_ = 0;
};

}  // namespace kwz
