#include "core/installer_thread.h"

#include "core/installer.h"
#include "core/installer_resources.h"
#include "lib/strings.h"
#include "lib/win/run_log.h"

#include <utility>

namespace {

// What the log says of the run as it starts: the choices of the wizard are
// made by then.
void LogRunStart() {
    const TInstaller& installer = *CurrentInstaller;
    std::wstring flags;
    const std::pair<TInstallerFlag, const wchar_t*> names[] = {{ifAuto, L" AUTO"},         {ifPortable, L" PORTABLE"},
                                                              {ifUpdate, L" UPDATE"},     {ifSilent, L" SILENT"},
                                                              {ifRun, L" RUN"},           {ifNoBackup, L" NOBACKUP"}};
    // An uninstallation takes only AUTO and SILENT from its switches; the
    // others follow from the folder and are not the person's.
    const bool uninstall = installer.Mode() == TInstallerMode::Uninstall;
    for (const auto& [flag, name] : names)
        if (installer.HasFlag(flag) && (!uninstall || flag == ifAuto || flag == ifSilent)) flags += name;
    kwz::LogLine(std::wstring(L"Mode: ") + (uninstall ? L"uninstall" : L"install") + L"; flags:" +
                 (flags.empty() ? L" none" : flags));
    kwz::LogLine(L"Destination: " + installer.DestPath());
}

}  // namespace

TInstallerThread::~TInstallerThread() { StopAndWait(); }

void TInstallerThread::Terminate() {
    bool wasTerminated = Terminated();
    kwz::TKWZThread::Terminate();
    if (wasTerminated) return;
    // Cancel runs on the main thread; the worker never reports while it holds
    // the lock, so a Cancel that reports (progress, status) cannot wait for
    // a worker that waits for this lock.
    std::lock_guard<std::recursive_mutex> lock(CurrentActionLock);
    if (currentAction_) currentAction_->Cancel();
}

void TInstallerThread::PopulateActions() {
    CurrentInstaller->ProductInfo().PopulateActions([this](const TInstallerActionClass& cls) {
        auto action = cls.Create();
        if (cls.ClassName) action->Name = cls.ClassName;
        action->OnProgress = [this](TInstallerAction&) { ReportProgress(); };
        Actions.Add(std::move(action));
    });
}

void TInstallerThread::Execute() {
    try {
        LogRunStart();
        PopulateActions();
        const size_t count = Actions.Count();
        bool verified = false;
        for (size_t i = 0; i < count && !Terminated(); ++i) {
            // Waited for outside any action: a stop meanwhile ends the run
            // before the action starts.
            if (!verified && Actions.Items(i).NeedsVerifiedPackage()) {
                WaitForProductPackage();
                verified = true;
                if (Terminated()) break;
            }
            kwz::LogLine(L"Action: " + Actions.Items(i).Name);
            SetCurrentAction(&Actions.Items(i));
            Actions.Items(i).Run();
        }
    } catch (...) {
        // A fault outside the program's own errors still ends the run as failed.
        CurrentInstaller->AddError(kwz::DescribeCurrentException(L"Unknown error."));
    }
    kwz::LogLine(Terminated() ? L"The run was stopped." : L"The run is over.");
    CurrentInstaller->SendCode(ncFinished, Terminated() ? 1 : 0);
}

// The product package decodes while the program starts and the first
// actions run; the log tells how long the run still had to wait for it.
void TInstallerThread::WaitForProductPackage() {
    kwz::LogLine(L"Checking the product package.");
    const ULONGLONG start = GetTickCount64();
    CurrentInstaller->Resources().WaitForProductPackage();
    kwz::LogLine(L"The product package is verified (waited " + std::to_wstring(GetTickCount64() - start) +
                 L" ms).");
}

void TInstallerThread::SetCurrentAction(TInstallerAction* action) {
    {
        std::lock_guard<std::recursive_mutex> lock(CurrentActionLock);
        currentAction_ = action;
    }
    // Reported after the lock is released: the report waits for the main
    // thread, which takes the lock when it stops the run.
    if (action) ReportProgress();
}

void TInstallerThread::ReportProgress() {
    TInstallerAction* current = CurrentAction();
    int32_t own = current ? current->Progress() : 0;
    intptr_t value = (static_cast<intptr_t>(Actions.OverallProgress()) << 16) | (own & 0xFFFF);
    CurrentInstaller->SendCode(ncProgress, value);
    CurrentInstaller->SendCode(ncRepaint, 0);
}
