/*
 * Decodes image files in memory to 32-bit premultiplied BGRA through the Windows Imaging
 * Component, resamples those pixels, and copies them into GDI bitmaps. DecodeImage runs the COM
 * chain factory, stream, decoder, first frame and format converter, and converts each failing step
 * into an EImageError that names the step. ResizeImage filters the rows into a float buffer and
 * then filters its columns, with filter taps from LineTaps.
 */
#include "lib/win/image.h"

#include <objbase.h>
#include <wincodec.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "lib/win/com.h"

namespace kwz {
namespace {

// The imaging factory's class, named here so that the program needs no
// import of the imaging component's own library: COM loads it when asked.
constexpr CLSID kClsidWICImagingFactory = {0xcacaf262, 0x9370, 0x4615, {0xa1, 0x3b, 0x9f, 0x55, 0x39, 0xda, 0x4c, 0x0a}};
constexpr GUID kPixelFormat32bppPBGRA = {0x6fddc324, 0x4e03, 0x4bfe, {0xb1, 0x85, 0x3d, 0x77, 0x76, 0x8d, 0xc9, 0x10}};

// The message gets the step and the HRESULT as eight hex digits; for example, 0x80004005 gives
// "(format, 0x80004005)".
void Check(HRESULT hr, const wchar_t* step) {
    if (FAILED(hr)) {
        wchar_t code[16];
        wsprintfW(code, L"%08X", static_cast<unsigned>(hr));
        throw EImageError(std::wstring(L"Cannot decode the image (") + step + L", 0x" + code + L")");
    }
}

// The source pixels one destination pixel takes, and their weights
// (summing to 1).
struct TTaps {
    unsigned First = 0;
    std::vector<float> Weights;
};

// For each of count destination pixels along a line of size source pixels:
// a tent centred on the pixel's centre mapped into the source, as wide as
// the step between destination pixels; pixels beyond the edge repeat it.
std::vector<TTaps> LineTaps(unsigned source, unsigned count) {
    // For example, source 4 and count 2 give step 2, radius 2, and for d = 0 a centre of 0.5. The
    // taps run from -1 to 2 with weights 0.25, 0.75, 0.75 and 0.25; -1 folds into pixel 0, so the
    // taps start at 0 with weights 0.5, 0.375 and 0.125.
    std::vector<TTaps> taps(count);
    const double step = static_cast<double>(source) / count;
    // The radius is at least 1, so the source pixel nearest the centre always gets a weight of at
    // least 0.5, and total is never zero.
    const double radius = std::max(1.0, step);
    for (unsigned d = 0; d < count; ++d) {
        // The +0.5 and -0.5 map pixel centres to pixel centres rather than left edges to left
        // edges.
        const double centre = (d + 0.5) * step - 0.5;
        const long first = static_cast<long>(std::ceil(centre - radius));
        const long last = static_cast<long>(std::floor(centre + radius));
        // Pixels beyond an edge count for the edge pixel.
        const long lo = std::clamp<long>(first, 0, static_cast<long>(source) - 1);
        const long hi = std::clamp<long>(last, 0, static_cast<long>(source) - 1);
        std::vector<double> weights(static_cast<size_t>(hi - lo + 1), 0.0);
        double total = 0;
        for (long s = first; s <= last; ++s) {
            const double w = 1.0 - std::fabs(s - centre) / radius;
            if (w <= 0) continue;
            weights[static_cast<size_t>(std::clamp(s, lo, hi) - lo)] += w;
            total += w;
        }
        taps[d].First = static_cast<unsigned>(lo);
        for (double w : weights) taps[d].Weights.push_back(static_cast<float>(w / total));
    }
    return taps;
}

}  // namespace

std::unique_ptr<TKWZImage> ResizeImage(const TKWZImage& image, unsigned width, unsigned height) {
    width = std::max(1u, width);
    height = std::max(1u, height);
    const unsigned sourceWidth = image.Width(), sourceHeight = image.Height();
    const std::vector<uint8_t>& source = image.Pixels();
    // At the same size, the pixels are copied unchanged, without a filtering pass.
    if (width == sourceWidth && height == sourceHeight) return std::make_unique<TKWZImage>(width, height, source);
    // Rows first, into floats; then columns, rounded back to bytes.
    const std::vector<TTaps> across = LineTaps(sourceWidth, width);
    // Floats of width x sourceHeight pixels keep the first pass unrounded until the second pass
    // ends.
    std::vector<float> rows(size_t(width) * sourceHeight * 4);
    for (unsigned y = 0; y < sourceHeight; ++y)
        for (unsigned x = 0; x < width; ++x) {
            const TTaps& t = across[x];
            float sum[4] = {0, 0, 0, 0};
            for (size_t i = 0; i < t.Weights.size(); ++i) {
                // t.First + i stays below sourceWidth because LineTaps clamps the tap range to the
                // line.
                const uint8_t* p = &source[(size_t(y) * sourceWidth + t.First + i) * 4];
                for (int c = 0; c < 4; ++c) sum[c] += t.Weights[i] * p[c];
            }
            std::copy(sum, sum + 4, &rows[(size_t(y) * width + x) * 4]);
        }
    const std::vector<TTaps> down = LineTaps(sourceHeight, height);
    std::vector<uint8_t> pixels(size_t(width) * height * 4);
    for (unsigned y = 0; y < height; ++y) {
        const TTaps& t = down[y];
        for (unsigned x = 0; x < width; ++x) {
            float sum[4] = {0, 0, 0, 0};
            for (size_t i = 0; i < t.Weights.size(); ++i) {
                const float* p = &rows[((t.First + i) * size_t(width) + x) * 4];
                for (int c = 0; c < 4; ++c) sum[c] += t.Weights[i] * p[c];
            }
            uint8_t* out = &pixels[(size_t(y) * width + x) * 4];
            // The weights sum to 1, but float rounding can land just outside 0..255, so the value
            // is clamped.
            for (int c = 0; c < 4; ++c) out[c] = static_cast<uint8_t>(std::clamp(std::lround(sum[c]), 0L, 255L));
            // Premultiplied colour never exceeds its alpha.
            for (int c = 0; c < 3; ++c) out[c] = std::min(out[c], out[3]);
        }
    }
    return std::make_unique<TKWZImage>(width, height, std::move(pixels));
}

HBITMAP TKWZImage::CreateBitmap() const {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = static_cast<LONG>(width_);
    // A negative height makes the DIB top-down, matching the pixel order, with the first row at
    // the top.
    info.bmiHeader.biHeight = -static_cast<LONG>(height_);
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    // At 32 bits a pixel a DIB row has no padding, so the pixel buffer copies in one piece; when
    // bits is null the bitmap is returned empty of pixels.
    if (bitmap != nullptr && bits != nullptr) std::memcpy(bits, pixels_.data(), pixels_.size());
    return bitmap;
}

std::unique_ptr<TKWZImage> DecodeImage(const void* data, size_t size) {
    // The stream takes its length as a DWORD, so larger buffers are refused before anything is
    // created.
    if (size == 0 || size > 0xFFFFFFFFu) throw EImageError(L"Cannot decode the image (empty or too large)");
    // Held for the whole call, so every COM pointer below is released while COM is still
    // initialised.
    TComScope com;
    TComPtr<IWICImagingFactory> factory;
    Check(CoCreateInstance(kClsidWICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, __uuidof(IWICImagingFactory),
                           reinterpret_cast<void**>(factory.Out())),
          L"imaging component");
    TComPtr<IWICStream> stream;
    Check(factory->CreateStream(stream.Out()), L"stream");
    Check(stream->InitializeFromMemory(static_cast<BYTE*>(const_cast<void*>(data)), static_cast<DWORD>(size)),
          L"stream");
    TComPtr<IWICBitmapDecoder> decoder;
    Check(factory->CreateDecoderFromStream(stream.Get(), nullptr, WICDecodeMetadataCacheOnDemand, decoder.Out()),
          L"format");
    TComPtr<IWICBitmapFrameDecode> frame;
    Check(decoder->GetFrame(0, frame.Out()), L"frame");
    TComPtr<IWICFormatConverter> converter;
    Check(factory->CreateFormatConverter(converter.Out()), L"converter");
    // Whatever format the frame has, the pixels come out as premultiplied BGRA, the form that
    // TKWZImage holds.
    Check(converter->Initialize(frame.Get(), kPixelFormat32bppPBGRA, WICBitmapDitherTypeNone, nullptr, 0.0,
                                WICBitmapPaletteTypeCustom),
          L"pixel format");
    UINT width = 0, height = 0;
    Check(converter->GetSize(&width, &height), L"size");
    // At the 16384 limit the buffer is 16384 x 16384 x 4 = 1 GiB, and both the stride and the
    // buffer size still fit the UINT arguments of CopyPixels.
    if (width == 0 || height == 0 || width > 16384 || height > 16384) throw EImageError(L"Cannot decode the image (size)");
    std::vector<uint8_t> pixels(size_t(width) * height * 4);
    Check(converter->CopyPixels(nullptr, width * 4, static_cast<UINT>(pixels.size()), pixels.data()), L"pixels");
    return std::make_unique<TKWZImage>(width, height, std::move(pixels));
}

}  // namespace kwz
