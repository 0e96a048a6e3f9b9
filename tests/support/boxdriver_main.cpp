// boxdriver [--timeout MS] [--press ID]: waits for a message box of any
// process, prints "caption: ..." and "text: ..." and presses button ID
// (default 1, OK). Exit code 0 when a box was found, 1 otherwise.
#include <cstdio>
#include <cwchar>
#include <string>

#include "lib/strings.h"
#include "message_box_driver.h"

int wmain(int argc, wchar_t** argv) {
    DWORD timeout = 30000;
    int press = IDOK;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::wcscmp(argv[i], L"--timeout") == 0) timeout = static_cast<DWORD>(_wtoi(argv[i + 1]));
        if (std::wcscmp(argv[i], L"--press") == 0) press = _wtoi(argv[i + 1]);
    }
    auto box = testing_support::WaitForMessageBox(0, timeout);
    if (!box) {
        std::printf("no message box\n");
        return 1;
    }
    std::printf("caption: %s\ntext: %s\n", kwz::WideToUtf8(box->Caption).c_str(), kwz::WideToUtf8(box->Text).c_str());
    std::fflush(stdout);
    testing_support::PressButton(*box, press);
    return 0;
}
