// YAVO Setup: installs, updates and uninstalls the YAVO audio player.
#include <windows.h>

#include <cstdlib>

#include "app/entry.h"
#include "lib/command_line.h"

// The C++ runtime's default handler for an uncaught exception writes the
// exception's demangled type to standard error, which this windowed program
// does not have, then aborts. This one only aborts: the outcome is the same,
// and the runtime's demangler (about 56 KB with its formatting code) stays
// out of the executable.
namespace __gnu_cxx {
void __verbose_terminate_handler() { std::abort(); }
}  // namespace __gnu_cxx

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    // Setup programs run elevated from download folders: DLLs are only ever
    // loaded from System32, never from the program's folder.
    SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
    const int code = RunSetup(kwz::GetCommandLineArgs(), TEntryEnvironment::System());
    EndRun();
    return code;
}
