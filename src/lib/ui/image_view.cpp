#include "lib/ui/image_view.h"

namespace kwz {

TKWZImageBitmap::TKWZImageBitmap(const TKWZImage& image)
    : bitmap_(image.CreateBitmap()), width_(static_cast<int>(image.Width())), height_(static_cast<int>(image.Height())) {}

void TKWZImageBitmap::Draw(HDC dc, const RECT& dest, BYTE opacity) const {
    if (!bitmap_) return;
    TMemoryDC source(dc);
    TSelectObject select(source.Get(), bitmap_.Get());
    SetStretchBltMode(dc, HALFTONE);
    // The pixels are premultiplied, as AlphaBlend wants them.
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, opacity, AC_SRC_ALPHA};
    GdiAlphaBlend(dc, dest.left, dest.top, dest.right - dest.left, dest.bottom - dest.top, source.Get(), 0, 0, width_,
                  height_, blend);
}

TKWZImageView::TKWZImageView(TKWZWindow* parent) : TKWZCustomControl(parent, TKWZControlParams{L"TKWZImageView"}) {}

void TKWZImageView::SetImage(std::unique_ptr<TKWZImage> image) {
    image_ = std::move(image);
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
