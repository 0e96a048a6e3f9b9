/*
 * Keeps the current user's app-theme registry value for a test, and when the object is destroyed
 * puts it back, or deletes it if it was absent.
 */
#include "ui_test_support.h"

namespace ui_test {

namespace {
const wchar_t kPersonalize[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
}

TThemeSetting::TThemeSetting()
    : key_(kwz::TRegistryKey::Create(HKEY_CURRENT_USER, kPersonalize, KEY_READ | KEY_WRITE)) {
    // The result of ReadInteger records whether the value existed; previous_ matters only when it
    // did.
    hadValue_ = key_.ReadInteger(L"AppsUseLightTheme", previous_);
}

TThemeSetting::~TThemeSetting() {
    if (hadValue_) {
        key_.WriteInteger(L"AppsUseLightTheme", previous_);
    } else {
        key_.DeleteValue(L"AppsUseLightTheme");
    }
}

void TThemeSetting::Set(std::optional<uint32_t> value) {
    if (value) {
        key_.WriteInteger(L"AppsUseLightTheme", *value);
    } else {
        key_.DeleteValue(L"AppsUseLightTheme");
    }
}

}  // namespace ui_test
