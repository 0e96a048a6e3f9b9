// Shared pieces of the end-to-end tests: paths of the build under Wine and
// running the setup program.
#pragma once

#include <string>
#include <vector>

#include "lib/strings.h"
#include "lib/win/file_utils.h"
#include "lib/win/named_mutex.h"
#include "message_box_driver.h"
#include "process_runner.h"
#include "wine_path.h"

namespace e2e {

using testing_support::WinePath;

inline std::wstring SetupExe() { return WinePath(YAVO_SETUP_EXE); }
inline std::wstring SourceDir() { return WinePath(YAVO_SOURCE_DIR) + L"\\"; }

// The switches of an automatic run into the folder: "/AUTO" with the folder
// quoted (without a trailing backslash, which would keep the closing quote
// from ending the value), then the further switches.
inline std::wstring AutoArgs(const std::wstring& folder, const std::wstring& more = L"") {
    const std::wstring automatic = L"/AUTO=\"" + kwz::ExcludeTrailingBackslash(folder) + L"\"";
    return more.empty() ? automatic : automatic + L" " + more;
}

// A file that another program holds open with the access and sharing given,
// until Release or the end of this object.
class HeldFile {
public:
    HeldFile(const std::wstring& path, DWORD share, DWORD access = GENERIC_READ)
        : handle_(CreateFileW(path.c_str(), access, share, nullptr, OPEN_EXISTING, 0, nullptr)) {}
    ~HeldFile() { Release(); }
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;

    void Release() {
        if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
        handle_ = INVALID_HANDLE_VALUE;
    }
    bool Held() const { return handle_ != INVALID_HANDLE_VALUE; }

private:
    HANDLE handle_;
};

struct Outcome {
    long exitCode = 0;
    std::vector<testing_support::MessageBoxInfo> boxes;
};

// Runs the setup program; every box is answered with button, or with OK when
// it has no such button (the final error box). A run that takes longer than
// timeoutMs counts as exit code -1.
inline Outcome RunSetup(const std::wstring& args, int button = IDOK, DWORD timeoutMs = 120000) {
    Outcome outcome;
    outcome.exitCode = testing_support::RunAnsweringBoxes(
        SetupExe(), args,
        [button](const testing_support::MessageBoxInfo& box) {
            return GetDlgItem(box.Window, button) ? button : IDOK;
        },
        &outcome.boxes, timeoutMs);
    return outcome;
}

inline std::string BoxTexts(const Outcome& outcome) {
    std::string text;
    for (const auto& box : outcome.boxes) text += "[" + kwz::WideToUtf8(box.Caption) + "] " + kwz::WideToUtf8(box.Text) + "\n";
    return text;
}

// An uninstaller's first process ends before its temporary copy has deleted
// the installed uninstaller; the copy holds the product's run lock until it
// ends. Waits (at most 10 s) until no run holds the lock.
inline void WaitForRunsToEnd() {
    for (int i = 0; i < 200; ++i) {
        if (kwz::TNamedMutex::TryCreate(L"Global\\YAVO Setup is running")) return;
        Sleep(50);
    }
}

}  // namespace e2e
