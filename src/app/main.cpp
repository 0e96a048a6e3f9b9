// YAVO Setup: installs, updates and uninstalls the YAVO audio player.
#include <windows.h>

#include "app/entry.h"
#include "lib/command_line.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    // Setup programs run elevated from download folders: DLLs are only ever
    // loaded from System32, never from the program's folder.
    SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
    return RunSetup(kwz::GetCommandLineArgs(), TEntryEnvironment::System());
}
