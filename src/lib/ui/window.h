// Base of the library's windows (forms and controls): owns the window handle,
// routes its messages to a virtual handler that never lets an exception
// unwind into the system, and paints through an off-screen buffer.
#pragma once

#include <windows.h>

#include <string>

#include "lib/ui/accessible.h"
#include "lib/ui/dpi.h"
#include "lib/ui/style_manager.h"

namespace kwz {

class TKWZWindow {
public:
    virtual ~TKWZWindow();
    TKWZWindow(const TKWZWindow&) = delete;
    TKWZWindow& operator=(const TKWZWindow&) = delete;

    // The library window of a handle; nullptr for any other window.
    static TKWZWindow* FromHandle(HWND window);

    HWND Handle() const { return handle_; }
    virtual TKWZScaleFactor ScaleFactor() const = 0;
    int Scale(int length) const { return ScaleFactor().Apply(length); }
    // The current skin (follows the colour scheme).
    static const TKWZSkin& Skin() { return TKWZStyleManager::Instance().Skin(); }

    std::wstring Text() const;
    void Invalidate() const;
    RECT ClientRect() const;

    // The form calls this for itself and for every descendant, parents
    // first, when the colour scheme or the scale factor changed.
    virtual void LookChanged(TKWZChangeSet changes);

    // What screen readers learn about this window's client area; asked anew
    // on every query. By default a plain client area named by its text.
    virtual TKWZAccessibleInfo AccessibleInfo() const;
    // What screen readers learn about a system window inside this one (the
    // edit window of an edit box); false when this window does not describe
    // it.
    virtual bool InnerAccessibleInfo(HWND inner, TKWZAccessibleInfo& info) const;

protected:
    TKWZWindow() = default;
    // Creates the window; each class name is registered once per process.
    void CreateHandle(const wchar_t* className, DWORD style, DWORD exStyle, HWND parent, const std::wstring& text,
                      const RECT& bounds, HMENU menuOrId);
    // Messages not handled go to DefaultHandler.
    virtual LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT DefaultHandler(UINT message, WPARAM wParam, LPARAM lParam);
    // Draws the whole client area; dc is an off-screen buffer (or the
    // device context of WM_PRINTCLIENT).
    virtual void Paint(HDC dc, const RECT& client) = 0;
    // Draws what the parent shows under this window, for transparent controls.
    void PaintParentBackground(HDC dc) const;

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void PaintBuffered();

    HWND handle_ = nullptr;
};

}  // namespace kwz
