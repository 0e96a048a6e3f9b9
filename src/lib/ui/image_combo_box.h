// TKWZImageComboBox: a drop-down list whose items show an image (an icon,
// drawn at 16 x 16 pixels scaled) before their text, in the system's combo
// box drawn with the skin's colours ("EditBox.*"). Arrows, Alt+Down and the
// first letters choose an item as in the system's list.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "lib/ui/custom_control.h"
#include "lib/win/icon_file.h"

namespace kwz {

class TKWZImageComboBox : public TKWZCustomControl {
public:
    explicit TKWZImageComboBox(TKWZWindow* parent);

    // Inserts an item before position index (at the end when index is the
    // count); an empty icon shows no image. Returns the item's position.
    int InsertItem(int index, const std::wstring& text, TIcon icon, intptr_t data);
    int Count() const;
    std::wstring ItemText(int index) const;
    intptr_t ItemData(int index) const;
    bool HasImage(int index) const;
    // The selected position; -1 when none.
    int ItemIndex() const;
    void SetItemIndex(int index);
    std::function<void()> OnChange;

    // Size of the images at 96 DPI.
    static constexpr int kImageSize = 16;
    HWND ComboHandle() const { return combo_; }
    void LookChanged(TKWZChangeSet changes) override;
    // The combo box inside is a combo box named as this control is, the
    // chosen item's text its value.
    bool InnerAccessibleInfo(HWND inner, TKWZAccessibleInfo& info) const override;

protected:
    TKWZFontSpec DefaultFont() const override { return Skin().Font(L"EditBox.Fonts.Text"); }
    SIZE PreferredSize() override;
    void Paint(HDC dc, const RECT& client) override;
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    int ItemHeight();
    void DrawItem(const DRAWITEMSTRUCT& item);

    HWND combo_ = nullptr;       // a child: destroyed with this window
    // The items' images and data, in list order; the system's list holds
    // their texts.
    struct TItem {
        TIcon Image;
        intptr_t Data = 0;
    };
    std::vector<TItem> items_;
    TBrush contentBrush_;
};

}  // namespace kwz
