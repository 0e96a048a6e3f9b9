// The destination page: the folder to install into (typed, or chosen in the
// folder browser), whether to update the copy found there and back it up
// first, normal or portable mode, and warnings about what is already
// installed. A folder that cannot be the destination is refused here, with
// the reason under the choices and Next disabled, before the run starts.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "lib/ui/edit.h"
#include "lib/ui/folder_browser.h"
#include "lib/ui/validation_label.h"
#include "ui/installer_page.h"

class TInstallerPageSetup : public TInstallerPage {
public:
    TInstallerPageSetup() = default;
    // Answers still to come from checks under way are dropped with the page.
    ~TInstallerPageSetup() override;
    bool CanGoNext() override;
    void Prepare() override;
    // The destination edit takes the focus: the page starts there.
    void Shown() override;

    // The folder browser; tests answer in its place.
    static std::function<std::optional<std::wstring>(const kwz::TKWZFolderBrowserParams&)> BrowseForFolder;
    // Checks a full path: the reason it cannot be the destination (or be
    // made), or empty. Typed folders are checked, and read for the product,
    // on a thread of their own, since reaching a folder (a network share
    // above all) can take seconds; tests put their own check here.
    static std::function<std::wstring(const std::wstring& path)> CheckFolder;

    kwz::TKWZEdit* PathEdit = nullptr;
    kwz::TKWZCheckBox* CB4 = nullptr;  // back up before updating
    kwz::TKWZCheckBox* CB1 = nullptr;  // update the installed copy
    kwz::TKWZRadioBox* CB2 = nullptr;  // normal mode
    kwz::TKWZRadioBox* CB3 = nullptr;  // portable mode
    // Whether the check of a typed folder is under way (Next waits for it).
    bool Checking() const { return checking_; }
    // The texts of the warnings on show, top to bottom.
    std::vector<std::wstring> Warnings() const;

    // Runs the browse button's action (the button, Space on it, tests).
    void Browse();

protected:
    void CreateControls() override;
    void Localize() override;
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void UpdatePage();
    void EditChanged();
    void SetDestination(const std::wstring& path);
    // Shows a folder that cannot be the destination and why.
    void Refuse(const std::wstring& path, const std::wstring& reason);
    void OptionsChanged();
    void ModeChanged();
    bool AnotherCopyInstalled() const;
    void AddWarning(const std::wstring& text);
    // Checks and reads a typed folder off the main thread; the answer comes
    // back as a message, and only the answer for the text typed last is
    // taken.
    void StartCheck(const std::wstring& text);
    void TakeAnswers();
    struct TFolderCheck;
    void CheckDone(const TFolderCheck& answer);

    // Where the checks' threads leave their answers; shared with them.
    struct TCheckMailbox;
    std::shared_ptr<TCheckMailbox> mailbox_;
    bool updatingFromEdit_ = false;
    uint64_t checkId_ = 0;   // the check whose answer is awaited
    bool checking_ = false;  // Next waits for that answer
    std::wstring problem_;  // why the edit's folder is refused
    std::vector<std::unique_ptr<kwz::TKWZValidationLabel>> warnings_;
};
