// TKWZMemo: lines of text in the system's multi-line edit control, coloured
// from the skin ("Memo.*") inside a one-pixel border. Read-only by default,
// with a vertical scroll bar as asked.
#pragma once

#include <string>
#include <vector>

#include "lib/ui/custom_control.h"

namespace kwz {

class TKWZMemo : public TKWZCustomControl {
public:
    explicit TKWZMemo(TKWZWindow* parent, bool verticalScrollBar = true, bool readOnly = true);

    void SetLines(const std::vector<std::wstring>& lines);
    std::vector<std::wstring> Lines() const;
    // The edit control inside, which takes the focus.
    HWND EditHandle() const { return edit_; }
    void LookChanged(TKWZChangeSet changes) override;
    // The edit window is text named as this control is (by its label).
    bool InnerAccessibleInfo(HWND inner, TKWZAccessibleInfo& info) const override;

protected:
    TKWZFontSpec DefaultFont() const override { return Skin().Font(L"Memo.Fonts.Text"); }
    void Paint(HDC dc, const RECT& client) override;
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void LayoutEdit();

    HWND edit_ = nullptr;  // a child: destroyed with this window
    TBrush contentBrush_;
};

}  // namespace kwz
