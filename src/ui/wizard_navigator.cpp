#include "ui/wizard_navigator.h"

#include "core/installer_notify.h"
#include "core/language_keys.h"

void TWizardNavigator::SetActivePage(TInstallerCustomPage* page) {
    if (page == current_) return;
    if (current_ != nullptr) {
        view_.ShowPage(*current_, false);
        current_ = nullptr;
    }
    if (page != nullptr) {
        current_ = page;
        view_.PlacePage(*page);
        page->Prepare();
        view_.ShowPage(*page, true);
    }
    UpdateNavigation();
    view_.FocusNextIfNone();
    view_.Repaint();
}

TWizardNavigation TWizardNavigator::Navigation() const {
    TWizardNavigation n;
    n.BackVisible = pages_.HasPrevious(current_);
    n.NextEnabled = pages_.HasNext(current_) || (current_ != nullptr && current_ == pages_.Last());
    // The uninstall page is also an install page: its test comes first.
    const TInstallerCustomPage* next = pages_.FindNext(current_);
    if (next == nullptr) n.NextCaptionKey = keys::kFinish.Key;
    else if (next->Role() == TInstallerPageRole::Uninstall) n.NextCaptionKey = keys::kUninstall.Key;
    else if (next->Role() == TInstallerPageRole::Install) n.NextCaptionKey = keys::kInstall.Key;
    else n.NextCaptionKey = keys::kNext.Key;
    // Once the run has finished the window is left through Finish.
    n.CloseEnabled = run_.State() != TInstallerState::Finished;
    return n;
}

void TWizardNavigator::UpdateNavigation() { view_.ApplyNavigation(Navigation()); }

void TWizardNavigator::NextClick() {
    if (pages_.HasNext(current_)) SetActivePage(pages_.FindNext(current_));
    else if (current_ != nullptr && current_ == pages_.Last()) view_.CloseWindow();
}

void TWizardNavigator::BackClick() {
    if (pages_.HasPrevious(current_)) SetActivePage(pages_.FindPrevious(current_));
}

bool TWizardNavigator::CloseQuery() {
    if (run_.State() == TInstallerState::Finished) return true;
    // A close that arrives while a question of the run is open (from the
    // taskbar, say) is refused; the question is answered first.
    if (run_.WorkerIsWaiting()) return false;
    // A second close while the question is open (it runs its own message
    // loop) waits for that answer.
    if (asking_) return false;
    bool confirmed = false;
    {
        struct TAsking {
            bool& Flag;
            explicit TAsking(bool& flag) : Flag(flag) { Flag = true; }
            ~TAsking() { Flag = false; }
        } asking(asking_);
        confirmed = view_.ConfirmClose();
    }
    if (!confirmed) return false;
    leftThroughQuestion_ = true;
    // The run may have ended while the question was open; one still going
    // stops now, reports its end (as stopped) and the window moves on as
    // after any run. Whether it completed is read from that report, not
    // from the state before the question.
    if (run_.State() == TInstallerState::Running) run_.FreeThread();
    return true;
}

bool TWizardNavigator::LeftUnfinished() const {
    return leftThroughQuestion_ && (run_.State() != TInstallerState::Finished || runStopped_);
}

void TWizardNavigator::Notify(int32_t code, intptr_t data) {
    switch (code) {
    case ncFinished:
        runStopped_ = data != 0;
        if (run_.IsAuto() && !run_.HasErrors()) view_.CloseWindow();
        else NextClick();
        break;
    case ncNavigation:
        UpdateNavigation();
        break;
    case ncRepaint:
        view_.Repaint();
        break;
    default:
        break;
    }
}
