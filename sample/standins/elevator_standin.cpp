// Stand-in for the player's registration program: accepts any switches and
// does nothing, so that an installation of the sample can start it.
#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) { return 0; }
