// GDI objects and device-context states owned by scopes, and the few drawing
// steps every control shares.
#pragma once

#include <windows.h>

#include <string>
#include <utility>

#include "lib/ui/skin.h"

namespace kwz {

// Owns a GDI object (pen, brush, font, bitmap, region) and deletes it.
template <class T>
class TGdiObject {
public:
    TGdiObject() = default;
    explicit TGdiObject(T object) : object_(object) {}
    ~TGdiObject() { Reset(); }
    TGdiObject(TGdiObject&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    TGdiObject& operator=(TGdiObject&& other) noexcept {
        if (this != &other) {
            Reset();
            object_ = std::exchange(other.object_, nullptr);
        }
        return *this;
    }
    TGdiObject(const TGdiObject&) = delete;
    TGdiObject& operator=(const TGdiObject&) = delete;

    T Get() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }
    void Reset(T object = nullptr) {
        if (object_) DeleteObject(object_);
        object_ = object;
    }

private:
    T object_ = nullptr;
};

using TFont = TGdiObject<HFONT>;
using TBitmap = TGdiObject<HBITMAP>;
using TBrush = TGdiObject<HBRUSH>;
using TPen = TGdiObject<HPEN>;

// Selects an object into a device context for the scope.
class TSelectObject {
public:
    TSelectObject(HDC dc, HGDIOBJ object) : dc_(dc), previous_(object ? SelectObject(dc, object) : nullptr) {}
    ~TSelectObject() {
        if (previous_) SelectObject(dc_, previous_);
    }
    TSelectObject(const TSelectObject&) = delete;
    TSelectObject& operator=(const TSelectObject&) = delete;

private:
    HDC dc_;
    HGDIOBJ previous_;
};

// A memory device context compatible with another, owned by the scope.
class TMemoryDC {
public:
    explicit TMemoryDC(HDC compatible) : dc_(CreateCompatibleDC(compatible)) {}
    ~TMemoryDC() {
        if (dc_) DeleteDC(dc_);
    }
    TMemoryDC(const TMemoryDC&) = delete;
    TMemoryDC& operator=(const TMemoryDC&) = delete;
    HDC Get() const { return dc_; }

private:
    HDC dc_;
};

// The screen's device context for the scope.
class TScreenDC {
public:
    TScreenDC() : dc_(GetDC(nullptr)) {}
    ~TScreenDC() {
        if (dc_) ReleaseDC(nullptr, dc_);
    }
    TScreenDC(const TScreenDC&) = delete;
    TScreenDC& operator=(const TScreenDC&) = delete;
    HDC Get() const { return dc_; }

private:
    HDC dc_;
};

// A font of the given description at a scale of numerator / denominator
// (96 / 96 is 96 DPI).
TFont CreateScaledFont(const TKWZFontSpec& style, int numerator, int denominator);

void FillSolid(HDC dc, const RECT& rect, TKWZColor color);
// A rounded rectangle filled and outlined as the texture says; radius and
// border width are in pixels already.
void DrawTexture(HDC dc, const RECT& rect, const TKWZTexture& texture, int radius, int borderWidth);
// A colour between a and b: amount 0 is a, 255 is b.
TKWZColor MixColors(TKWZColor a, TKWZColor b, int amount);
// Draws text with DrawTextW in the colour given, transparent background.
int DrawTextIn(HDC dc, const std::wstring& text, RECT& rect, UINT format, TKWZColor color);

}  // namespace kwz
