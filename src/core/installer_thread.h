// The worker thread of a run.
#pragma once

#include <mutex>

#include "core/installer_action.h"
#include "lib/win/thread.h"

class TInstallerThread : public kwz::TKWZThread {
public:
    TInstallerThread() = default;
    // Stops the run (see Terminate) and waits for the thread's end.
    ~TInstallerThread() override;

    // Sets the terminated mark, then cancels the current action.
    void Terminate() override;

    TInstallerActionList Actions;
    TInstallerAction* CurrentAction() {
        std::lock_guard<std::recursive_mutex> lock(CurrentActionLock);
        return currentAction_;
    }

protected:
    void Execute() override;
    // Fills Actions from the product information.
    virtual void PopulateActions();
    void SetCurrentAction(TInstallerAction* action);
    void ReportProgress();

private:
    void WaitForProductPackage();

    // Recursive: a Cancel that reports progress reads CurrentAction again on
    // the thread that holds the lock.
    std::recursive_mutex CurrentActionLock;
    TInstallerAction* currentAction_ = nullptr;
};
