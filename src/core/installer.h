// The one installer object: the user's choices, the run mode and flags, the
// destination, the error list and the objects of a run.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/installer_errors.h"
#include "core/installer_notify.h"
#include "core/installer_types.h"
#include "core/product_info.h"
#include "lib/ini_file.h"
#include "lib/local_text.h"
#include "lib/win/handles.h"

class TInstallerResources;
class TInstallerThread;
class TInstallerExtractHelper;

class TInstaller {
public:
    explicit TInstaller(const std::wstring& args);
    ~TInstaller();
    TInstaller(const TInstaller&) = delete;
    TInstaller& operator=(const TInstaller&) = delete;

    // Creates the resources; tests and tools may replace it. The default opens
    // the packages of the running executable.
    static std::function<std::unique_ptr<TInstallerResources>()> ResourcesFactory;
    // Called once the packages are open, before the command line is read
    // (which may end the construction with an error): the entry point learns
    // there what it needs of the product when the construction fails.
    static std::function<void(TInstaller&)> ResourcesReady;

    void SetDestPath(const std::wstring& path);
    bool IsDestInProgramFiles() const;

    // A destination checked and read ahead, off the main thread.
    struct TPreparedDestination {
        std::wstring Path;     // canonical, as SetDestPath would make it
        std::wstring Problem;  // why it cannot be the destination; Path is empty then
        std::shared_ptr<const TInstallerDestinationProbe> Probe;  // what the product read there
    };
    // Prepares a destination: what SetDestPath would check and read, callable
    // on any thread; it holds copies of all it needs and nothing of this
    // installer, which may be gone before it runs.
    using TDestinationPreparer = std::function<TPreparedDestination(const std::wstring& path)>;
    TDestinationPreparer DestinationPreparer();
    // SetDestPath with a prepared destination (Problem empty): the product
    // takes what was read ahead, and the disk is not touched.
    void SetPreparedDestPath(const TPreparedDestination& prepared);

    bool HasFlag(unsigned ordinal) const;
    void SetFlag(unsigned ordinal, bool on);
    void SetFlags(TInstallerFlags newFlags);
    // UPDATE only where the destination can be updated; PORTABLE from the
    // installation updated, else as chosen, never under program files.
    void ValidateFlags();

    // Errors is written by the worker (while it runs) and by the main thread
    // (when it hears of the run's end): both go through the lock here.
    void AddError(const std::wstring& text);
    bool HasErrors() const;
    // The error lines, each followed by CR LF.
    std::wstring ErrorText() const;

    void RunPostInstallActions();

    // Starts the run on the worker thread; with wait, returns when it has
    // ended (dispatching the worker's notifications meanwhile).
    void Start(bool wait);
    // Stops a running worker, waits for it and frees it.
    void FreeThread();
    TInstallerThread* Thread() { return thread_.get(); }

    // A listener must be removed before it is freed (TInstallerListening
    // does both). One removed while a notification is delivered is not
    // called for it any more.
    void AddListener(IInstallerNotify* listener);
    void RemoveListener(IInstallerNotify* listener);
    // Deliver a notification on the main thread; the caller waits until every
    // listener has returned. Callable from any thread.
    void SendCode(int32_t code, intptr_t value);
    void SendText(int32_t code, const std::wstring& text);
    // Runs work on the main thread and waits for it (questions to the user
    // asked on behalf of the worker). Exceptions are passed back to the caller.
    void RunOnMainThread(const std::function<void()>& work);
    // True while such work runs, e.g. while a question waits for its answer.
    bool IsRunningWorkerCall() const { return workerCalls_ > 0; }
    HWND WindowHandle() const { return window_.Get(); }
    // The window that owns the questions asked during the run (the wizard;
    // null without one): while a question is open the owner takes no input,
    // so it cannot be closed with the worker waiting for the answer.
    HWND DialogOwner() const { return dialogOwner_; }
    void SetDialogOwner(HWND owner) { dialogOwner_ = owner; }

    const std::wstring& DestPath() const { return destPath_; }
    TInstallerMode Mode() const { return mode_; }
    TInstallerFlags Flags() const { return flags_; }
    TInstallerState State() const { return state_; }
    TInstallerProductInfo& ProductInfo() { return *productInfo_; }
    TInstallerResources& Resources() { return *resources_; }
    TInstallerExtractHelper& ExtractHelper() { return *extractHelper_; }

    kwz::TKWZIniFile Options;
    std::vector<std::wstring> Errors;

private:
    int workerCalls_ = 0;  // work of the worker running on the main thread
    struct TListenerEntry {
        IInstallerNotify* Listener;
        uint64_t Id;  // tells apart two registrations of one listener
    };

    void ParseCommandLine(const std::wstring& args);
    // The product's default folder as destination. Where it is an installed
    // copy's folder that cannot be used, the wizard starts at the standard
    // folder instead (the person chooses on the destination page); without
    // the wizard the run ends with EInstallerDestinationError.
    void SetDefaultDestPath(bool wizard);
    // UPDATE and PORTABLE for a destination just taken.
    void DestinationChanged();
    void CreateNotifyWindow();
    void HandleNotification(int32_t code, intptr_t data);
    bool IsRegistered(uint64_t id) const;
    // A listener that raised: a fault of the user interface, not of the run.
    void ReportListenerFault(const std::wstring& message) const;
    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

    std::wstring destPath_;
    TInstallerMode mode_ = TInstallerMode::Install;
    TInstallerFlags flags_ = 0;
    // The mode asked for (PORTABLE on the command line or the page's radio),
    // which holds whenever no update decides it.
    bool portableChoice_ = false;
    TInstallerState state_ = TInstallerState::Idle;
    std::unique_ptr<TInstallerProductInfo> productInfo_;
    std::unique_ptr<TInstallerResources> resources_;
    // The refusals of every layer read the resources' language texts while
    // this installer lives.
    std::unique_ptr<kwz::TTextLookupScope> textLookup_;
    std::unique_ptr<TInstallerExtractHelper> extractHelper_;
    mutable std::mutex errorsLock_;
    std::recursive_mutex ListenerLock;
    std::vector<TListenerEntry> listeners_;
    uint64_t nextListenerId_ = 1;
    kwz::TWindowHandle window_;
    HWND dialogOwner_ = nullptr;
    std::unique_ptr<TInstallerThread> thread_;
};

// The installer of this process; set by the constructor, cleared by the
// destructor of the installer it points at (and only of that one).
extern TInstaller* CurrentInstaller;

// Refuses (EInstallerGeneralError) a command line that holds text no switch
// takes, as an installation's command line must not.
void RefuseStrayText(const std::wstring& args);

// Registers a listener for the lifetime of this object.
class TInstallerListening {
public:
    TInstallerListening(TInstaller& installer, IInstallerNotify& listener) : installer_(installer), listener_(listener) {
        installer_.AddListener(&listener_);
    }
    ~TInstallerListening() { installer_.RemoveListener(&listener_); }
    TInstallerListening(const TInstallerListening&) = delete;
    TInstallerListening& operator=(const TInstallerListening&) = delete;

private:
    TInstaller& installer_;
    IInstallerNotify& listener_;
};
