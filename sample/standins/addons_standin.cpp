// Stand-in for the add-ons installer that travels in the setup package: it
// records how it was started (standin_log.h) and ends.
#include <windows.h>

#include "standin_log.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    standin::RecordCommandLine();
    return 0;
}
