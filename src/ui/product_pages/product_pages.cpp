/*
 * Registers the addons, integration and uninstall-options pages, each as a TInstallerCustomPage
 * class under its page_names key, so that each can later be created by that name.
 */
#include "ui/product_pages/product_pages.h"

#include "core/page_classes.h"
#include "ui/product_pages/addons_page.h"
#include "ui/product_pages/integration_page.h"
#include "ui/product_pages/uninstall_params_page.h"

void RegisterProductPages() {
    RegisterPageClass(ClassOf<TInstallerCustomPage, TInstallerPageAddons>(page_names::kAddons));
    RegisterPageClass(ClassOf<TInstallerCustomPage, TInstallerPageIntegration>(page_names::kIntegration));
    RegisterPageClass(
        ClassOf<TInstallerCustomPage, TInstallerPageUninstallParams>(page_names::kUninstallParams));
}
