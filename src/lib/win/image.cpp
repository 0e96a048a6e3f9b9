#include "lib/win/image.h"

#include <objbase.h>
#include <wincodec.h>

#include <cstring>

#include "lib/win/com.h"

namespace kwz {
namespace {

// The imaging factory's class, named here so that the program needs no
// import of the imaging component's own library: COM loads it when asked.
constexpr CLSID kClsidWICImagingFactory = {0xcacaf262, 0x9370, 0x4615, {0xa1, 0x3b, 0x9f, 0x55, 0x39, 0xda, 0x4c, 0x0a}};
constexpr GUID kPixelFormat32bppPBGRA = {0x6fddc324, 0x4e03, 0x4bfe, {0xb1, 0x85, 0x3d, 0x77, 0x76, 0x8d, 0xc9, 0x10}};

void Check(HRESULT hr, const wchar_t* step) {
    if (FAILED(hr)) {
        wchar_t code[16];
        wsprintfW(code, L"%08X", static_cast<unsigned>(hr));
        throw EImageError(std::wstring(L"Cannot decode the image (") + step + L", 0x" + code + L")");
    }
}

}  // namespace

HBITMAP TKWZImage::CreateBitmap() const {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = static_cast<LONG>(width_);
    info.bmiHeader.biHeight = -static_cast<LONG>(height_);
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap != nullptr && bits != nullptr) std::memcpy(bits, pixels_.data(), pixels_.size());
    return bitmap;
}

std::unique_ptr<TKWZImage> DecodeImage(const void* data, size_t size) {
    if (size == 0 || size > 0xFFFFFFFFu) throw EImageError(L"Cannot decode the image (empty or too large)");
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
    Check(converter->Initialize(frame.Get(), kPixelFormat32bppPBGRA, WICBitmapDitherTypeNone, nullptr, 0.0,
                                WICBitmapPaletteTypeCustom),
          L"pixel format");
    UINT width = 0, height = 0;
    Check(converter->GetSize(&width, &height), L"size");
    if (width == 0 || height == 0 || width > 16384 || height > 16384) throw EImageError(L"Cannot decode the image (size)");
    std::vector<uint8_t> pixels(size_t(width) * height * 4);
    Check(converter->CopyPixels(nullptr, width * 4, static_cast<UINT>(pixels.size()), pixels.data()), L"pixels");
    return std::make_unique<TKWZImage>(width, height, std::move(pixels));
}

}  // namespace kwz
