// The worker thread: actions in order, progress and status notifications,
// errors and stopping a run.
#include "core/installer_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <thread>

#include "core/installer.h"
#include "core/installer_resources.h"
#include "installer_builder.h"
#include "lib/strings.h"
#include "lib/win/thread.h"
#include "message_box_driver.h"
#include "watchdog.h"
#include "test_product.h"

namespace {

struct Script {
    std::vector<TInstallerActionClass> classes;
    std::vector<std::wstring> executed;
    HANDLE inSecondAction = nullptr;  // set while the stoppable action runs
    HANDLE cancelled = nullptr;       // set by its Cancel
};
Script* script = nullptr;

class ThreadProduct : public TTestProductInfo {
public:
    void PopulateActions(const TClassCallback<TInstallerAction>& callback) override {
        for (const auto& cls : script->classes) callback(cls);
    }
};

class TextResources : public TInstallerResources {
public:
    std::wstring GetText(const std::wstring& section, const std::wstring& key) override {
        return section + L"." + key;
    }
};

template <int N>
class Half : public TInstallerAction {
public:
    void Execute() override {
        script->executed.push_back(L"half" + std::to_wstring(N));
        SetProgress(50);
        SetProgress(50);  // unchanged: reports nothing
        SetStatusText(L"");
        SetStatusText(L"step " + std::to_wstring(N));
    }
};

class Plain : public TInstallerAction {
public:
    void Execute() override { script->executed.push_back(L"plain"); }
};

class Failing : public TInstallerAction {
public:
    void Execute() override {
        script->executed.push_back(L"failing");
        throw EInstallerInstallError(L"disk full");
    }
};

class Stoppable : public TInstallerAction {
public:
    void Execute() override {
        script->executed.push_back(L"stoppable");
        SetEvent(script->inSecondAction);
        WaitForSingleObject(script->cancelled, 10000);
    }
    void Cancel() override { SetEvent(script->cancelled); }
};

// Reports progress and status from its Cancel, on the main thread, while the
// run is being stopped.
class ReportingOnCancel : public TInstallerAction {
public:
    void Execute() override {
        script->executed.push_back(L"reporting");
        SetEvent(script->inSecondAction);
        WaitForSingleObject(script->cancelled, 10000);
    }
    void Cancel() override {
        SetProgress(60);
        SetStatusText(L"stopping");
        SetEvent(script->cancelled);
    }
};

struct Heard {
    std::string listener;
    int32_t code;
    intptr_t data;
    std::string text;
};

class Recorder : public IInstallerNotify {
public:
    Recorder(std::string name, std::vector<Heard>& log) : name_(std::move(name)), log_(log) {}
    void Notify(int32_t code, intptr_t data) override {
        std::string text = code == ncStatusText ? kwz::WideToUtf8(*reinterpret_cast<std::wstring*>(data)) : "";
        log_.push_back({name_, code, code == ncStatusText ? 0 : data, text});
    }

private:
    std::string name_;
    std::vector<Heard>& log_;
};

// A listener that raises when it hears of the run's end.
class Throwing : public IInstallerNotify {
public:
    explicit Throwing(bool unknown = false) : unknown_(unknown) {}
    void Notify(int32_t code, intptr_t) override {
        if (code != ncFinished) return;
        if (unknown_) throw 42;  // not an exception class at all
        throw EInstallerGeneralError(L"listener broke");
    }

private:
    bool unknown_;
};

// A listener that removes another one (or itself) when it hears anything.
class Remover : public IInstallerNotify {
public:
    Remover(TInstaller& installer, IInstallerNotify* victim) : installer_(installer), victim_(victim) {}
    void Notify(int32_t, intptr_t) override { installer_.RemoveListener(victim_); }

private:
    TInstaller& installer_;
    IInstallerNotify* victim_;
};

// Presses OK in every message box of this process until it is stopped, and
// keeps what the boxes said.
class BoxPresser {
public:
    BoxPresser() : thread_([this] { Run(); }) {}
    ~BoxPresser() { Stop(); }
    const std::vector<testing_support::MessageBoxInfo>& Stop() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        return boxes_;
    }

private:
    void Run() {
        while (!stop_) {
            auto box = testing_support::WaitForMessageBox(GetCurrentProcessId(), 50);
            if (!box) continue;
            boxes_.push_back(*box);
            testing_support::PressButton(*box, IDOK);
            for (int i = 0; i < 100 && IsWindowVisible(box->Window); ++i) Sleep(20);
        }
    }
    std::atomic<bool> stop_{false};
    std::vector<testing_support::MessageBoxInfo> boxes_;
    std::thread thread_;
};

class InstallerThreadTest : public ::testing::Test {
protected:
    void SetUp() override {
        script = &script_;
        script_.inSecondAction = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        script_.cancelled = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        builder_.Resources<TextResources>();
        installer_ = std::make_unique<TInstaller>(L"/AUTO=C:\\Apps\\Test");
        installer_->AddListener(&a_);
    }
    void TearDown() override {
        installer_.reset();
        CloseHandle(script_.inSecondAction);
        CloseHandle(script_.cancelled);
        script = nullptr;
    }
    std::vector<int32_t> Codes(const std::string& listener = "A") const {
        std::vector<int32_t> codes;
        for (const auto& h : log_)
            if (h.listener == listener) codes.push_back(h.code);
        return codes;
    }

    Script script_;
    std::vector<Heard> log_;
    Recorder a_{"A", log_};
    // The tests make the installers (and listen to them); the builder holds what they take.
    testing_support::TInstallerBuilder builder_{ClassOf<TInstallerProductInfo, ThreadProduct>(L"ThreadProduct")};
    std::unique_ptr<TInstaller> installer_;
};

template <class T>
TInstallerActionClass Cls() {
    return ClassOf<TInstallerAction, T>(L"test action");
}

TEST_F(InstallerThreadTest, NoActions) {
    installer_->Start(true);
    ASSERT_EQ(log_.size(), 1u);
    EXPECT_EQ(log_[0].code, ncFinished);
    EXPECT_EQ(log_[0].data, 0);
    EXPECT_TRUE(installer_->Errors.empty());
    EXPECT_EQ(installer_->State(), TInstallerState::Finished);
}

TEST_F(InstallerThreadTest, ProgressAndStatusReports) {
    script_.classes = {Cls<Half<1>>(), Cls<Plain>(), Cls<Plain>(), Cls<Plain>()};
    installer_->Start(true);
    // First action current (0 of 0), its progress 50 (overall 12), its two
    // status texts (an empty one arrives as empty), its end at 100 (overall 37).
    ASSERT_GE(log_.size(), 8u);
    std::vector<int32_t> expected = {ncProgress, ncRepaint, ncProgress, ncRepaint, ncStatusText, ncStatusText,
                                     ncProgress, ncRepaint};
    std::vector<int32_t> codes = Codes();
    EXPECT_EQ(std::vector<int32_t>(codes.begin(), codes.begin() + 8), expected);
    EXPECT_EQ(log_[2].data, (12 << 16) | 50);
    EXPECT_EQ(log_[4].text, "");
    EXPECT_EQ(log_[5].text, "step 1");
    EXPECT_EQ(log_[6].data, (25 << 16) | 100);
    EXPECT_EQ(log_.back().code, ncFinished);
    EXPECT_EQ(log_.back().data, 0);
    EXPECT_EQ(installer_->Thread()->Actions.OverallProgress(), 100);
    EXPECT_EQ(script_.executed.size(), 4u);
}

TEST_F(InstallerThreadTest, FailingActionEndsTheRun) {
    script_.classes = {Cls<Plain>(), Cls<Failing>(), Cls<Plain>()};
    installer_->Start(true);
    EXPECT_EQ(script_.executed, (std::vector<std::wstring>{L"plain", L"failing"}));
    ASSERT_EQ(installer_->Errors.size(), 1u);
    EXPECT_EQ(kwz::WideToUtf8(installer_->Errors[0]), "disk full");
    EXPECT_EQ(log_.back().code, ncFinished);
    EXPECT_EQ(log_.back().data, 0);
}

TEST_F(InstallerThreadTest, StopDuringTheSecondAction) {
    script_.classes = {Cls<Plain>(), Cls<Stoppable>(), Cls<Plain>()};
    installer_->Start(false);
    installer_->Start(true);  // a second start is ignored, even with wait
    kwz::WaitPumpingSentMessages(script_.inSecondAction);
    installer_->FreeThread();
    EXPECT_EQ(script_.executed, (std::vector<std::wstring>{L"plain", L"stoppable"}));
    ASSERT_FALSE(installer_->Errors.empty());
    EXPECT_EQ(kwz::WideToUtf8(installer_->Errors.back()), "Common.E4");
    EXPECT_EQ(log_.back().code, ncFinished);
    EXPECT_EQ(log_.back().data, 1);
    EXPECT_EQ(installer_->State(), TInstallerState::Finished);
}

// Keeps the installer's error lines as they stand when the end is heard.
class ErrorsAtTheEnd : public IInstallerNotify {
public:
    explicit ErrorsAtTheEnd(TInstaller& installer) : installer_(installer) {}
    void Notify(int32_t code, intptr_t) override {
        if (code == ncFinished) heard = installer_.ErrorText();
    }
    std::wstring heard;

private:
    TInstaller& installer_;
};

// A stop that comes before the worker has begun still ends the run as
// stopped: the listeners hear the end, and "E4" is already in Errors then.
TEST_F(InstallerThreadTest, StopRightAfterStartIsARunThatWasStopped) {
    for (int i = 0; i < 20; ++i) {
        SCOPED_TRACE("attempt " + std::to_string(i));
        installer_.reset();
        log_.clear();
        script_.classes = {Cls<Plain>()};
        installer_ = std::make_unique<TInstaller>(L"/AUTO=C:\\Apps\\Test");
        ErrorsAtTheEnd end(*installer_);
        installer_->AddListener(&a_);
        installer_->AddListener(&end);
        installer_->Start(false);
        installer_->FreeThread();
        installer_->RemoveListener(&end);
        EXPECT_EQ(installer_->State(), TInstallerState::Finished);
        EXPECT_EQ(kwz::WideToUtf8(end.heard), "Common.E4\r\n");
        ASSERT_FALSE(log_.empty());
        EXPECT_EQ(log_.back().code, ncFinished);
        EXPECT_EQ(log_.back().data, 1);
    }
}

TEST_F(InstallerThreadTest, NewestListenerHearsFirst) {
    Recorder b("B", log_);
    installer_->AddListener(&b);
    installer_->Start(true);
    ASSERT_EQ(log_.size(), 2u);
    EXPECT_EQ(log_[0].listener, "B");
    EXPECT_EQ(log_[1].listener, "A");
    installer_->RemoveListener(&b);
}

TEST_F(InstallerThreadTest, CancelThatReportsDoesNotDeadlock) {
    script_.classes = {Cls<Plain>(), Cls<ReportingOnCancel>(), Cls<Plain>()};
    testing_support::Watchdog watchdog(30000);
    installer_->Start(false);
    kwz::WaitPumpingSentMessages(script_.inSecondAction);
    installer_->FreeThread();
    EXPECT_EQ(script_.executed, (std::vector<std::wstring>{L"plain", L"reporting"}));
    // The reports made by Cancel reached the listeners before the end.
    bool heardStatus = false;
    for (const auto& h : log_) heardStatus = heardStatus || (h.code == ncStatusText && h.text == "stopping");
    EXPECT_TRUE(heardStatus);
    EXPECT_EQ(log_.back().code, ncFinished);
    EXPECT_EQ(log_.back().data, 1);
}

// A listener's exception is a fault of the user interface: it is shown in the
// "Setup" box (in a silent run nowhere on screen), the older listeners still
// hear the notification, and the run does not fail.
TEST_F(InstallerThreadTest, ThrowingListenerStopsNoOneAndFailsNothing) {
    const struct {
        const wchar_t* args;
        bool unknown;
        const char* shown;  // the box's text, or none
    } cases[] = {{L"/AUTO=C:\\Apps\\Test", false, "listener broke"},
                 {L"/AUTO=C:\\Apps\\Test", true, "A window of the setup program failed with an unknown error."},
                 {L"/AUTO=C:\\Apps\\Test /SILENT", false, nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(kwz::WideToUtf8(c.args));
        installer_.reset();
        log_.clear();
        script_.classes = {Cls<Plain>()};
        installer_ = std::make_unique<TInstaller>(c.args);
        Throwing broken(c.unknown);
        installer_->AddListener(&a_);
        installer_->AddListener(&broken);
        BoxPresser presser;
        installer_->Start(true);
        const auto& boxes = presser.Stop();
        // A heard every notification, the end included.
        EXPECT_EQ(Codes(), (std::vector<int32_t>{ncProgress, ncRepaint, ncProgress, ncRepaint, ncFinished}));
        EXPECT_TRUE(installer_->Errors.empty());
        EXPECT_EQ(installer_->State(), TInstallerState::Finished);
        if (c.shown) {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(kwz::WideToUtf8(boxes[0].Caption), "Setup");
            EXPECT_EQ(kwz::WideToUtf8(boxes[0].Text), c.shown);
        } else {
            EXPECT_TRUE(boxes.empty());
        }
        installer_->RemoveListener(&broken);
    }
}

TEST_F(InstallerThreadTest, RemovedListenerIsNotCalledAgain) {
    // B, the newest, removes A while the end is being delivered: A is not
    // called for it. Then C removes the first of two registrations of D: D
    // hears the end once, through the registration that is left.
    Remover b(*installer_, &a_);
    installer_->AddListener(&b);
    installer_->Start(true);
    EXPECT_TRUE(log_.empty());
    installer_->RemoveListener(&b);

    installer_.reset();
    installer_ = std::make_unique<TInstaller>(L"/AUTO=C:\\Apps\\Test");
    Recorder d("D", log_);
    installer_->AddListener(&d);
    installer_->AddListener(&d);
    Remover c(*installer_, &d);
    installer_->AddListener(&c);
    installer_->Start(true);
    EXPECT_EQ(Codes("D"), (std::vector<int32_t>{ncFinished}));
    installer_->RemoveListener(&c);
    installer_->RemoveListener(&d);
}

TEST_F(InstallerThreadTest, ListeningLastsAsLongAsItsScope) {
    {
        Recorder b("B", log_);
        TInstallerListening listening(*installer_, b);
    }
    installer_->Start(true);
    EXPECT_EQ(Codes("B"), std::vector<int32_t>{});
    EXPECT_EQ(Codes("A"), std::vector<int32_t>{ncFinished});
}

class DataPackageResources : public TextResources {
public:
    bool ProductPackageContains(const std::wstring& name) override { return kwz::SameText(name, L"uninstall.ini"); }
};

TEST_F(InstallerThreadTest, StartNeedsADestination) {
    installer_.reset();
    builder_.Resources<DataPackageResources>();
    installer_ = std::make_unique<TInstaller>(L"");  // an uninstaller before "PATH" is applied
    try {
        installer_->Start(true);
        ADD_FAILURE() << "started without a destination";
    } catch (const EInstallerInstallError& e) {
        EXPECT_EQ(kwz::WideToUtf8(e.Message()), "DestPath is empty");
    }
    EXPECT_EQ(installer_->State(), TInstallerState::Idle);
}

TEST(InstallerActionList, OverallProgress) {
    TInstallerActionList list;
    EXPECT_EQ(list.OverallProgress(), 0);
    for (int p : {50, 0, 0, 0}) {
        auto action = std::make_unique<Plain>();
        action->SetProgress(p);
        list.Add(std::move(action));
    }
    EXPECT_EQ(list.OverallProgress(), 12);
}

}  // namespace
