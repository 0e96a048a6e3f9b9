/*
 * Lists and selects the setup package's language files. EnumLangs loads each file the package can
 * extract into the dialog's reader and reports its index, and SelectLanguageFile maps the dialog's
 * selection back into the same Languages list.
 */
#include "ui/language_dialog.h"

#include <memory>

#include "core/installer_resources.h"
#include "core/package/package_reader.h"

TInstallerLanguageDialog::TInstallerLanguageDialog(TInstallerResources& resources) : resources_(resources) {}

void TInstallerLanguageDialog::EnumLangs(kwz::TKWZIniFile& reader, const TAddLanguage& add) {
    TSetupPackageReader* setup = resources_.SetupPackage();
    if (setup == nullptr) return;
    const std::vector<std::wstring>& languages = resources_.Languages();
    for (size_t i = 0; i < languages.size(); ++i) {
        std::unique_ptr<kwz::TMemoryStream> stream;
        // An unreadable file is skipped, but later files keep their own index, so each index given
        // to add is still its position in Languages.
        if (!setup->Extract(languages[i], stream)) continue;
        reader.LoadFromStream(*stream);
        add(i);
    }
}

std::wstring TInstallerLanguageDialog::SelectLanguageFile(TInstallerResources& resources, bool show) {
    TInstallerLanguageDialog dialog(resources);
    dialog.Populate();
    if (show) dialog.ShowModal();
    const int selected = dialog.Selection();
    const auto& languages = resources.Languages();
    if (selected < 0 || static_cast<size_t>(selected) >= languages.size()) return L"English.lng";
    return languages[static_cast<size_t>(selected)];
}
