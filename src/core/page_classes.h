// Wizard page classes by name. The wizard registers its standard pages here,
// so that the product information, which sits below the wizard, can hand
// them to the window among its own pages.
#pragma once

#include <string>

#include "core/product_info.h"

// The names the wizard's pages are registered under (their class names),
// shared by the wizard that registers them and the products that ask.
namespace page_names {
inline constexpr const wchar_t* kWelcome = L"TInstallerPageWelcome";
inline constexpr const wchar_t* kLicense = L"TInstallerPageLicense";
inline constexpr const wchar_t* kSetup = L"TInstallerPageSetup";
inline constexpr const wchar_t* kAddons = L"TInstallerPageAddons";
inline constexpr const wchar_t* kIntegration = L"TInstallerPageIntegration";
inline constexpr const wchar_t* kReadyToInstall = L"TInstallerPageReadyToInstall";
inline constexpr const wchar_t* kInstall = L"TInstallerPageInstall";
inline constexpr const wchar_t* kUninstall = L"TInstallerPageUninstall";
inline constexpr const wchar_t* kFinish = L"TInstallerPageFinish";
inline constexpr const wchar_t* kUninstallFinish = L"TInstallerPageUninstallFinish";
inline constexpr const wchar_t* kUninstallParams = L"TInstallerPageUninstallParams";
}  // namespace page_names

void RegisterPageClass(const TInstallerPageClass& pageClass);
// The class registered under the name; an empty reference when none is.
TInstallerPageClass FindPageClass(const std::wstring& className);
