/*
 * Keeps one colour scheme and the skin loaded for it. When the scheme changes, the skin is
 * reloaded and the registered listeners are notified. The Windows version, from the system or from
 * an injected source, decides whether the skin takes its Windows 11 items.
 */
#include "lib/ui/style_manager.h"

#include <algorithm>

#include "lib/win/registry.h"

namespace kwz {

TKWZColorScheme ReadSystemColorScheme() {
    TRegistryKey key = TRegistryKey::Open(
        HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize", KEY_READ);
    // Starts at 1, so a missing key or value reads as light.
    uint32_t value = 1;
    if (key && key.ReadInteger(L"AppsUseLightTheme", value) && value == 0) return TKWZColorScheme::Dark;
    return TKWZColorScheme::Light;
}

bool IsWindows11(const TWindowsVersion& version) { return version.Major == 10 && version.Build >= 22000; }

std::wstring SkinResourceName(TKWZColorScheme scheme) {
    return scheme == TKWZColorScheme::Dark ? L"KWZDEFAULTSKIN_DARK" : L"KWZDEFAULTSKIN";
}

TKWZStyleManager& TKWZStyleManager::Instance() {
    static TKWZStyleManager instance;
    return instance;
}

// versionSource_ is still empty here, so the first skin follows the real Windows version.
TKWZStyleManager::TKWZStyleManager() : scheme_(ReadSystemColorScheme()) { LoadSkin(); }

void TKWZStyleManager::LoadSkin() {
    auto skin = std::make_unique<TKWZSkin>(TKWZSkin::FromResource(SkinResourceName(scheme_)));
    if (IsWindows11(versionSource_ ? versionSource_() : GetWindowsVersion())) skin->RedirectToWindows11();
    skin_ = std::move(skin);
}

bool TKWZStyleManager::Refresh() {
    const TKWZColorScheme scheme = ReadSystemColorScheme();
    if (scheme == scheme_) return false;
    Apply(scheme);
    return true;
}

void TKWZStyleManager::SetScheme(TKWZColorScheme scheme) {
    if (scheme != scheme_) Apply(scheme);
}

void TKWZStyleManager::Apply(TKWZColorScheme scheme) {
    scheme_ = scheme;
    LoadSkin();
    // The loop walks a copy, so a listener can remove itself or others during the call. A listener
    // added during the call is not told this time.
    const auto listeners = listeners_;
    for (auto it = listeners.rbegin(); it != listeners.rend(); ++it) {
        // Skip a listener that an earlier one removed.
        if (std::find(listeners_.begin(), listeners_.end(), *it) != listeners_.end()) {
            (*it)->StyleChanged(kwzColorScheme);
        }
    }
}

void TKWZStyleManager::AddListener(IKWZStyleListener* listener) { listeners_.push_back(listener); }

void TKWZStyleManager::RemoveListener(IKWZStyleListener* listener) {
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

void TKWZStyleManager::SetVersionSource(std::function<TWindowsVersion()> source) {
    versionSource_ = std::move(source);
    // Only the skin is reloaded; listeners are not told.
    LoadSkin();
}

}  // namespace kwz
