// The process-wide look of the library's windows: the colour scheme (light or
// dark, after the user's app theme), the skin loaded for it, and the windows
// that are told when either changes.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "lib/ui/skin.h"
#include "lib/win/system_info.h"

namespace kwz {

enum class TKWZColorScheme { Light, Dark };

// What changed, as bits of a change set.
enum TKWZChange : unsigned { kwzColorScheme = 1, kwzScaleFactor = 2 };
using TKWZChangeSet = unsigned;

class IKWZStyleListener {
public:
    virtual void StyleChanged(TKWZChangeSet changes) = 0;

protected:
    ~IKWZStyleListener() = default;
};

// The current user's app theme: dark when "AppsUseLightTheme" is 0, light
// when it is another number or cannot be read.
TKWZColorScheme ReadSystemColorScheme();
// Windows 10 with build 22000 or later.
bool IsWindows11(const TWindowsVersion& version);
// "KWZDEFAULTSKIN", with "_DARK" for the dark scheme.
std::wstring SkinResourceName(TKWZColorScheme scheme);

class TKWZStyleManager {
public:
    // Created on first use: reads the system's scheme and loads its skin.
    static TKWZStyleManager& Instance();

    TKWZColorScheme Scheme() const { return scheme_; }
    bool IsDark() const { return scheme_ == TKWZColorScheme::Dark; }
    const TKWZSkin& Skin() const { return *skin_; }

    // Reads the system's scheme again (on "ImmersiveColorSet"); when it
    // changed, loads the other skin and notifies the listeners. Returns
    // whether it changed.
    bool Refresh();
    // Puts a scheme in effect whatever the system says (screenshots, tests).
    void SetScheme(TKWZColorScheme scheme);

    // Listeners are told newest first; a listener may remove itself.
    void AddListener(IKWZStyleListener* listener);
    void RemoveListener(IKWZStyleListener* listener);

    // Where the Windows version comes from; an empty function restores the
    // system's. Reloads the skin.
    void SetVersionSource(std::function<TWindowsVersion()> source);

private:
    TKWZStyleManager();
    void LoadSkin();
    void Apply(TKWZColorScheme scheme);

    TKWZColorScheme scheme_ = TKWZColorScheme::Light;
    std::unique_ptr<TKWZSkin> skin_;
    std::vector<IKWZStyleListener*> listeners_;
    std::function<TWindowsVersion()> versionSource_;
};

}  // namespace kwz
