/*
 * Checks the skin format. It checks that both built-in skins hold every item the wizard and the
 * library's controls read, and it checks the text parser's value kinds and @ references and the
 * lines the parser refuses. It also checks the Windows 11 redirection of items that have a ".W11"
 * form, both on a skin directly and through the style manager's version source. Items are looked
 * up by dotted name, and a lookup throws ESkinError for a missing item, an item of another kind, a
 * dangling reference or a circle. That is why EXPECT_NO_THROW serves here to show that an item of
 * the right kind is present.
 */
#include <gtest/gtest.h>

#include "lib/ui/skin.h"
#include "lib/ui/style_manager.h"

using namespace kwz;

namespace {

// Items the wizard reads by name, with their values per scheme.
struct WizardItem {
    // Dotted item name, looked up as a colour.
    const wchar_t* Id;
    // Exact value expected in the light skin.
    TKWZColor Light;
    // Exact value expected in the dark skin.
    TKWZColor Dark;
};
// The wizard reads these by name, so each value is checked exactly, not only its presence.
const WizardItem kWizardItems[] = {
    {L"Labels.Colors.Text", TKWZColor::FromRgb(0, 0, 0), TKWZColor::FromRgb(255, 255, 255)},
    {L"Labels.Colors.TextDisabled", TKWZColor::FromRgb(118, 118, 118), TKWZColor::FromRgb(150, 150, 150)},
    {L"EditBox.Colors.Content", TKWZColor::FromRgb(250, 250, 250), TKWZColor::FromRgb(47, 47, 47)},
    {L"EditBox.Colors.Text", TKWZColor::FromRgb(0, 0, 0), TKWZColor::FromRgb(255, 255, 255)},
};

// Items the library's controls draw with; each skin must hold all of them.
const wchar_t* const kColorItems[] = {
    L"Common.Colors.Text", L"Common.Colors.Accent", L"Form.Colors.Background", L"LinkLabel.Colors.Text",
    L"LinkLabel.Colors.TextHot", L"Buttons.Colors.Highlight", L"Buttons.Colors.Text", L"Buttons.Colors.TextDisabled",
    L"Buttons.Colors.DefaultBorder", L"CheckBox.Colors.CheckedFill", L"CheckBox.Colors.Check",
    L"CheckBox.Colors.Highlight", L"CheckBox.Colors.Text", L"CheckBox.Colors.TextDisabled",
    L"RadioBox.Colors.CheckedFill", L"RadioBox.Colors.Check", L"RadioBox.Colors.Highlight", L"RadioBox.Colors.Text",
    L"RadioBox.Colors.TextDisabled", L"ProgressBar.Colors.Fill", L"EditBox.Colors.Border", L"Memo.Colors.Content",
    L"Memo.Colors.Text", L"Memo.Colors.Border", L"MessageBox.Colors.Background", L"MessageBox.Colors.Footer",
    L"MessageBox.Colors.Text"};
// Each must parse as a font in both skins.
const wchar_t* const kFontItems[] = {L"Common.Fonts.Default", L"Labels.Fonts.Text",  L"Buttons.Fonts.Text",
                                     L"CheckBox.Fonts.Text",   L"RadioBox.Fonts.Text", L"EditBox.Fonts.Text",
                                     L"Memo.Fonts.Text",       L"MessageBox.Fonts.Text"};
// Each must parse as a texture in both skins.
const wchar_t* const kTextureItems[] = {L"Buttons.Textures.Button", L"CheckBox.Textures.Box",
                                        L"RadioBox.Textures.Box", L"ProgressBar.Textures.Track",
                                        L"Slider.Textures.Thumb"};
// Each must parse as an integer in both skins.
const wchar_t* const kIntegerItems[] = {L"CheckBox.Integers.BoxSize", L"CheckBox.Integers.Spacing"};

}  // namespace

// Loads each scheme's skin from its resource and checks both skins with the same lists.
TEST(SkinTest, BothSkinsHoldTheWizardsItemsAndEveryItemTheControlsRead) {
    for (TKWZColorScheme scheme : {TKWZColorScheme::Light, TKWZColorScheme::Dark}) {
        SCOPED_TRACE(scheme == TKWZColorScheme::Dark ? "dark" : "light");
        const TKWZSkin skin = TKWZSkin::FromResource(SkinResourceName(scheme));
        for (const WizardItem& item : kWizardItems) {
            // The scheme picks the expected column: Dark for the dark skin, Light otherwise.
            EXPECT_EQ(skin.Color(item.Id), scheme == TKWZColorScheme::Dark ? item.Dark : item.Light)
                << testing::PrintToString(std::wstring(item.Id));
        }
        // Presence and kind only: the lookup must find a colour, whatever its value.
        for (const wchar_t* id : kColorItems) EXPECT_NO_THROW(skin.Color(id)) << testing::PrintToString(std::wstring(id));
        for (const wchar_t* id : kFontItems) EXPECT_NO_THROW(skin.Font(id)) << testing::PrintToString(std::wstring(id));
        for (const wchar_t* id : kTextureItems) {
            EXPECT_NO_THROW(skin.Texture(id)) << testing::PrintToString(std::wstring(id));
        }
        for (const wchar_t* id : kIntegerItems) {
            EXPECT_NO_THROW(skin.Integer(id)) << testing::PrintToString(std::wstring(id));
        }
        // Every item the redirection handles needs its ".W11" twin in both skins. Without the twin
        // the redirection leaves the plain form, as the Popup margins show below.
        for (const wchar_t* id : TKWZSkin::kWindows11Items) {
            EXPECT_TRUE(skin.Has(std::wstring(id) + L".W11")) << testing::PrintToString(std::wstring(id));
        }
    }
}

// A skin line is "name kind value...". Both CRLF and LF end a line, and comment lines starting
// with # and blank lines are skipped.
TEST(SkinTest, ParsesValuesAndFollowsReferences) {
    const TKWZSkin skin = TKWZSkin::Parse(
        "# comment\r\n"
        "A color xFF102030\n"
        "B color @A\n"
        "C color @B\n"
        "F font \"Segoe UI\" 11 bold underline\n"
        "M margins 1 2 3 4\n"
        "I integer -5\n"
        "T texture claWhite claGray 3\n"
        "\n");
    // C refers to B and B to A, so C yields A's value. The x form gives alpha first: xFF102030 is
    // alpha 255, then 0x10, 0x20, 0x30.
    EXPECT_EQ(skin.Color(L"C"), (TKWZColor{255, 0x10, 0x20, 0x30}));
    // The quoted name and size 11 are followed by the flags named on the line; the flag not named
    // stays false.
    EXPECT_EQ(skin.Font(L"F"), (TKWZFontSpec{L"Segoe UI", 11, true, false, true}));
    EXPECT_EQ(skin.Margins(L"M"), (TKWZMargins{1, 2, 3, 4}));
    EXPECT_EQ(skin.Integer(L"I"), -5);
    // A texture is two named colours, claWhite and claGray, and a number, which the Windows 11
    // test reads back as Radius.
    EXPECT_EQ(skin.Texture(L"T"), (TKWZTexture{TKWZColor::FromRgb(255, 255, 255), TKWZColor::FromRgb(128, 128, 128), 3}));
}

TEST(SkinTest, RefusesMalformedItemsAndBrokenLookups) {
    // Each line must throw. The reasons are a colour without the x or cla form, seven hex digits,
    // an unknown kind, an unclosed quote, a size that is not a number, an unknown font flag, three
    // margins, a missing integer, a texture with one colour, and a token after a reference.
    const char* const malformed[] = {
        "A color black",           "A color xFF10203",       "A colour xFF102030", "A font \"Segoe UI 9",
        "A font \"Segoe UI\" nine", "A font \"Segoe UI\" 9 wide", "A margins 1 2 3",   "A integer",
        "A texture claWhite 3",    "A color @B extra",
    };
    for (const char* line : malformed) EXPECT_THROW(TKWZSkin::Parse(line), ESkinError) << line;

    // This parse succeeds: references are only resolved at lookup, so the circle and the dangling
    // reference throw only when read.
    const TKWZSkin skin = TKWZSkin::Parse("A color @B\nB color @A\nC integer 1\nD color @Missing\n");
    EXPECT_THROW(skin.Color(L"A"), ESkinError);        // circle
    // C exists but holds an integer, so reading it as a colour throws.
    EXPECT_THROW(skin.Color(L"C"), ESkinError);        // another kind
    EXPECT_THROW(skin.Color(L"D"), ESkinError);        // dangling reference
    EXPECT_THROW(skin.Color(L"Nowhere"), ESkinError);  // missing
}

// Redirection replaces an item with its ".W11" form only when the item is in the redirected set
// and both forms exist.
TEST(SkinTest, Windows11RedirectsTheFourItemsOnlyWhereBothFormsExist) {
    TKWZSkin skin = TKWZSkin::Parse(
        "Buttons.Textures.Button texture claWhite claGray 2\n"
        "Buttons.Textures.Button.W11 texture claWhite claGray 4\n"
        "Popup.Margins.Borders margins 1 1 1 1\n"
        "Slider.Textures.Thumb.W11 texture claWhite claGray 10\n"
        "Labels.Colors.Text color claBlack\n"
        "Labels.Colors.Text.W11 color claWhite\n");
    // Changes the skin in place, so it must run before the lookups below.
    skin.RedirectToWindows11();
    EXPECT_EQ(skin.Texture(L"Buttons.Textures.Button").Radius, 4);
    // There is no ".W11" form here, so the plain margins stay.
    EXPECT_EQ(skin.Margins(L"Popup.Margins.Borders"), (TKWZMargins{1, 1, 1, 1}));
    // Only the ".W11" form exists, and redirection does not create the plain item from it.
    EXPECT_FALSE(skin.Has(L"Slider.Textures.Thumb"));
    // Both forms exist, but this item is not in the redirected set, so it keeps claBlack.
    EXPECT_EQ(skin.Color(L"Labels.Colors.Text"), TKWZColor::FromRgb(0, 0, 0));  // not one of the four
}

// The style manager decides Windows 11 from the version source. In these cases, true needs major
// version 10 and build 22000 or later: 21999 is not enough, and neither is 6.3 with build 22000.
TEST(SkinTest, TheStyleManagerRedirectsByBuildNumberThroughTheVersionSeam) {
    struct Case {
        TWindowsVersion Version;
        bool Windows11;
    };
    const Case cases[] = {
        {{10, 0, 22000}, true}, {{10, 0, 22631}, true}, {{10, 0, 21999}, false},
        {{6, 1, 7601}, false},  {{6, 3, 22000}, false},
    };
    TKWZStyleManager& manager = TKWZStyleManager::Instance();
    // Loaded without redirection, it supplies both forms of the button texture to compare with.
    const TKWZSkin plain = TKWZSkin::FromResource(SkinResourceName(manager.Scheme()));
    for (const Case& c : cases) {
        // Captures the case by reference; the source is replaced on each pass.
        manager.SetVersionSource([&c] { return c.Version; });
        const TKWZTexture expected =
            plain.Texture(c.Windows11 ? L"Buttons.Textures.Button.W11" : L"Buttons.Textures.Button");
        // Skin() must already reflect the new version source, with no other call in between.
        EXPECT_EQ(manager.Skin().Texture(L"Buttons.Textures.Button"), expected) << c.Version.Build;
        EXPECT_EQ(IsWindows11(c.Version), c.Windows11);
    }
    // The manager is a shared singleton, and the lambda refers to a loop variable that is gone
    // after the loop, so the source is reset before leaving.
    manager.SetVersionSource(nullptr);
}
