// Images decoded through the Windows Imaging Component (PNG and the other
// formats it knows), held as 32-bit premultiplied BGRA pixels, top row first.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "lib/exceptions.h"

namespace kwz {

// Bytes that the imaging component cannot decode.
class EImageError : public Exception {
public:
    using Exception::Exception;
};

class TKWZImage {
public:
    TKWZImage(unsigned width, unsigned height, std::vector<uint8_t> pixels)
        : width_(width), height_(height), pixels_(std::move(pixels)) {}

    unsigned Width() const { return width_; }
    unsigned Height() const { return height_; }
    // Width * 4 bytes a row, Height rows.
    const std::vector<uint8_t>& Pixels() const { return pixels_; }

    // A new top-down 32-bit DIB section with the pixels, for AlphaBlend or
    // StretchBlt; the caller deletes it. nullptr when it cannot be made.
    HBITMAP CreateBitmap() const;

private:
    unsigned width_;
    unsigned height_;
    std::vector<uint8_t> pixels_;
};

// The image resampled to width x height (both at least 1): each pixel
// weighs the source pixels under it with a tent filter as wide as the
// scale step (at least one pixel), so a picture made smaller keeps smooth
// edges and one made larger is interpolated. Premultiplied pixels blend as
// they are.
std::unique_ptr<TKWZImage> ResizeImage(const TKWZImage& image, unsigned width, unsigned height);

// Decodes the first frame of an image file held in memory. The imaging
// component is created through COM, which is initialised for the call when
// the thread has not done so. Raises EImageError.
std::unique_ptr<TKWZImage> DecodeImage(const void* data, size_t size);

}  // namespace kwz
