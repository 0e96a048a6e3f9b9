// TKWZForm: a skinned top-level window. Its scale factor follows the DPI of
// its monitor (per-monitor aware: WM_DPICHANGED keeps the client size in
// scaled units); it follows the colour scheme, darkens its title bar where
// the system offers that, and tells derived classes, its controls and its
// listeners about either change.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "lib/ui/window.h"

namespace kwz {

class TKWZButton;

struct TKWZFormParams {
    std::wstring Caption;
    int ClientWidth = 640;   // at 96 DPI
    int ClientHeight = 480;  // at 96 DPI
    HWND Owner = nullptr;
    // The message loop ends when the form is destroyed.
    bool QuitOnDestroy = false;
};

class TKWZForm : public TKWZWindow, private IKWZStyleListener {
public:
    explicit TKWZForm(const TKWZFormParams& params);
    ~TKWZForm() override;

    TKWZScaleFactor ScaleFactor() const override { return scale_; }
    void SetCaption(const std::wstring& caption);
    // Shows the form and activates it.
    void Show();
    // Asks the form to close, as the caption bar's close box does: the close
    // query decides.
    void Close();
    // The default button: the one Enter presses (visible buttons only).
    TKWZButton* DefaultButton() const;
    // The control with the keyboard focus; nullptr when none of the form's.
    HWND ActiveControl() const;
    // Whether the Close command of the system menu is available.
    void SetCloseEnabled(bool enabled);
    // A dialog named by its caption.
    TKWZAccessibleInfo AccessibleInfo() const override;

    // Listeners outside the class hierarchy; told after the form's own
    // handling. Returns a token for RemoveChangeListener.
    int AddChangeListener(std::function<void(TKWZChangeSet)> listener);
    void RemoveChangeListener(int token);

    // Applies a change as the system's notification would (tests, and the
    // style manager through IKWZStyleListener).
    void NotifyChange(TKWZChangeSet changes);

protected:
    // Derived forms extend these; call the inherited first.
    virtual void ColorSchemeChanged() {}
    virtual void ScaleFactorChanged() {}
    // Whether the form may close now.
    virtual bool CloseQuery() { return true; }
    void Paint(HDC dc, const RECT& client) override;
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void StyleChanged(TKWZChangeSet changes) override { NotifyChange(changes); }
    void ApplySize(const RECT* suggested);
    void ApplyTitleBarScheme();
    void OnDpiChanged(unsigned dpi, const RECT& suggested);
    bool ClickButton(HWND button);
    HWND FindDescendant(int id) const;

    TKWZFormParams params_;
    TKWZScaleFactor scale_;
    HWND savedFocus_ = nullptr;
    std::map<int, std::function<void(TKWZChangeSet)>> listeners_;
    int nextListener_ = 1;
};

}  // namespace kwz
