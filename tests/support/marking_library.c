/* A library for tests of which libraries the setup program loads: being
   loaded creates "<its path>.loaded" and its DllUnregisterServer creates
   "<its path>.unregistered", so the marks outlive the library's deletion. */
#include <windows.h>

static HINSTANCE self;

static void Mark(const wchar_t* suffix) {
    wchar_t path[MAX_PATH + 16];
    DWORD length = GetModuleFileNameW(self, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return;
    lstrcatW(path, suffix);
    HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    (void)reserved;
    if (reason == DLL_PROCESS_ATTACH) {
        self = instance;
        Mark(L".loaded");
    }
    return TRUE;
}

__declspec(dllexport) HRESULT WINAPI DllUnregisterServer(void) {
    Mark(L".unregistered");
    return S_OK;
}
