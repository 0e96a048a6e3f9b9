// A read-only text viewer on the system's rich edit control: Rich Text
// Format or plain text, clickable web addresses, and a zoom that follows the
// display scale while the rich text keeps its own fonts.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "lib/streams.h"
#include "lib/win/window_handle.h"

namespace kwz {

// The rich edit zoom ratio (numerator over 64) for a zoom in percent; 0 when
// it lies outside what the control accepts (2..4095).
int RichZoomNumerator(int percent);

// What the shell is asked to open for the text of a clicked link: a text
// with "//" or naming an existing folder as it is, anything else as a web
// address.
std::wstring LinkTarget(const std::wstring& linkText);

// The colours the viewer takes from the skin.
struct TRichViewerColors {
    COLORREF Content = RGB(255, 255, 255);  // background
    COLORREF Text = RGB(0, 0, 0);
};

// Scroll bars of the viewer.
enum class TRichScrollBars { None, Horizontal, Vertical, Both };

class TKWZRichViewer {
public:
    // Creates the viewer as a hidden child of parent. Raises EOSError when the
    // rich edit library or the windows cannot be had.
    TKWZRichViewer(HWND parent, TRichScrollBars scrollBars, const TRichViewerColors& colors);
    ~TKWZRichViewer();
    TKWZRichViewer(const TKWZRichViewer&) = delete;
    TKWZRichViewer& operator=(const TKWZRichViewer&) = delete;

    // The container window (place, show, enable and focus it) and the rich
    // edit window inside it.
    HWND Handle() const { return container_.Get(); }
    HWND Editor() const { return editor_; }

    // Replaces the content with the stream's bytes (from its position to its
    // end) read as Rich Text Format; nothing for an absent stream.
    void LoadRichText(TStream* stream);
    void SetPlainText(const std::wstring& text);
    std::wstring Text() const;

    int Zoom() const { return zoom_; }
    // Zoom in percent; a zoom outside the control's range is ignored.
    void SetZoom(int percent);
    // The display scale changed by numerator/denominator: the text follows.
    void ScaleChanged(int numerator, int denominator);
    void SetColors(const TRichViewerColors& colors);

    // Opens a link's target; tests replace it.
    static std::function<void(const std::wstring& target)> OpenLink;

private:
    static LRESULT CALLBACK ContainerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam);
    void LinkClicked(UINT mouseMessage, LONG start, LONG end);
    void ApplyDefaultFormat();

    TWindowHandle container_;
    HWND editor_ = nullptr;  // child of the container, destroyed with it
    TRichViewerColors colors_;
    int zoom_ = 100;
};

}  // namespace kwz
