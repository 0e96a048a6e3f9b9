/*
 * Turns decoded images into GDI bitmaps, draws them with per-pixel alpha, and shows one in a
 * control. TKWZImageBitmap builds its bitmap once and blends all or part of it, stretched to a
 * rectangle. TKWZSmoothBitmap keeps the source image plus a TKWZImageBitmap resampled to the last
 * size drawn. TKWZImageView holds an image and its bitmap, sizes itself from the bitmap's scaled
 * pixels and paints over its parent's background.
 */
#include "lib/ui/image_view.h"

namespace kwz {

TKWZImageBitmap::TKWZImageBitmap(const TKWZImage& image)
    : bitmap_(image.CreateBitmap()), width_(static_cast<int>(image.Width())), height_(static_cast<int>(image.Height())) {}

void TKWZImageBitmap::Draw(HDC dc, const RECT& dest, BYTE opacity) const {
    DrawPart(dc, dest, RECT{0, 0, width_, height_}, opacity);
}

void TKWZImageBitmap::DrawPart(HDC dc, const RECT& dest, const RECT& part, BYTE opacity) const {
    // With no bitmap, nothing is drawn.
    if (!bitmap_) return;
    TMemoryDC source(dc);
    TSelectObject select(source.Get(), bitmap_.Get());
    SetStretchBltMode(dc, HALFTONE);
    // The pixels are premultiplied, as AlphaBlend wants them.
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, opacity, AC_SRC_ALPHA};
    // The part's size against the destination's sets the stretch. Opacity is a constant alpha
    // applied on top of each pixel's own.
    GdiAlphaBlend(dc, dest.left, dest.top, dest.right - dest.left, dest.bottom - dest.top, source.Get(), part.left,
                  part.top, part.right - part.left, part.bottom - part.top, blend);
}

TKWZSmoothBitmap::TKWZSmoothBitmap(std::unique_ptr<TKWZImage> image) : image_(std::move(image)) {}

void TKWZSmoothBitmap::Draw(HDC dc, const RECT& dest, LONG extendTo) {
    const int width = dest.right - dest.left, height = dest.bottom - dest.top;
    if (width <= 0 || height <= 0) return;
    // The image is resampled only when the size changes, so repeated paints at one size reuse the
    // same bitmap.
    if (!sized_ || sized_->Width() != width || sized_->Height() != height)
        sized_ = std::make_unique<TKWZImageBitmap>(
            *ResizeImage(*image_, static_cast<unsigned>(width), static_cast<unsigned>(height)));
    sized_->Draw(dc, dest);
    // The bottom row (height - 1 to height) is stretched over the gap. For example, a 50-row image
    // ending at 150 with extendTo 152 has row 49 drawn over rows 150 and 151.
    if (extendTo > dest.bottom)
        sized_->DrawPart(dc, RECT{dest.left, dest.bottom, dest.right, extendTo}, RECT{0, height - 1, width, height});
}

TKWZImageView::TKWZImageView(TKWZWindow* parent) : TKWZCustomControl(parent, TKWZControlParams{L"TKWZImageView"}) {}

void TKWZImageView::SetImage(std::unique_ptr<TKWZImage> image) {
    image_ = std::move(image);
    // The bitmap is made before ApplyBounds, which measures through PreferredSize and so reads
    // bitmap_. A null image clears both.
    bitmap_ = image_ ? std::make_unique<TKWZImageBitmap>(*image_) : nullptr;
    if (AutoSize()) ApplyBounds();
    Invalidate();
}

void TKWZImageView::SetStretch(bool stretch) {
    stretch_ = stretch;
    Invalidate();
}

TKWZAccessibleInfo TKWZImageView::AccessibleInfo() const {
    TKWZAccessibleInfo info = TKWZCustomControl::AccessibleInfo();
    info.Role = ROLE_SYSTEM_GRAPHIC;
    info.State |= STATE_SYSTEM_READONLY;
    return info;
}

SIZE TKWZImageView::PreferredSize() {
    if (!bitmap_) return TKWZCustomControl::PreferredSize();
    return SIZE{Scale(bitmap_->Width()), Scale(bitmap_->Height())};
}

void TKWZImageView::Paint(HDC dc, const RECT& client) {
    PaintParentBackground(dc);
    if (!bitmap_) return;
    RECT dest = client;
    if (!stretch_) {
        dest.right = dest.left + Scale(bitmap_->Width());
        dest.bottom = dest.top + Scale(bitmap_->Height());
    }
    bitmap_->Draw(dc, dest);
}

}  // namespace kwz
