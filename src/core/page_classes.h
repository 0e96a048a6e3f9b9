// Wizard page classes by name. The wizard registers its standard pages here,
// so that the product information, which sits below the wizard, can hand
// them to the window among its own pages.
#pragma once

#include <string>

#include "core/product_info.h"

void RegisterPageClass(const TInstallerPageClass& pageClass);
// The class registered under the name; an empty reference when none is.
TInstallerPageClass FindPageClass(const std::wstring& className);
