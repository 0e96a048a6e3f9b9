// Closing the running windows of the player and its tools, with real windows
// in other threads of this process.
#include "product/close_applications_action.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <future>
#include <thread>

#include "core/installer.h"
#include "core/installer_errors.h"
#include "installer_builder.h"
#include "lib/strings.h"
#include "lib/win/file_utils.h"
#include "process_runner.h"
#include "scoped_override.h"
#include "test_files.h"
#include "test_product.h"
#include "wine_path.h"

namespace {

using TBounds = TInstallerActionCloseApplications::TBounds;

enum class Behaviour { Closes, Hides, Hangs };

LRESULT CALLBACK TestWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CLOSE && GetWindowLongPtrW(window, GWLP_USERDATA) == static_cast<LONG_PTR>(Behaviour::Hides)) {
        ShowWindow(window, SW_HIDE);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// Top-level windows of the given classes, owned by a thread of their own that
// handles their messages (or, hanging, does not handle them until released).
class TWindowThread {
public:
    TWindowThread(std::vector<std::wstring> classes, Behaviour behaviour)
        : release_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
        std::promise<void> ready;
        auto created = ready.get_future();
        thread_ = std::thread([this, classes, behaviour, &ready] {
            threadId_ = GetCurrentThreadId();
            for (const std::wstring& name : classes) {
                WNDCLASSW windowClass{};
                windowClass.lpfnWndProc = TestWindowProc;
                windowClass.hInstance = GetModuleHandleW(nullptr);
                windowClass.lpszClassName = name.c_str();
                RegisterClassW(&windowClass);  // fails harmlessly when registered before
                HWND window = CreateWindowExW(0, name.c_str(), L"test", WS_OVERLAPPED, 0, 0, 100, 100, nullptr,
                                              nullptr, GetModuleHandleW(nullptr), nullptr);
                SetWindowLongPtrW(window, GWLP_USERDATA, static_cast<LONG_PTR>(behaviour));
            }
            MSG message;
            PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);  // the thread's queue, for WM_QUIT
            ready.set_value();
            if (behaviour == Behaviour::Hangs) WaitForSingleObject(release_, INFINITE);
            while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
        });
        created.wait();
    }
    ~TWindowThread() {
        SetEvent(release_);
        PostThreadMessageW(threadId_, WM_QUIT, 0, 0);
        thread_.join();  // the thread's windows go with it
        CloseHandle(release_);
    }

private:
    HANDLE release_;
    DWORD threadId_ = 0;
    std::thread thread_;
};

// The windows of the table's classes that exist now.
int CountWindows() {
    int count = 0;
    for (const std::wstring& name : TInstallerActionCloseApplications::WindowClasses())
        for (HWND w = FindWindowW(name.c_str(), nullptr); w; w = FindWindowExW(nullptr, w, name.c_str(), nullptr))
            ++count;
    return count;
}

class CloseApplicationsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(CountWindows(), 0) << "a window of the player's classes is open already"; }

    // Bounds of maxPasses passes whose pauses record how many windows are
    // left. A window of another process may take a while to answer when the
    // machine is busy: the default time-out, unless a test needs a short one.
    TBounds Recording(int maxPasses, unsigned requestTimeoutMs = 5000) {
        left_.clear();
        return {maxPasses, requestTimeoutMs, [this] { left_.push_back(CountWindows()); }};
    }
    std::vector<int> left_;
    testing_support::TScopedOverride<TBounds> bounds_{TInstallerActionCloseApplications::Bounds};
};

TEST_F(CloseApplicationsTest, PassesUntilNoWindowIsLeftOrTheBound) {
    struct Case {
        const char* what;
        std::vector<std::wstring> classes;
        Behaviour behaviour;
        int maxPasses;
        unsigned requestTimeoutMs;
        std::vector<int> leftAfterEachPass;
        std::vector<std::wstring> remaining;
    };
    const std::vector<Case> cases = {
        {"nothing running: one pass", {}, Behaviour::Closes, 15, 5000, {0}, {}},
        {"player and converter: both in the first pass",
         {L"TYAVOMainForm", L"TYAVOConverterMainForm"}, Behaviour::Closes, 15, 5000, {0, 0}, {}},
        {"two windows of one class: a pass each", {L"TYAVOMainForm", L"TYAVOMainForm"}, Behaviour::Closes, 15, 5000,
         {1, 0, 0}, {}},
        {"a window that hides instead of closing: the bound", {L"TYAVO3MainWindow"}, Behaviour::Hides, 3, 5000,
         {1, 1, 1}, {L"TYAVO3MainWindow"}},
        {"a window that never answers: the time-out and the bound", {L"TYAVOLibMainForm", L"TYAVOMainForm"},
         Behaviour::Hangs, 2, 300, {2, 2}, {L"TYAVOLibMainForm", L"TYAVOMainForm"}},
    };
    for (const Case& c : cases) {
        TWindowThread windows(c.classes, c.behaviour);
        const std::vector<std::wstring> remaining = TInstallerActionCloseApplications::CloseWindows(Recording(c.maxPasses, c.requestTimeoutMs));
        EXPECT_EQ(left_, c.leftAfterEachPass) << c.what;
        EXPECT_EQ(remaining, c.remaining) << c.what;
    }
}

// A run whose windows do not close fails with an error that names them (the
// stand-in player shows the two switches that the end-to-end tests use).
TEST_F(CloseApplicationsTest, WindowsLeftFailTheRunNamingThem) {
    const std::string script = "<?xml version=\"1.0\"?><setup><product><Settings>"
                               "<S name=\"ProductName\" value=\"YAVO\"/></Settings></product></setup>";
    testing_support::TInstallerBuilder builder(ClassOf<TInstallerProductInfo, TTestProductInfo>(L"TTestProductInfo"));
    builder.Packages(testing_support::SetupFiles(script, testing_support::EnglishTexts(L"[Common]\r\nA8=Closing\r\n")));
    {
        builder.Start(L"/AUTO=C:\\Apps\\YAVO /SILENT");
        bounds_.Set(Recording(2));
        // The stand-in player with its converter; its main window refuses to close.
        testing_support::TestProcess player(kwz::ExpandFileName(testing_support::WinePath(YAVO_PLAYER_EXE)),
                                            L"/CONVERTER /NOCLOSE");
        for (int i = 0; i < 300 && CountWindows() < 2; ++i) Sleep(50);
        ASSERT_EQ(CountWindows(), 2);
        try {
            TInstallerActionCloseApplications().Execute();
            ADD_FAILURE() << "no error";
        } catch (const EInstallerInstallError& e) {
            EXPECT_EQ(kwz::WideToUtf8(e.Message()),
                      "Setup cannot continue: programs that use the product's files are still running and did not "
                      "close (windows: TYAVOMainForm). Close them and run Setup again.");
        }
        EXPECT_EQ(left_, (std::vector<int>{1, 1}));  // the converter closed in the first pass
    }
}

}  // namespace
