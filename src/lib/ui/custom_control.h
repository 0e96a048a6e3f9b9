// TKWZCustomControl: base of the library's owner-drawn child controls and of
// containers such as wizard pages. Bounds and margins are given at 96 DPI and
// follow the scale factor of the form; a control aligned to its parent's top,
// bottom or client area is laid out by its parent. The caption is the
// window text; screen readers read it (or the caption of the control's
// label) as the control's name.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "lib/ui/gdi.h"
#include "lib/ui/window.h"

namespace kwz {

class TKWZForm;

enum class TKWZAlign { None, Top, Bottom, Client };

struct TKWZControlParams {
    const wchar_t* ClassName = L"TKWZCustomControl";
    bool Visible = true;
    bool TabStop = false;
    // Holds controls that Tab reaches (pages, panels).
    bool Container = false;
};

class TKWZCustomControl : public TKWZWindow {
public:
    // parent may be null: the control waits, hidden from view, in a parking
    // window until SetParent gives it one.
    explicit TKWZCustomControl(TKWZWindow* parent, const TKWZControlParams& params = TKWZControlParams());

    TKWZWindow* Parent() const { return parent_; }
    void SetParent(TKWZWindow* parent);
    // The form this control is on; nullptr while parked.
    TKWZForm* Form() const;
    TKWZScaleFactor ScaleFactor() const override;

    const std::wstring& Name() const { return name_; }
    void SetName(const std::wstring& name) { name_ = name; }
    std::wstring Caption() const { return Text(); }
    void SetCaption(const std::wstring& caption);

    // Bounds at 96 DPI, relative to the parent.
    void SetBounds(int left, int top, int width, int height);
    const RECT& DesignBounds() const { return design_; }
    void SetAlign(TKWZAlign align, const TKWZMargins& margins = TKWZMargins());
    TKWZAlign Align() const { return align_; }
    // Lays out the children aligned to this window (on every resize).
    void Realign();

    bool Visible() const;
    void SetVisible(bool visible);
    bool Enabled() const;
    void SetEnabled(bool enabled);
    bool Focused() const;
    void SetFocus();
    bool CanFocus() const;
    // Position among the siblings that Tab visits (0 first).
    void SetTabOrder(int order);

    // The font: the control's own when set, else its kind's from the skin.
    TKWZFontSpec Font() const;
    void SetFont(const TKWZFontSpec& font);
    // The font as a GDI object at the current scale.
    HFONT FontHandle();

    // What a click does (mouse, Space, Enter, mnemonic); nothing here.
    virtual void Click() {}
    void LookChanged(TKWZChangeSet changes) override;

    // The control whose caption names this one for screen readers (the
    // label before an edit box). It must live as long as this control.
    void SetAccessibleLabel(const TKWZCustomControl& label) { accessibleLabel_ = label.Handle(); }
    // The name for screen readers where neither a label nor the caption
    // gives one (a viewer named after its page).
    void SetAccessibleName(const std::wstring& name);
    // What screen readers read as the name: the label's caption, else the
    // name set, else the caption; without mnemonic marks.
    std::wstring AccessibleName() const;
    // The mnemonic key of the text that names the control ("Alt+P").
    std::wstring AccessibleShortcut() const { return MnemonicShortcut(NamingText()); }
    // The name and, for a control the keyboard reaches, the mnemonic of the
    // text that names it; a plain client area. Each kind of control adds its
    // role, state, value and default action.
    TKWZAccessibleInfo AccessibleInfo() const override;

protected:
    // The skin's font for this kind of control.
    virtual TKWZFontSpec DefaultFont() const { return Skin().Font(L"Common.Fonts.Default"); }
    // Size the control wants at the current scale (aligned auto-sized
    // controls); the current size by default.
    virtual SIZE PreferredSize();
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool autoSize);
    void ApplyBounds();
    // Whether focus cues are to be drawn (the keyboard has been used).
    bool ShowFocusCues() const;
    void Paint(HDC dc, const RECT& client) override;
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    // The parent's layout after a change of the preferred size.
    void RequestParentLayout();
    // Tells screen readers that the control's state (or value, name)
    // changed; a new name is also told for the system windows inside that
    // are named as this control is.
    void NotifyAccessible(DWORD event) const;

private:
    static HWND ParkingWindow();
    // The text the accessible name comes from, mnemonic marks included.
    std::wstring NamingText() const;

    TKWZWindow* parent_ = nullptr;
    std::wstring name_;
    HWND accessibleLabel_ = nullptr;
    std::wstring accessibleName_;
    RECT design_{0, 0, 0, 0};
    bool hasDesign_ = false;
    TKWZAlign align_ = TKWZAlign::None;
    TKWZMargins margins_;
    bool autoSize_ = false;
    std::optional<TKWZFontSpec> font_;
    TFont fontHandle_;
    TKWZScaleFactor fontScale_;
};

}  // namespace kwz
