#include "ui/wizard_artwork.h"

#include "core/installer_resources.h"
#include "lib/exceptions.h"

namespace {

// The DPI a scale factor draws at.
unsigned DpiOf(const kwz::TKWZScaleFactor& scale) {
    return scale.Denominator > 0 ? static_cast<unsigned>(MulDiv(96, scale.Numerator, scale.Denominator)) : 96;
}

// The DPI a variant's file name was drawn for.
unsigned VariantDpi(const std::wstring& fileName, const std::wstring& variant) {
    for (unsigned dpi : ArtworkVariantDpis)
        if (ArtworkVariantName(fileName, dpi) == variant) return dpi;
    return 96;
}

}  // namespace

std::wstring ArtworkVariantName(const std::wstring& fileName, unsigned dpi) {
    if (dpi == 96) return fileName;
    const size_t dot = fileName.rfind(L'.');
    const size_t stemEnd = dot == std::wstring::npos || fileName.find_first_of(L"\\/", dot) != std::wstring::npos
                               ? fileName.size()
                               : dot;
    return fileName.substr(0, stemEnd) + L"_" + std::to_wstring(dpi) + fileName.substr(stemEnd);
}

std::wstring ChooseArtworkFile(const std::wstring& fileName, unsigned dpi,
                               const std::function<bool(const std::wstring&)>& exists) {
    std::wstring chosen = fileName;  // 96 DPI, or the largest variant found below dpi
    if (dpi <= 96) return chosen;
    for (unsigned variantDpi : ArtworkVariantDpis) {
        const std::wstring variant = ArtworkVariantName(fileName, variantDpi);
        if (!exists(variant)) continue;
        chosen = variant;
        if (variantDpi >= dpi) break;
    }
    return chosen;
}

TWizardArtwork::TWizardArtwork(TInstallerResources& resources, std::wstring fileName,
                               const kwz::TKWZScaleFactor& scale)
    : resources_(resources), fileName_(std::move(fileName)) {
    // The 96-DPI picture is the one every package has; its absence fails as
    // it always did, whatever the scale.
    if (!resources_.HasFile(fileName_)) resources_.GetFile(fileName_);
    fittedDpi_ = DpiOf(scale);
    Load(ChooseArtworkFile(fileName_, fittedDpi_, [this](const std::wstring& f) { return resources_.HasFile(f); }));
}

void TWizardArtwork::Load(const std::wstring& file) {
    auto image = resources_.LoadImage(file);
    const unsigned dpi = VariantDpi(fileName_, file);
    design_ = SIZE{MulDiv(static_cast<int>(image->Width()), 96, static_cast<int>(dpi)),
                   MulDiv(static_cast<int>(image->Height()), 96, static_cast<int>(dpi))};
    bitmap_ = std::make_unique<kwz::TKWZSmoothBitmap>(std::move(image));
    loaded_ = file;
}

void TWizardArtwork::FitScale(const kwz::TKWZScaleFactor& scale) {
    // Asked at every paint: the packages are searched only for a new DPI.
    const unsigned dpi = DpiOf(scale);
    if (dpi == fittedDpi_) return;
    fittedDpi_ = dpi;
    const std::wstring wanted =
        ChooseArtworkFile(fileName_, dpi, [this](const std::wstring& f) { return resources_.HasFile(f); });
    if (wanted == loaded_) return;
    try {
        Load(wanted);
    } catch (const kwz::Exception&) {
        // The picture loaded stays; a damaged variant only costs sharpness.
    }
}

void TWizardArtwork::Draw(HDC dc, const RECT& dest, const kwz::TKWZScaleFactor& scale, LONG extendTo) {
    FitScale(scale);
    bitmap_->Draw(dc, dest, extendTo);
}
