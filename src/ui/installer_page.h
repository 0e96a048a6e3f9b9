// The base of the wizard's pages: child controls created at 96 DPI and named
// after their key in the page's section of the language file, the texts
// applied once the page is made, the page background; the full-screen page
// with its side artwork; the welcome page.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "lib/ui/check_box.h"
#include "lib/ui/image_view.h"
#include "lib/ui/label.h"
#include "lib/ui/radio_box.h"
#include "lib/ini_file.h"
#include "ui/custom_page.h"
#include "ui/wizard_artwork.h"

class TInstallerResources;

class TInstallerPage : public TInstallerCustomPage {
public:
    // The text of the key in the page's section.
    std::wstring GetText(const std::wstring& key) const;

protected:
    TInstallerPage() = default;
    void Constructed() override;
    // Builds the page's controls; runs once, before Localize.
    virtual void CreateControls() {}
    // Title and description, then each created control's caption from the
    // key of its name (a control without a name gets the empty key's text).
    virtual void Localize();

    // A control owned by the page at the rectangle (96 DPI).
    template <class T>
    T& CreateControl(const RECT& bounds, const std::wstring& name) {
        auto control = std::make_unique<T>(this);
        T& result = *control;
        Place(result, bounds, name);
        controls_.push_back(std::move(control));
        return result;
    }
    kwz::TKWZLabel& CreateLabel(const RECT& bounds, const std::wstring& name, bool wordWrap);
    kwz::TKWZLabel& CreateHeaderLabel(const RECT& bounds, const std::wstring& name);
    kwz::TKWZCheckBox& CreateCheckBox(const RECT& bounds, const std::wstring& name, std::function<void()> onClick);
    kwz::TKWZRadioBox& CreateRadioBox(const RECT& bounds, const std::wstring& name, std::function<void()> onClick);

    kwz::TKWZIniFile& Settings() const;
    TInstallerResources& Resources() const;

    void Paint(HDC dc, const RECT& client) override;

private:
    void Place(kwz::TKWZCustomControl& control, const RECT& bounds, const std::wstring& name);
    std::vector<std::unique_ptr<kwz::TKWZCustomControl>> controls_;
};

// A rectangle from left, top, width and height.
constexpr RECT Bounds(int left, int top, int width, int height) { return RECT{left, top, left + width, top + height}; }

// A length measured in pixels at the scale, at 96 DPI, rounded up so that
// scaled again it covers the pixels.
constexpr int DesignLength(const kwz::TKWZScaleFactor& scale, int pixels) {
    return scale.Numerator == scale.Denominator
               ? pixels
               : (pixels * scale.Denominator + scale.Numerator - 1) / scale.Numerator;
}

// The space (96 DPI) between a text and what follows it on a page.
constexpr int TextGap = 8;

class TInstallerPageFullScreen : public TInstallerPage {
public:
    bool IsFullScreen() const override { return true; }
    // The page covers the header: it is named by its heading and described
    // by its body text, as they read now (a failed run changes them).
    kwz::TKWZAccessibleInfo AccessibleInfo() const override;

protected:
    void CreateControls() override;
    void Localize() override;
    // A new scale measures the texts again.
    void LookChanged(kwz::TKWZChangeSet changes) override;
    void Paint(HDC dc, const RECT& client) override;
    // Makes the heading as high as its text needs (it may wrap: a welcome
    // heading holds the full version and date) and starts the body below
    // it; runs whenever the texts or the scale change. Pages with controls
    // under the body place them after calling this.
    virtual void PlaceTexts();
    // Where the body's text ends (96 DPI) once PlaceTexts has run.
    int BodyTextBottom() const { return bodyTextBottom_; }

    kwz::TKWZLabel* L2 = nullptr;  // body
    kwz::TKWZLabel* L1 = nullptr;  // heading

private:
    std::unique_ptr<TWizardArtwork> artwork_;
    int bodyTextBottom_ = 0;
};

class TInstallerPageWelcome : public TInstallerPageFullScreen {};

// Makes the standard pages known by class name to the product information.
void RegisterStandardPages();
