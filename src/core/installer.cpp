#include "core/installer.h"

#include "core/destination.h"
#include "core/extract_action.h"
#include "core/installer_resources.h"
#include "core/installer_thread.h"
#include "core/spawn_service.h"
#include "core/language_keys.h"
#include "lib/command_line.h"
#include "lib/strings.h"
#include "lib/win/file_utils.h"
#include "lib/win/message_box.h"
#include "lib/win/os_error.h"
#include "lib/win/run_log.h"

TInstaller* CurrentInstaller = nullptr;

std::function<void(TInstaller&)> TInstaller::ResourcesReady;

std::function<std::unique_ptr<TInstallerResources>()> TInstaller::ResourcesFactory = [] {
    return TInstallerResources::FromExecutable();
};

namespace {

// Clears the global when construction fails part-way.
struct CurrentInstallerGuard {
    const TInstaller* Self;
    bool Armed = true;
    ~CurrentInstallerGuard() {
        if (Armed && CurrentInstaller == Self) CurrentInstaller = nullptr;
    }
};

}  // namespace

// Text that no switch takes is most often the rest of a folder that holds a
// space, written without quotes: /AUTO=C:\Program Files\YAVO would install
// into C:\Program. Such a run is refused rather than guessed at.
void RefuseStrayText(const std::wstring& args) {
    const std::wstring stray =
        kwz::FindStrayText(args, {L"SILENT", L"UPDATE", L"PORTABLE", L"NOBACKUP", L"RUN"});
    if (stray.empty()) return;
    throw EInstallerGeneralError(kwz::LocalText(refusals::kStrayText, {stray}));
}

TInstaller::TInstaller(const std::wstring& args) {
    CurrentInstaller = this;
    CurrentInstallerGuard guard{this};
    if (!ProductInfoClass) throw EInstallerGeneralError(L"ProductInfoClass is nil");
    productInfo_ = ProductInfoClass.Create();
    resources_ = ResourcesFactory();
    textLookup_ = std::make_unique<kwz::TTextLookupScope>(
        [resources = resources_.get()](const std::wstring& section, const std::wstring& key) {
            return resources->LanguageText(section, key);
        });
    if (ResourcesReady) ResourcesReady(*this);
    extractHelper_ = std::make_unique<TInstallerExtractHelper>();
    CreateNotifyWindow();
    ParseCommandLine(args);
    guard.Armed = false;
}

TInstaller::~TInstaller() {
    FreeThread();
    textLookup_.reset();
    productInfo_.reset();
    extractHelper_.reset();
    resources_.reset();
    window_.Reset();
    // Another installer may have been made the current one meanwhile.
    if (CurrentInstaller == this) CurrentInstaller = nullptr;
}

void TInstaller::ParseCommandLine(const std::wstring& args) {
    using kwz::HasSwitch;
    if (resources_->ProductPackageContains(L"Uninstall.ini")) {
        mode_ = TInstallerMode::Uninstall;
        flags_ = 0;
        if (HasSwitch(args, L"AUTO")) {
            flags_ |= FlagBit(ifAuto);
            if (HasSwitch(args, L"SILENT")) flags_ |= FlagBit(ifSilent);
        }
        return;
    }

    RefuseStrayText(args);
    std::wstring value;
    if (!kwz::GetSwitchValue(args, L"AUTO", value)) {
        mode_ = TInstallerMode::Install;
        flags_ = FlagBit(ifUpdate);
        SetDefaultDestPath(true);
        return;
    }

    mode_ = TInstallerMode::Install;
    flags_ = FlagBit(ifAuto);
    if (value.empty())
        SetDefaultDestPath(false);
    else
        SetDestPath(value);

    if (HasSwitch(args, L"NOBACKUP")) flags_ |= FlagBit(ifNoBackup);
    if (HasSwitch(args, L"RUN")) flags_ |= FlagBit(ifRun);

    if (HasSwitch(args, L"UPDATE")) {
        // An automatic update is always shown in the window, and PORTABLE
        // follows the existing installation.
        if (!productInfo_->CanUpdate())
            throw EInstallerUpdateError(
                kwz::LocalText(refusals::kUpdateRefused, {productInfo_->GetInstalledVersionText()}));
        return;
    }
    if (HasSwitch(args, L"PORTABLE")) {
        flags_ |= FlagBit(ifPortable);
        portableChoice_ = true;
    }
    if (HasSwitch(args, L"SILENT")) flags_ |= FlagBit(ifSilent);
    // A portable installation never goes under a program files folder.
    ValidateFlags();
}

void TInstaller::SetDefaultDestPath(bool wizard) {
    const std::wstring path = productInfo_->GetDefaultPath();
    try {
        SetDestPath(path);
        return;
    } catch (const EInstallerDestinationError& e) {
        // Only the folder of an installed copy (a registration, a running
        // player) can be unusable here; the standard folder is not.
        const std::wstring standard = productInfo_->GetStandardPath();
        if (kwz::SameText(path, standard)) throw;
        if (!wizard)
            throw EInstallerDestinationError(
                kwz::LocalText(refusals::kInstalledFolder, {productInfo_->GetName(), e.Message()}));
        // The person chooses on the destination page, which starts at the
        // standard folder.
        kwz::LogLine(L"The installed copy's folder cannot be used: " + e.Message());
        SetDestPath(standard);
    }
}

void TInstaller::SetDestPath(const std::wstring& path) {
    if (path == destPath_) return;
    // One full, canonical folder from here on; an unusable one is refused
    // before anything is read from it or written to it.
    destPath_ = CheckedDestination(path, mode_ == TInstallerMode::Uninstall);
    productInfo_->Reload();
    DestinationChanged();
}

TInstaller::TDestinationPreparer TInstaller::DestinationPreparer() {
    const bool uninstalling = mode_ == TInstallerMode::Uninstall;
    return [uninstalling, read = productInfo_->DestinationReader()](const std::wstring& path) {
        TPreparedDestination prepared;
        try {
            prepared.Path = CheckedDestination(path, uninstalling);
        } catch (const EInstallerDestinationError& e) {
            prepared.Problem = e.Message();
            return prepared;
        }
        if (read) prepared.Probe = read(prepared.Path);
        return prepared;
    };
}

void TInstaller::SetPreparedDestPath(const TPreparedDestination& prepared) {
    if (prepared.Path.empty()) throw EInstallerDestinationError(prepared.Problem);
    destPath_ = prepared.Path;
    if (prepared.Probe)
        productInfo_->ReloadFrom(*prepared.Probe);
    else
        productInfo_->Reload();
    DestinationChanged();
}

void TInstaller::DestinationChanged() {
    if (productInfo_->CanUpdate())
        flags_ |= FlagBit(ifUpdate);
    else
        flags_ &= static_cast<TInstallerFlags>(~FlagBit(ifUpdate));
    ValidateFlags();
}

bool TInstaller::IsDestInProgramFiles() const {
    const std::wstring& pf = resources_->ProgramFilesFolder();
    const std::wstring& pf86 = resources_->ProgramFilesX86Folder();
    return (!pf.empty() && kwz::StartsText(pf, destPath_)) || (!pf86.empty() && kwz::StartsText(pf86, destPath_));
}

bool TInstaller::HasFlag(unsigned ordinal) const { return ordinal <= 7 && (flags_ & FlagBit(ordinal)) != 0; }

void TInstaller::SetFlag(unsigned ordinal, bool on) {
    TInstallerFlags next = flags_;
    if (ordinal <= 7) {
        if (on)
            next |= FlagBit(ordinal);
        else
            next &= static_cast<TInstallerFlags>(~FlagBit(ordinal));
    }
    SetFlags(next);
}

void TInstaller::SetFlags(TInstallerFlags newFlags) {
    if (newFlags == flags_) return;
    constexpr TInstallerFlags fixed = FlagBit(ifAuto) | FlagBit(ifSilent);
    if ((newFlags & fixed) != (flags_ & fixed)) throw EInstallerMysteryError(L"Invalid Arguments");
    // A change of PORTABLE is the person's own choice of mode.
    if ((newFlags ^ flags_) & FlagBit(ifPortable)) portableChoice_ = (newFlags & FlagBit(ifPortable)) != 0;
    flags_ = newFlags;
    ValidateFlags();
}

// An update keeps the mode of the installation it updates; otherwise the
// mode is the one chosen (on the command line or on the page). Neither
// a folder passed while typing nor an update unticked and ticked again
// leaves a mode that was not chosen. A new portable installation is never
// made under a program files folder, but a portable one found there stays
// portable when it is updated: its settings are in its own folder, and an
// update that made it per-user would start the player without them.
void TInstaller::ValidateFlags() {
    if (!productInfo_->CanUpdate()) flags_ &= static_cast<TInstallerFlags>(~FlagBit(ifUpdate));
    const bool update = HasFlag(ifUpdate);
    const bool portable = update ? productInfo_->IsPortable() : portableChoice_;
    if (portable && (update || !IsDestInProgramFiles()))
        flags_ |= FlagBit(ifPortable);
    else
        flags_ &= static_cast<TInstallerFlags>(~FlagBit(ifPortable));
}

void TInstaller::AddError(const std::wstring& text) {
    std::lock_guard<std::mutex> lock(errorsLock_);
    Errors.push_back(text);
    kwz::LogLine(L"Error: " + text);
}

bool TInstaller::HasErrors() const {
    std::lock_guard<std::mutex> lock(errorsLock_);
    return !Errors.empty();
}

std::wstring TInstaller::ErrorText() const {
    std::lock_guard<std::mutex> lock(errorsLock_);
    std::wstring text;
    for (const auto& line : Errors) text += line + L"\r\n";
    return text;
}

void TInstaller::RunPostInstallActions() {
    if (HasErrors() || mode_ != TInstallerMode::Install) return;
    constexpr TInstallerFlags autoUpdateRun = FlagBit(ifAuto) | FlagBit(ifUpdate) | FlagBit(ifRun);
    const bool byDefault = (flags_ & autoUpdateRun) == autoUpdateRun;
    for (const auto& name : resources_->ActionNames()) {
        if (!Options.ReadBool(L"Actions", name, byDefault)) continue;
        // Only the variables are replaced: the command may be a URL or carry
        // switches and quotes, which cleaning it as a path would destroy,
        // and its backslashes stay separators.
        TInstallerSpawnService::Spawn(resources_->ExpandCommand(name));
    }
}

void TInstaller::Start(bool wait) {
    if (state_ != TInstallerState::Idle) return;
    if (destPath_.empty()) throw EInstallerInstallError(L"DestPath is empty");
    ValidateFlags();
    state_ = TInstallerState::Running;
    thread_ = std::make_unique<TInstallerThread>();
    thread_->Start();
    if (wait) thread_->WaitFor();
}

void TInstaller::FreeThread() { thread_.reset(); }

void TInstaller::AddListener(IInstallerNotify* listener) {
    std::lock_guard<std::recursive_mutex> lock(ListenerLock);
    listeners_.push_back({listener, nextListenerId_++});
}

void TInstaller::RemoveListener(IInstallerNotify* listener) {
    std::lock_guard<std::recursive_mutex> lock(ListenerLock);
    for (auto it = listeners_.begin(); it != listeners_.end(); ++it) {
        if (it->Listener == listener) {
            listeners_.erase(it);
            return;
        }
    }
}

bool TInstaller::IsRegistered(uint64_t id) const {
    for (const auto& entry : listeners_)
        if (entry.Id == id) return true;
    return false;
}

// --- Notification channel: a message-only window of the main thread. ---

namespace {

constexpr wchar_t kWindowClass[] = L"TInstaller";
// Work handed to the main thread: lParam is a std::function<void()>*.
constexpr UINT kRunOnMainThread = WM_USER + 1;

}  // namespace

void TInstaller::CreateNotifyWindow() {
    static const ATOM atom = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = WindowProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = kWindowClass;
        return RegisterClassExW(&wc);
    }();
    if (!atom) kwz::RaiseLastOSError();
    window_ = kwz::TWindowHandle(CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                                 GetModuleHandleW(nullptr), this));
    if (!window_) kwz::RaiseLastOSError();
}

LRESULT CALLBACK TInstaller::WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
    auto* self = reinterpret_cast<TInstaller*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!self) return DefWindowProcW(hwnd, msg, wParam, lParam);
    // Nothing may unwind into the system. Listeners' faults are handled where
    // they are called; what arrives here failed in the installer's own part of
    // a notification, on the main thread, and is recorded as an error of the run.
    try {
        switch (msg) {
            case WM_USER:
                self->HandleNotification(static_cast<int32_t>(wParam), static_cast<intptr_t>(lParam));
                return 0;
            case WM_COPYDATA: {
                auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
                if (!data || reinterpret_cast<HWND>(wParam) != hwnd) return 0;
                std::wstring text(static_cast<const wchar_t*>(data->lpData), data->cbData / sizeof(wchar_t));
                self->HandleNotification(static_cast<int32_t>(data->dwData), reinterpret_cast<intptr_t>(&text));
                return 1;
            }
            case kRunOnMainThread: {
                ++self->workerCalls_;
                struct Done {
                    int& calls;
                    ~Done() { --calls; }
                } done{self->workerCalls_};
                (*reinterpret_cast<std::function<void()>*>(lParam))();
                return 0;
            }
        }
    } catch (...) {
        // Nothing may unwind into the system's message dispatch.
        self->AddError(kwz::DescribeCurrentException(L"Unknown error."));
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

void TInstaller::SendCode(int32_t code, intptr_t value) {
    SendMessageW(window_.Get(), WM_USER, static_cast<WPARAM>(code), static_cast<LPARAM>(value));
}

void TInstaller::SendText(int32_t code, const std::wstring& text) {
    COPYDATASTRUCT data{};
    data.dwData = static_cast<ULONG_PTR>(code);
    data.cbData = static_cast<DWORD>(text.size() * sizeof(wchar_t));
    data.lpData = const_cast<wchar_t*>(text.data());
    SendMessageW(window_.Get(), WM_COPYDATA, reinterpret_cast<WPARAM>(window_.Get()), reinterpret_cast<LPARAM>(&data));
}

void TInstaller::RunOnMainThread(const std::function<void()>& work) {
    std::exception_ptr failure;
    std::function<void()> call = [&] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
    };
    SendMessageW(window_.Get(), kRunOnMainThread, 0, reinterpret_cast<LPARAM>(&call));
    if (failure) std::rethrow_exception(failure);
}

void TInstaller::HandleNotification(int32_t code, intptr_t data) {
    std::lock_guard<std::recursive_mutex> lock(ListenerLock);
    if (code == ncFinished) {
        state_ = TInstallerState::Finished;
        if (data != 0) {
            // The listeners must hear of the end even when the text fails.
            try {
                AddError(resources_->Text(keys::kRunStopped));
            } catch (const kwz::Exception& e) {
                AddError(e.Message());
            }
        }
    }
    // Newest listener first. The list may change during a call: a listener
    // removed meanwhile is skipped, one added meanwhile hears the next
    // notification. Each call is guarded on its own, so that a failing
    // listener cannot keep the older ones (the main window) from hearing.
    const std::vector<TListenerEntry> snapshot = listeners_;
    for (auto it = snapshot.rbegin(); it != snapshot.rend(); ++it) {
        if (!IsRegistered(it->Id)) continue;
        try {
            it->Listener->Notify(code, data);
        } catch (...) {
            ReportListenerFault(
                kwz::DescribeCurrentException(L"A window of the setup program failed with an unknown error."));
        }
    }
}

void TInstaller::ReportListenerFault(const std::wstring& message) const {
    // The run itself is not affected, so the fault never becomes a line of
    // Errors. A silent run shows no window at all: the message goes to the
    // debugger's output only.
    if (HasFlag(ifSilent)) {
        OutputDebugStringW((L"Setup: " + message + L"\n").c_str());
        return;
    }
    kwz::ShowMessageBox(dialogOwner_, message, kwz::LocalText(messages::kSetupBox), MB_OK | MB_ICONERROR);
}
