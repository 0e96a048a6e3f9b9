#include "ui/main_form.h"

#include <memory>

#include "core/installer.h"
#include "lib/ui/application.h"
#include "ui/installer_form.h"

bool RunMainForm() {
    // The window's destruction starts the programs chosen on its finish page.
    auto form = std::make_unique<TInstallerForm>();
    form->Show();
    kwz::RunMessageLoop();
    const bool cancelled = form->ClosedByUser();
    form.reset();
    return cancelled;
}
