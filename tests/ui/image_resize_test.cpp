// Images drawn at other sizes than their own: the resampling that keeps a
// picture made smaller smooth, and the smooth bitmap that draws it one to
// one and carries its bottom row down to the end of its place.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "lib/ui/gdi.h"
#include "lib/ui/image_view.h"
#include "lib/win/image.h"

using namespace kwz;

namespace {

// A width x height image of one premultiplied BGRA colour.
TKWZImage Solid(unsigned width, unsigned height, uint8_t b, uint8_t g, uint8_t r, uint8_t a) {
    std::vector<uint8_t> pixels;
    for (unsigned i = 0; i < width * height; ++i) pixels.insert(pixels.end(), {b, g, r, a});
    return TKWZImage(width, height, std::move(pixels));
}

// The pixel's bytes (B, G, R, A).
std::vector<int> At(const TKWZImage& image, unsigned x, unsigned y) {
    const uint8_t* p = &image.Pixels()[(size_t(y) * image.Width() + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

}  // namespace

TEST(ImageResize, SolidImagesStaySolidAtEverySize) {
    // Edges and weights: no pixel of a one-colour picture changes colour,
    // whatever the sizes (the wizard's artwork scaled to 120 DPI and back up
    // for old packages).
    const struct {
        unsigned fromWidth, fromHeight, toWidth, toHeight;
    } cases[] = {{188, 435, 235, 544}, {282, 653, 235, 544}, {376, 870, 282, 654}, {376, 870, 188, 435},
                 {640, 53, 1280, 106}, {3, 1, 1, 1},         {1, 1, 7, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fromWidth << "x" << c.fromHeight << " to " << c.toWidth << "x" << c.toHeight);
        const auto resized = ResizeImage(Solid(c.fromWidth, c.fromHeight, 28, 103, 172, 255), c.toWidth, c.toHeight);
        ASSERT_EQ(resized->Width(), c.toWidth);
        ASSERT_EQ(resized->Height(), c.toHeight);
        for (unsigned y = 0; y < c.toHeight; y += std::max(1u, c.toHeight / 7))
            for (unsigned x = 0; x < c.toWidth; x += std::max(1u, c.toWidth / 7))
                ASSERT_EQ(At(*resized, x, y), (std::vector<int>{28, 103, 172, 255})) << x << "," << y;
    }
}

TEST(ImageResize, SmallerImagesBlendNeighboursAndTheSameSizeIsACopy) {
    // A black-and-white edge: halved, each pixel is mostly its own half with
    // a little of the other (no jagged pick of one source pixel); kept at its
    // size, nothing changes.
    std::vector<uint8_t> pixels;
    for (int i = 0; i < 8; ++i) {
        const uint8_t v = i < 4 ? 0 : 255;
        pixels.insert(pixels.end(), {v, v, v, 255});
    }
    const TKWZImage edge(8, 1, pixels);
    EXPECT_EQ(ResizeImage(edge, 8, 1)->Pixels(), pixels);
    const auto half = ResizeImage(edge, 4, 1);
    EXPECT_EQ(At(*half, 0, 0)[0], 0);
    EXPECT_GT(At(*half, 1, 0)[0], 0);  // next to the edge: some white
    EXPECT_LT(At(*half, 1, 0)[0], 128);
    EXPECT_GT(At(*half, 2, 0)[0], 128);
    EXPECT_LT(At(*half, 2, 0)[0], 255);
    EXPECT_EQ(At(*half, 3, 0)[0], 255);

    // Premultiplied colour never exceeds its alpha where opaque meets
    // transparent (a fringe would show as a light halo).
    const std::vector<uint8_t> half_transparent = {0, 0, 0, 0, 255, 255, 255, 255, 0, 0, 0, 0};
    const auto smaller = ResizeImage(TKWZImage(3, 1, half_transparent), 2, 1);
    for (unsigned x = 0; x < 2; ++x)
        for (int c = 0; c < 3; ++c) EXPECT_LE(At(*smaller, x, 0)[c], At(*smaller, x, 0)[3]);
}

TEST(SmoothBitmap, DrawsResizedAndCarriesTheBottomRowToTheEndOfItsPlace) {
    // 4 x 2: a red top row, a blue bottom row; drawn at 8 x 4 into a place
    // 7 rows high.
    std::vector<uint8_t> pixels;
    for (int i = 0; i < 4; ++i) pixels.insert(pixels.end(), {0, 0, 255, 255});
    for (int i = 0; i < 4; ++i) pixels.insert(pixels.end(), {255, 0, 0, 255});
    TKWZSmoothBitmap bitmap(std::make_unique<TKWZImage>(4, 2, pixels));
    TScreenDC screen;
    TMemoryDC dc(screen.Get());
    TBitmap target(CreateCompatibleBitmap(screen.Get(), 10, 10));
    TSelectObject select(dc.Get(), target.Get());
    FillSolid(dc.Get(), RECT{0, 0, 10, 10}, TKWZColor::FromRgb(255, 255, 255));
    bitmap.Draw(dc.Get(), RECT{0, 0, 8, 4}, 7);
    EXPECT_EQ(GetPixel(dc.Get(), 3, 0), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc.Get(), 3, 3), RGB(0, 0, 255));
    for (int y = 4; y < 7; ++y) EXPECT_EQ(GetPixel(dc.Get(), 3, y), RGB(0, 0, 255)) << y;
    EXPECT_EQ(GetPixel(dc.Get(), 3, 7), RGB(255, 255, 255));  // below the place
    EXPECT_EQ(GetPixel(dc.Get(), 8, 2), RGB(255, 255, 255));  // right of it
}
