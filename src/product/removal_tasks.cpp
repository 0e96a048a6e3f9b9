// Removal of what older versions left: context-menu libraries, shortcuts and
// registrations. Placeholders until the removals are built.
#include "product/update_tasks.h"

void TInstallerUpdateTaskRemoveShellMenu::Execute(kwz::TKWZStringList*) {}
void TInstallerUpdateTaskRemoveShortcuts::Execute(kwz::TKWZStringList*) {}
void TInstallerUpdateTaskRemoveFromRegistry::Execute(kwz::TKWZStringList*) {}
