// The rich text viewer: the sample licence in Rich Text Format, plain text,
// the zoom that follows the display scale, and links opened through the shell.
#include "lib/ui/rich_viewer.h"

#include <gtest/gtest.h>
#include <richedit.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "lib/strings.h"
#include "lib/ui/form.h"

namespace {

class RichViewerTest : public ::testing::Test {
protected:
    void SetUp() override {
        form_ = std::make_unique<kwz::TKWZForm>(kwz::TKWZFormParams{L"Viewer"});
        viewer_ = std::make_unique<kwz::TKWZRichViewer>(form_.get(), kwz::TRichScrollBars::Vertical);
        viewer_->SetBounds(10, 10, 600, 400);
    }
    void TearDown() override {
        kwz::TKWZRichViewer::OpenLink = nullptr;
        viewer_.reset();
        form_.reset();
    }

    std::pair<int, int> ZoomRatio() const {
        WPARAM num = 0;
        LPARAM den = 0;
        SendMessageW(viewer_->Editor(), EM_GETZOOM, reinterpret_cast<WPARAM>(&num), reinterpret_cast<LPARAM>(&den));
        return {static_cast<int>(num), static_cast<int>(den)};
    }

    std::unique_ptr<kwz::TKWZForm> form_;
    std::unique_ptr<kwz::TKWZRichViewer> viewer_;
};

TEST(RichZoom, TableAndRange) {
    struct Case {
        int percent, numerator;
    } cases[] = {{100, 64}, {125, 80}, {150, 96}, {200, 128}, {175, 112}, {50, 32} /* 32.5: half to even */,
                 {1, 2},    {0, 0} /* 1 */, {-10, 0},  {6398, 4095}, {6400, 0} /* 4096 */};
    for (const Case& c : cases) EXPECT_EQ(kwz::RichZoomNumerator(c.percent), c.numerator) << c.percent;
}

TEST(RichLinks, TargetOfALinkText) {
    EXPECT_EQ(kwz::LinkTarget(L"www.example.com"), L"http://www.example.com");
    EXPECT_EQ(kwz::LinkTarget(L"https://example.com/a"), L"https://example.com/a");
    EXPECT_EQ(kwz::LinkTarget(L"file://server/x"), L"file://server/x");
    wchar_t windows[MAX_PATH];
    ASSERT_NE(GetWindowsDirectoryW(windows, MAX_PATH), 0u);
    EXPECT_EQ(kwz::LinkTarget(windows), windows);
}

TEST_F(RichViewerTest, LoadsTheSampleLicenceFromTheStreamPosition) {
    std::ifstream file(std::string(YAVO_SOURCE_DIR) + "/sample/setup/License_EN.rtf", std::ios::binary);
    const std::string rtf((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(rtf.empty());
    // Bytes before the stream's position are not part of the text.
    kwz::TMemoryStream stream;
    stream.WriteBuffer("garbage", 7);
    stream.WriteBuffer(rtf.data(), rtf.size());
    stream.SetPosition(7);
    viewer_->LoadRichText(&stream);
    const std::wstring text = viewer_->Text();
    EXPECT_EQ(text.find(L"YAVO END-USER LICENSE AGREEMENT"), 0u) << kwz::WideToUtf8(text);
    EXPECT_NE(text.find(L"\u00A9 2024 YAVO Team"), std::wstring::npos);
    EXPECT_EQ(text.find(L"rtf1"), std::wstring::npos);
    EXPECT_EQ(stream.Position(), stream.Size());

    viewer_->LoadRichText(nullptr);  // an absent licence leaves the text
    EXPECT_EQ(viewer_->Text(), text);
}

TEST_F(RichViewerTest, PlainTextIsReadOnlyAndTakesTheSkinColour) {
    viewer_->SetPlainText(L"Install YAVO\r\nDestination: C:\\Apps");
    EXPECT_EQ(viewer_->Text(), L"Install YAVO\rDestination: C:\\Apps");
    SetFocus(viewer_->Handle());
    SendMessageW(viewer_->Editor(), WM_CHAR, L'x', 0);
    SendMessageW(viewer_->Editor(), WM_KEYDOWN, VK_DELETE, 0);
    EXPECT_EQ(viewer_->Text(), L"Install YAVO\rDestination: C:\\Apps");

    CHARFORMAT2W format{};
    format.cbSize = sizeof(format);
    SendMessageW(viewer_->Editor(), EM_GETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&format));
    EXPECT_EQ(format.crTextColor, kwz::TKWZWindow::Skin().Color(L"EditBox.Colors.Text").Ref());
    // Long licences are not cut.
    EXPECT_EQ(SendMessageW(viewer_->Editor(), EM_GETLIMITTEXT, 0, 0), 0x7FFFFFFE);
}

// Plain text (the summary before installing) is in the control's font, not
// the rich edit's default, and grows with the display through the zoom.
TEST_F(RichViewerTest, PlainTextTakesTheControlsFontAndGrowsWithTheZoom) {
    viewer_->SetPlainText(L"Destination folder:\r\n    C:\\Apps\\YAVO\\\r\nThird line");
    SendMessageW(viewer_->Editor(), EM_SETSEL, 0, -1);
    CHARFORMAT2W format{};
    format.cbSize = sizeof(format);
    SendMessageW(viewer_->Editor(), EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
    const kwz::TKWZFontSpec font = viewer_->Font();
    EXPECT_EQ(std::wstring(format.szFaceName), font.Name);
    EXPECT_EQ(format.yHeight, font.Size * 20);  // twips
    const auto thirdLineTop = [this] {
        const LRESULT start = SendMessageW(viewer_->Editor(), EM_LINEINDEX, 2, 0);
        POINTL point{};
        SendMessageW(viewer_->Editor(), EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&point), start);
        return static_cast<int>(point.y);
    };
    const int atHundred = thirdLineTop();
    viewer_->ScaleChanged(192, 96);
    const int atDouble = thirdLineTop();
    EXPECT_GT(atHundred, 0);
    EXPECT_GE(atDouble, atHundred * 18 / 10) << atHundred << " at 100 %";
}

// The control draws at the system DPI already; the zoom adds only what a
// display scaled beyond it needs (a 150 % display with a 150 % system DPI
// would otherwise show its text at 225 %).
TEST(RichZoom, CoversOnlyTheScaleBeyondTheSystemDpi) {
    struct Case {
        int monitorDpi, systemDpi, zoom;
    } cases[] = {{96, 96, 100}, {144, 96, 150}, {144, 144, 100}, {192, 144, 133}, {96, 144, 67}, {144, 0, 100}};
    for (const Case& c : cases)
        EXPECT_EQ(kwz::RichZoomForScale(kwz::TKWZScaleFactor::ForDpi(c.monitorDpi), c.systemDpi), c.zoom)
            << c.monitorDpi << " on " << c.systemDpi;
}

TEST_F(RichViewerTest, ZoomFollowsTheDisplayScaleAndSurvivesNewText) {
    EXPECT_EQ(viewer_->Zoom(), 100);
    viewer_->ScaleChanged(144, 96);
    EXPECT_EQ(viewer_->Zoom(), 150);
    EXPECT_EQ(ZoomRatio(), std::make_pair(96, 64));
    viewer_->SetPlainText(L"text");
    EXPECT_EQ(ZoomRatio(), std::make_pair(96, 64));
    viewer_->SetZoom(7000);  // out of range: the zoom stays
    EXPECT_EQ(viewer_->Zoom(), 150);
    EXPECT_EQ(ZoomRatio(), std::make_pair(96, 64));
    viewer_->ScaleChanged(96, 192);
    EXPECT_EQ(viewer_->Zoom(), 75);
}

TEST_F(RichViewerTest, AClickedWebAddressIsOpenedThroughTheShell) {
    std::vector<std::wstring> opened;
    kwz::TKWZRichViewer::OpenLink = [&](const std::wstring& target) { opened.push_back(target); };
    const std::wstring text = L"Visit www.example.com today";
    viewer_->SetPlainText(text);
    const LONG start = static_cast<LONG>(text.find(L"www")), end = start + 15;

    // The address became a link.
    SendMessageW(viewer_->Editor(), EM_SETSEL, start + 2, start + 3);
    CHARFORMAT2W format{};
    format.cbSize = sizeof(format);
    SendMessageW(viewer_->Editor(), EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
    EXPECT_TRUE(format.dwEffects & CFE_LINK);

    // The control's link notification, as a click sends it to its parent.
    ENLINK link{};
    link.nmhdr.hwndFrom = viewer_->Editor();
    link.nmhdr.idFrom = 0;
    link.nmhdr.code = EN_LINK;
    link.msg = WM_LBUTTONDOWN;
    link.chrg = {start, end};
    SendMessageW(viewer_->Handle(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&link));
    EXPECT_TRUE(opened.empty());  // a press opens nothing, the release does
    link.msg = WM_LBUTTONUP;
    SendMessageW(viewer_->Handle(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&link));
    link.chrg = {start, start};  // an empty range opens nothing
    SendMessageW(viewer_->Handle(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&link));
    EXPECT_EQ(opened, std::vector<std::wstring>{L"http://www.example.com"});
}

}  // namespace
