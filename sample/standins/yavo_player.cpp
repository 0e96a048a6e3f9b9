// Stand-in for the player: one main window of the player's class, so that
// detection of a running player and closing it can be tried with a real
// process. It closes on WM_CLOSE like the real one.
//   /CONVERTER  also opens a window of the converter tool's class; the
//               process ends when both windows are closed.
//   /NOCLOSE    the main window hides on WM_CLOSE instead of closing, as a
//               program that never goes away.
#include <windows.h>
#include <shellapi.h>

namespace {

const wchar_t MainClass[] = L"TYAVOMainForm";
const wchar_t ConverterClass[] = L"TYAVOConverterMainForm";

int openWindows = 0;
HWND mainWindow = nullptr;
bool refuseClose = false;

bool HasSwitch(const wchar_t* name) {
    int count = 0;
    LPWSTR* args = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!args) return false;
    bool found = false;
    for (int i = 1; i < count; ++i)
        if (lstrcmpiW(args[i], name) == 0) found = true;
    LocalFree(args);
    return found;
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CLOSE && window == mainWindow && refuseClose) {
        ShowWindow(window, SW_HIDE);
        return 0;
    }
    if (message == WM_DESTROY) {
        if (--openWindows == 0) PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

HWND OpenWindow(HINSTANCE instance, const wchar_t* className, const wchar_t* title, int show) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    windowClass.lpszClassName = className;
    if (!RegisterClassExW(&windowClass)) return nullptr;
    HWND window = CreateWindowExW(0, className, title, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, 320, 200,
                                  nullptr, nullptr, instance, nullptr);
    if (!window) return nullptr;
    ++openWindows;
    ShowWindow(window, show);
    return window;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
    refuseClose = HasSwitch(L"/NOCLOSE");
    mainWindow = OpenWindow(instance, MainClass, L"YAVO", show);
    if (!mainWindow) return 1;
    if (HasSwitch(L"/CONVERTER") && !OpenWindow(instance, ConverterClass, L"YAVO Converter", show)) return 1;

    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return static_cast<int>(message.wParam);
}
