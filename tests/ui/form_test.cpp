/*
 * Tests the scaling and the colour scheme of forms. Helpers read client sizes and child bounds in
 * parent coordinates, and send WM_DPICHANGED with a fixed suggested rectangle. The tests check
 * TKWZScaleFactor's rounding, and what a DPI change does to a form's client size, position, child
 * bounds and fonts. They also check how parked and aligned controls take the scale, and how the
 * app theme setting picks and switches the light or dark skin. SchemeTest resets the scheme to
 * light before and after each test so that the shared style manager carries no state between
 * tests.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "lib/ui/button.h"
#include "lib/ui/label.h"
#include "ui_test_support.h"

using namespace kwz;
using namespace ui_test;

namespace {

SIZE ClientSize(HWND window) {
    RECT rect;
    GetClientRect(window, &rect);
    return SIZE{rect.right, rect.bottom};
}

RECT BoundsInParent(HWND window) {
    RECT rect;
    GetWindowRect(window, &rect);
    // Mapping to GetParent gives coordinates in the parent's client area, the same space SetBounds
    // takes.
    MapWindowPoints(nullptr, GetParent(window), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

// The tests expect only the suggested top-left corner to be used, with the client size scaled from
// the design size instead.
void ChangeDpi(HWND form, unsigned dpi) {
    RECT suggested{100, 50, 100 + 700, 50 + 500};  // the size is the form's to decide
    SendMessageW(form, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
}

class SchemeTest : public testing::Test {
protected:
    void SetUp() override { TKWZStyleManager::Instance().SetScheme(TKWZColorScheme::Light); }
    void TearDown() override { TKWZStyleManager::Instance().SetScheme(TKWZColorScheme::Light); }
    // The tests set the user's app theme value through this member.
    TThemeSetting theme_;
};

}  // namespace

TEST(ScaleFactorTest, AppliesTheMulDivRule) {
    struct Case {
        int Numerator, Denominator, Length, Expected;
    };
    // Results round half away from zero, as MulDiv does: 447 × 120/96 = 558.75 gives 559, 25 ×
    // 1.25 = 31.25 gives 31, 121 × 1.5 = 181.5 gives 182, -3 × 1.25 = -3.75 gives -4, and 2/3
    // gives 1.
    const Case cases[] = {
        {96, 96, 447, 447}, {120, 96, 447, 559}, {120, 96, 25, 31}, {144, 96, 121, 182},
        {192, 96, 53, 106}, {120, 96, -3, -4},   {7, 7, 5, 5},      {1, 3, 2, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ((TKWZScaleFactor{c.Numerator, c.Denominator}.Apply(c.Length)), c.Expected)
            << c.Numerator << "/" << c.Denominator << " of " << c.Length;
    }
}

TEST(FormTest, DpiChangeKeepsTheClientSizeAndScalesControlsAndFonts) {
    TTestForm form(640, 480);
    TKWZButton button(&form);
    button.SetBounds(511, 447, 121, 25);
    TKWZLabel label(&form);
    label.SetBounds(12, 447, 257, 25);
    label.SetFont(TKWZFontSpec{L"Segoe UI", 11});
    ASSERT_EQ(form.ScaleFactor().Numerator, 96) << "the test display runs at 96 DPI";

    // Each step is a real change, ending back at 96, so ScaleChanges grows by one per step.
    for (unsigned dpi : {120u, 144u, 192u, 96u}) {
        SCOPED_TRACE(dpi);
        const int scaleChanges = form.ScaleChanges;
        ChangeDpi(form.Handle(), dpi);
        const TKWZScaleFactor scale{static_cast<int>(dpi), 96};
        EXPECT_EQ(form.ScaleFactor(), scale);
        EXPECT_EQ(form.ScaleChanges, scaleChanges + 1);
        const SIZE client = ClientSize(form.Handle());
        // The client area is scaled from its 640 by 480 design size, giving 800 by 600 at 120 DPI.
        EXPECT_EQ(client.cx, MulDiv(640, static_cast<int>(dpi), 96));
        EXPECT_EQ(client.cy, MulDiv(480, static_cast<int>(dpi), 96));
        RECT window;
        GetWindowRect(form.Handle(), &window);
        EXPECT_EQ(window.left, 100);  // placed where the system suggested
        EXPECT_EQ(window.top, 50);
        const RECT bounds = BoundsInParent(button.Handle());
        // Each edge is its scaled design coordinate, so the right edge is not the scaled left plus
        // the scaled width. At 144 DPI, Apply(632) = 948, while 767 + 182 would be 949.
        EXPECT_EQ(bounds.left, scale.Apply(511));
        EXPECT_EQ(bounds.top, scale.Apply(447));
        EXPECT_EQ(bounds.right, scale.Apply(511 + 121));
        EXPECT_EQ(bounds.bottom, scale.Apply(447 + 25));
        LOGFONTW font{};
        GetObjectW(label.FontHandle(), sizeof(font), &font);
        // A point size becomes a negative character height in pixels: 11 points at 120 DPI gives
        // -MulDiv(11, 120, 72) = -18.
        EXPECT_EQ(font.lfHeight, -MulDiv(11, static_cast<int>(dpi), 72));
    }
    // The same DPI again is no change.
    const int scaleChanges = form.ScaleChanges;
    // The form is already at 96, so a second 96 leaves the counter alone.
    ChangeDpi(form.Handle(), 96);
    EXPECT_EQ(form.ScaleChanges, scaleChanges);
}

TEST(FormTest, ControlsParkedWithoutParentTakeTheScaleOfTheFormTheyJoin) {
    TTestForm form;
    ChangeDpi(form.Handle(), 144);
    // Built with no parent; its button's bounds stay unscaled until the page joins a form.
    TKWZCustomControl page(nullptr, TKWZControlParams{L"TKWZCustomControl", false, false, true});
    TKWZButton button(&page);
    button.SetBounds(10, 20, 100, 30);
    EXPECT_EQ(BoundsInParent(button.Handle()).right, 110);  // unscaled while parked
    // Joining a form at 144 DPI scales the children already placed: the button's right edge of 110
    // becomes 165, and the page bottom of 400, set afterwards, becomes 600.
    page.SetParent(&form);
    page.SetBounds(0, 0, 640, 400);
    EXPECT_EQ(GetParent(page.Handle()), form.Handle());
    EXPECT_EQ(BoundsInParent(button.Handle()).right, 165);
    EXPECT_EQ(BoundsInParent(page.Handle()).bottom, 600);
}

TEST(FormTest, AlignedControlsFillTheirParentInsideScaledMargins) {
    TTestForm form;
    // At 120 DPI the page is 800 by 500. Margins of 28 and 22 become 35 and 28 (27.5 rounds up), 4
    // becomes 5, and the label's height of 16 becomes 20.
    ChangeDpi(form.Handle(), 120);
    TKWZCustomControl page(&form, TKWZControlParams{L"TKWZCustomControl", true, false, true});
    page.SetBounds(0, 0, 640, 400);
    TKWZCustomControl viewer(&page);
    viewer.SetAlign(TKWZAlign::Client, TKWZMargins{28, 22, 28, 4});
    TKWZLabel box(&page);
    box.SetBounds(0, 0, 0, 16);
    box.SetAlign(TKWZAlign::Bottom, TKWZMargins{28, 4, 28, 22});
    const RECT boxRect = BoundsInParent(box.Handle());
    EXPECT_EQ(boxRect.left, 35);
    EXPECT_EQ(boxRect.right, 800 - 35);
    EXPECT_EQ(boxRect.bottom, 500 - 28);
    EXPECT_EQ(boxRect.top, 500 - 28 - 20);
    const RECT viewerRect = BoundsInParent(viewer.Handle());
    EXPECT_EQ(viewerRect.top, 28);
    // The viewer's bottom margin and the box's top margin both apply, 5 each, so they add up
    // instead of overlapping.
    EXPECT_EQ(viewerRect.bottom, boxRect.top - 5 - 5);
    EXPECT_EQ(viewerRect.left, 35);
}

TEST_F(SchemeTest, TheSchemeComesFromTheUsersAppThemeSetting) {
    struct Case {
        std::optional<uint32_t> Value;
        TKWZColorScheme Expected;
    };
    // Only 0 gives dark; any other value, and a missing setting, give light.
    const Case cases[] = {{0u, TKWZColorScheme::Dark},
                          {1u, TKWZColorScheme::Light},
                          {2u, TKWZColorScheme::Light},
                          {std::nullopt, TKWZColorScheme::Light}};
    for (const Case& c : cases) {
        theme_.Set(c.Value);
        EXPECT_EQ(ReadSystemColorScheme(), c.Expected) << (c.Value ? static_cast<int>(*c.Value) : -1);
    }
}

TEST_F(SchemeTest, ImmersiveColorSetSwitchesSkinAndNotifiesFormsControlsAndListeners) {
    theme_.Set(1u);
    TTestForm form;
    TKWZLabel label(&form);
    label.SetBounds(0, 0, 200, 20);
    // The pixel at 199,19 is the bottom-right corner of the 200 by 20 label, where the background
    // shows.
    label.SetCaption(L"\x2588\x2588\x2588\x2588");
    std::vector<TKWZChangeSet> heard;
    form.AddChangeListener([&heard](TKWZChangeSet changes) { heard.push_back(changes); });
    EXPECT_EQ(PixelOf(label.Handle(), 199, 19), RGB(255, 255, 255));

    // Another setting, or the same scheme again, changes nothing.
    SendMessageW(form.Handle(), WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"Policy"));
    // The setting still says light, so re-reading it finds the same scheme and nothing is
    // notified.
    SendThemeChanged(form.Handle());
    EXPECT_EQ(form.SchemeChanges, 0);
    EXPECT_TRUE(heard.empty());

    theme_.Set(0u);
    // The setting is now dark, but a change to another setting does not switch the skin; the
    // theme-change message that follows does.
    SendMessageW(form.Handle(), WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"Policy"));
    EXPECT_FALSE(TKWZStyleManager::Instance().IsDark());
    SendThemeChanged(form.Handle());
    EXPECT_TRUE(TKWZStyleManager::Instance().IsDark());
    EXPECT_EQ(form.SchemeChanges, 1);
    // Listeners hear a single change set naming only the colour scheme.
    EXPECT_EQ(heard, std::vector<TKWZChangeSet>{kwzColorScheme});
    EXPECT_EQ(TKWZStyleManager::Instance().Skin().Color(L"EditBox.Colors.Content"), TKWZColor::FromRgb(47, 47, 47));
    EXPECT_EQ(PixelOf(label.Handle(), 199, 19), RGB(38, 38, 38));  // background of the dark skin
    EXPECT_EQ(label.TextColor(), TKWZColor::FromRgb(255, 255, 255));

    // Every form hears it, whichever window the broadcast reached first.
    TTestForm second;
    theme_.Set(std::nullopt);
    // The message goes to the second form only, yet both forms count the switch back to light.
    SendThemeChanged(second.Handle());
    EXPECT_FALSE(TKWZStyleManager::Instance().IsDark());
    EXPECT_EQ(form.SchemeChanges, 2);
    EXPECT_EQ(second.SchemeChanges, 1);
}
