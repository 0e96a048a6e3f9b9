// Drawing decoded images (lib/win/image.h) and TKWZImageView, a control that
// shows one: at its natural size times the scale factor, or stretched over
// the control. Transparent pixels show the parent's background.
#pragma once

#include <memory>

#include "lib/ui/custom_control.h"
#include "lib/win/image.h"

namespace kwz {

// An image as a GDI bitmap, made once, drawn with its alpha channel.
class TKWZImageBitmap {
public:
    explicit TKWZImageBitmap(const TKWZImage& image);
    int Width() const { return width_; }
    int Height() const { return height_; }
    // Stretched to dest; opacity 255 is fully opaque.
    void Draw(HDC dc, const RECT& dest, BYTE opacity = 255) const;
    // The part source of the image, stretched to dest.
    void DrawPart(HDC dc, const RECT& dest, const RECT& source, BYTE opacity = 255) const;

private:
    TBitmap bitmap_;
    int width_;
    int height_;
};

// An image drawn at any size without jagged edges: the system stretches
// blended bitmaps pixel by pixel, so the image is resampled (ResizeImage)
// once for each new size and then drawn one to one.
class TKWZSmoothBitmap {
public:
    explicit TKWZSmoothBitmap(std::unique_ptr<TKWZImage> image);
    const TKWZImage& Image() const { return *image_; }
    // Fully opaque, resized to dest. Where the image's place reaches below
    // dest, down to extendTo, the image's bottom row is repeated, so a
    // picture a row shorter than its place leaves no seam.
    void Draw(HDC dc, const RECT& dest, LONG extendTo = 0);

private:
    std::unique_ptr<TKWZImage> image_;
    std::unique_ptr<TKWZImageBitmap> sized_;  // the image at the last size drawn
};

class TKWZImageView : public TKWZCustomControl {
public:
    explicit TKWZImageView(TKWZWindow* parent);

    void SetImage(std::unique_ptr<TKWZImage> image);
    const TKWZImage* Image() const { return image_.get(); }
    // Stretched over the control instead of drawn at its scaled natural size.
    void SetStretch(bool stretch);
    // Natural size at the current scale.
    using TKWZCustomControl::SetAutoSize;
    // A picture, named by its caption when it has one.
    TKWZAccessibleInfo AccessibleInfo() const override;

protected:
    SIZE PreferredSize() override;
    void Paint(HDC dc, const RECT& client) override;

private:
    std::unique_ptr<TKWZImage> image_;
    std::unique_ptr<TKWZImageBitmap> bitmap_;
    bool stretch_ = false;
};

}  // namespace kwz
