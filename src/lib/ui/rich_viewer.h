// A read-only text viewer on the system's rich edit control: Rich Text
// Format or plain text, clickable web addresses, and a zoom that follows the
// display scale while the rich text keeps its own fonts.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "lib/streams.h"
#include "lib/ui/custom_control.h"

namespace kwz {

// The rich edit zoom ratio (numerator over 64) for a zoom in percent; 0 when
// it lies outside what the control accepts (2..4095).
int RichZoomNumerator(int percent);

// The zoom in percent that makes a viewer's text grow with its display scale.
// The rich edit control already draws point sizes at the screen's logical
// DPI (the system DPI), so the zoom covers only the rest of the scale; else
// the text would be enlarged twice on a display set above 100 %.
int RichZoomForScale(const TKWZScaleFactor& scale, int systemDpi);

// What the shell is asked to open for the text of a clicked link: a text
// with "//" or naming an existing folder as it is, anything else as a web
// address.
std::wstring LinkTarget(const std::wstring& linkText);

// Scroll bars of the viewer.
enum class TRichScrollBars { None, Horizontal, Vertical, Both };

// The skin's "EditBox.Colors.Content" is the background and
// "EditBox.Colors.Text" the colour of text without a colour of its own.
class TKWZRichViewer : public TKWZCustomControl {
public:
    // Raises EOSError when the rich edit library or its window cannot be had.
    TKWZRichViewer(TKWZWindow* parent, TRichScrollBars scrollBars = TRichScrollBars::Vertical);

    // The rich edit window inside, which takes the focus.
    HWND Editor() const { return editor_; }

    // Replaces the content with the stream's bytes (from its position to its
    // end) read as Rich Text Format; nothing for an absent stream.
    void LoadRichText(TStream* stream);
    // Plain text is shown in the control's font (the wizard's), which the
    // zoom then scales with the display.
    void SetPlainText(const std::wstring& text);
    std::wstring Text() const;

    int Zoom() const { return zoom_; }
    // Zoom in percent; a zoom outside the control's range is ignored.
    void SetZoom(int percent);
    // The display scale changed by numerator/denominator: the text follows.
    void ScaleChanged(int numerator, int denominator);
    void LookChanged(TKWZChangeSet changes) override;
    // The rich edit window is text named as this control is (by its label
    // or the name set).
    bool InnerAccessibleInfo(HWND inner, TKWZAccessibleInfo& info) const override;

    // Opens a link's target; tests replace it.
    static std::function<void(const std::wstring& target)> OpenLink;

protected:
    void Paint(HDC dc, const RECT& client) override;
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void LinkClicked(UINT mouseMessage, LONG start, LONG end);
    void ApplyDefaultFormat();
    void LayoutEditor();

    HWND editor_ = nullptr;  // a child: destroyed with this window
    TKWZScaleFactor scale_;  // the scale the zoom was last fitted to
    int zoom_ = 100;
    bool plainText_ = false;  // the content came from SetPlainText
};

}  // namespace kwz
