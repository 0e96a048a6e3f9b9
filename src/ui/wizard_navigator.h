// The wizard's rules that need no drawing: which page is on show, what the
// navigation buttons say and allow, when the window may close, and how it
// follows the run's notifications. The window carries them out through
// IWizardView.
#pragma once

#include <cstdint>
#include <string>

#include "core/installer_types.h"
#include "ui/page_list.h"

// What the buttons and the window show for the current page.
struct TWizardNavigation {
    bool BackVisible = false;      // hidden rather than disabled
    bool NextEnabled = false;
    std::wstring NextCaptionKey;   // key of section "Common"
    bool CloseEnabled = true;      // the system menu's Close command
    bool operator==(const TWizardNavigation&) const = default;
};

// The window's side.
class IWizardView {
public:
    // Parent and bounds for a page about to be shown (full-screen or not).
    virtual void PlacePage(TInstallerCustomPage& page) = 0;
    virtual void ShowPage(TInstallerCustomPage& page, bool visible) = 0;
    virtual void ApplyNavigation(const TWizardNavigation& navigation) = 0;
    // Focus to Next when no control of the window has it.
    virtual void FocusNextIfNone() = 0;
    virtual void Repaint() = 0;
    virtual void CloseWindow() = 0;
    // The "QM" question; true for OK.
    virtual bool ConfirmClose() = 0;

protected:
    ~IWizardView() = default;
};

// The run's side: what the rules read from the installer.
class IWizardRun {
public:
    virtual TInstallerState State() const = 0;
    virtual bool HasErrors() const = 0;
    virtual bool IsAuto() const = 0;
    // Stops a running worker and waits for it.
    virtual void FreeThread() = 0;
    // The worker waits for the main thread (a question on its behalf is
    // open): stopping it now would wait for an answer that cannot come.
    virtual bool WorkerIsWaiting() const = 0;

protected:
    ~IWizardRun() = default;
};

class TWizardNavigator {
public:
    TWizardNavigator(TInstallerPageList& pages, IWizardView& view, IWizardRun& run)
        : pages_(pages), view_(view), run_(run) {}

    TInstallerCustomPage* CurrentPage() const { return current_; }
    void SetActivePage(TInstallerCustomPage* page);
    TWizardNavigation Navigation() const;
    void UpdateNavigation();

    void NextClick();
    void BackClick();
    // Whether the window may close now; asks when the run has not finished
    // and stops the worker when the answer allows closing. The answer is
    // judged when it is given: a run that finished while the question was
    // open is not stopped.
    bool CloseQuery();
    // Whether the person left through the close question (the programs of
    // the finish page, never chosen then, are not started).
    bool LeftThroughQuestion() const { return leftThroughQuestion_; }
    // Whether the window was left before the run had completed: it never
    // started, or it ended because it was stopped.
    bool LeftUnfinished() const;
    // The run's notifications: finished, navigation, repaint.
    void Notify(int32_t code, intptr_t data);

private:
    TInstallerPageList& pages_;
    IWizardView& view_;
    IWizardRun& run_;
    TInstallerCustomPage* current_ = nullptr;
    bool asking_ = false;               // the close question is open
    bool leftThroughQuestion_ = false;
    bool runStopped_ = false;           // the run reported that it was stopped
};
