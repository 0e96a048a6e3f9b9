#include "ui/main_form.h"

#include <memory>

#include "core/installer.h"
#include "lib/ui/application.h"
#include "lib/ui/message_dialog.h"
#include "ui/installer_form.h"

bool RunMainForm() {
    // Every box of the wizard and of its run is the skinned dialog: it
    // follows the colour scheme, and its buttons speak the run's language.
    kwz::SetSkinnedMessageDialogs(true);
    // The window's destruction starts the programs chosen on its finish page.
    auto form = std::make_unique<TInstallerForm>();
    form->Show();
    kwz::RunMessageLoop();
    const bool cancelled = form->ClosedByUser();
    form.reset();
    return cancelled;
}
