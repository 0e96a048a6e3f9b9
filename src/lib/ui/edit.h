// TKWZEdit: one line of text in the system's edit control inside a frame
// drawn from the skin ("EditBox.*"), with buttons embedded at its right end
// (a "Browse" button beside a folder, for instance). The frame takes the
// accent colour while the text has the focus. OnChange runs when the user
// changes the text, not when SetEditText does.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "lib/ui/button.h"
#include "lib/ui/custom_control.h"

namespace kwz {

class TKWZEdit : public TKWZCustomControl {
public:
    explicit TKWZEdit(TKWZWindow* parent);
    ~TKWZEdit() override;

    std::wstring EditText() const;
    // Replaces the text without running OnChange; the caret goes to the end.
    void SetEditText(const std::wstring& text);
    std::function<void()> OnChange;

    // A button inside the edit, right of the ones added before it; width at
    // 96 DPI, or wider where its caption needs more (the caption and a
    // margin on each side). The edit owns it.
    TKWZButton& AddButton(const std::wstring& caption, int width, std::function<void()> onClick);
    int ButtonCount() const { return static_cast<int>(buttons_.size()); }
    TKWZButton& Button(int index) const { return *buttons_.at(static_cast<size_t>(index)); }
    // A new caption for a button, which is widened for it where needed.
    void SetButtonCaption(int index, const std::wstring& caption);

    // The edit control inside, which takes the focus.
    HWND EditHandle() const { return edit_; }
    void LookChanged(TKWZChangeSet changes) override;
    // The edit window is text named as this control is (by its label).
    bool InnerAccessibleInfo(HWND inner, TKWZAccessibleInfo& info) const override;

protected:
    TKWZFontSpec DefaultFont() const override { return Skin().Font(L"EditBox.Fonts.Text"); }
    void Paint(HDC dc, const RECT& client) override;
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void Layout();
    // A button's width at the current scale.
    int ButtonWidth(size_t index) const;

    HWND edit_ = nullptr;  // a child: destroyed with this window
    std::vector<std::unique_ptr<TKWZButton>> buttons_;
    std::vector<int> buttonWidths_;  // at 96 DPI
    bool settingText_ = false;
    TBrush contentBrush_;
};

}  // namespace kwz
