// boxdriver [--press ID] [--timeout MS] PROGRAM [ARGS...]
// Runs PROGRAM, prints the caption and text of every message box it shows
// and answers each with button ID (default 1, OK), then prints the program's
// exit code and returns it (scripts under Wine only see 8 bits of it).
// Boxes of every process are answered, not only PROGRAM's: the uninstaller
// shows its boxes from its copy in the temporary folder, a process of its own
// (the driver runs in a private prefix where nothing else shows boxes).
#include <cstdio>
#include <cwchar>
#include <string>

#include "lib/strings.h"
#include "message_box_driver.h"
#include "process_runner.h"

int wmain(int argc, wchar_t** argv) {
    DWORD timeout = 120000;
    int press = IDOK;
    int i = 1;
    for (; i + 1 < argc && argv[i][0] == L'-' && argv[i][1] == L'-'; i += 2) {
        if (std::wcscmp(argv[i], L"--timeout") == 0) timeout = static_cast<DWORD>(_wtoi(argv[i + 1]));
        if (std::wcscmp(argv[i], L"--press") == 0) press = _wtoi(argv[i + 1]);
    }
    if (i >= argc) {
        std::fprintf(stderr, "usage: boxdriver [--press ID] [--timeout MS] PROGRAM [ARGS...]\n");
        return 2;
    }
    std::wstring args;
    for (int k = i + 1; k < argc; ++k) {
        if (!args.empty()) args += L' ';
        std::wstring a = argv[k];
        args += a.find(L' ') == std::wstring::npos ? a : L"\"" + a + L"\"";
    }
    testing_support::TestProcess program(argv[i], args);
    DWORD start = GetTickCount();
    for (;;) {
        long code = 0;
        bool ended = program.HasEnded(code);
        if (ended || GetTickCount() - start > timeout) {
            if (!ended) code = program.WaitExitCode(0);
            std::printf("exit code: %ld\n", code);
            return static_cast<int>(code);
        }
        if (auto box = testing_support::WaitForMessageBox(0, 200)) {
            std::printf("[%s] %s\n", kwz::WideToUtf8(box->Caption).c_str(), kwz::WideToUtf8(box->Text).c_str());
            std::fflush(stdout);
            testing_support::PressButton(*box, press);
            Sleep(300);
        }
    }
}
