// TKWZValidationLabel: a short message about the user's input, a warning
// sign (a triangle in "ValidationLabel.Colors.Icon" with an exclamation
// mark) followed by the text. Sized to its text; the text wraps when the
// label is given a width that is too small for one line.
#pragma once

#include "lib/ui/label.h"

namespace kwz {

class TKWZValidationLabel : public TKWZLabel {
public:
    explicit TKWZValidationLabel(TKWZWindow* parent);

protected:
    SIZE PreferredSize() override;
    void Paint(HDC dc, const RECT& client) override;
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    int IconSize() const;
    int TextLeft() const;
};

}  // namespace kwz
