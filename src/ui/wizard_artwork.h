// The wizard's pictures at the window's DPI. A picture "name.png" may come
// with variants drawn for higher DPIs, "name_144.png" and "name_192.png".
// The one drawn is the variant of the nearest DPI at or above the window's,
// scaled down to the window's scale, so that a picture is never enlarged
// from a smaller one while a larger one exists; above the largest, the
// largest is enlarged. A package with only the 96-DPI pictures works as
// before.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "lib/ui/dpi.h"
#include "lib/ui/image_view.h"

class TInstallerResources;

// The DPIs that a picture may have a variant for, after 96.
inline constexpr unsigned ArtworkVariantDpis[] = {144, 192};

// The variant's file name: "header.png" at 144 DPI is "header_144.png"; at
// 96 DPI the name itself.
std::wstring ArtworkVariantName(const std::wstring& fileName, unsigned dpi);

// The file to draw at the DPI, among the variants that exists confirms (the
// 96-DPI picture is taken as present).
std::wstring ChooseArtworkFile(const std::wstring& fileName, unsigned dpi,
                               const std::function<bool(const std::wstring&)>& exists);

// One picture of the wizard, loaded from the resources in the variant the
// scale calls for, and loaded again when a later scale calls for another.
class TWizardArtwork {
public:
    // Raises the resources' error when the packages lack the 96-DPI picture
    // (or the variant chosen cannot be decoded).
    TWizardArtwork(TInstallerResources& resources, std::wstring fileName, const kwz::TKWZScaleFactor& scale);
    TWizardArtwork(const TWizardArtwork&) = delete;
    TWizardArtwork& operator=(const TWizardArtwork&) = delete;

    // The file loaded now.
    const std::wstring& LoadedFile() const { return loaded_; }
    // The picture's size at 96 DPI (the loaded variant's size brought back
    // to 96 DPI).
    SIZE DesignSize() const { return design_; }
    // Takes the variant for the scale when it is another; a variant that
    // cannot be decoded keeps the picture loaded (drawing never fails).
    void FitScale(const kwz::TKWZScaleFactor& scale);
    // Draws the picture resized to dest, for the scale dest was measured at;
    // extendTo as TKWZSmoothBitmap::Draw.
    void Draw(HDC dc, const RECT& dest, const kwz::TKWZScaleFactor& scale, LONG extendTo = 0);

private:
    void Load(const std::wstring& file);

    TInstallerResources& resources_;
    std::wstring fileName_;
    std::wstring loaded_;
    unsigned fittedDpi_ = 0;  // the DPI the variant was last chosen for
    SIZE design_{0, 0};
    std::unique_ptr<kwz::TKWZSmoothBitmap> bitmap_;
};
