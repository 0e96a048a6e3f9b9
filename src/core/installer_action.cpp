/*
 * Gives actions reach to the current installer's product information, resources and options
 * through the global CurrentInstaller, and implements the base action's run, progress and text
 * helpers. Run calls the subclass's Execute and then forces progress to 100. SetProgress calls the
 * OnProgress listener only when the value really changes. The action list reports overall progress
 * as the average of its actions' progress.
 */
#include "core/installer_action.h"

#include "core/installer.h"
#include "core/installer_resources.h"
#include "lib/win/run_log.h"

TInstallerProductInfo& TInstallerPersistent::ProductInfo() { return CurrentInstaller->ProductInfo(); }

TInstallerResources& TInstallerPersistent::Resources() { return CurrentInstaller->Resources(); }

kwz::TKWZIniFile& TInstallerPersistent::Options() { return CurrentInstaller->Options; }

void TInstallerAction::PopulateSummary(TInstallerSummaryBuilder&) {}

void TInstallerAction::Cancel() {}

void TInstallerAction::Run() {
    Execute();
    SetProgress(100);
}

void TInstallerAction::SetProgress(int32_t value) {
    // exchange returns the previous value, so an unchanged value calls no listener: Run's final
    // 100 after an action that already reported 100 notifies nobody.
    if (progress_.exchange(value) == value) return;
    if (OnProgress) OnProgress(*this);
}

void TInstallerAction::SetStatusText(const std::wstring& text) {
    kwz::LogLine(L"Status: " + text);
    CurrentInstaller->SendText(ncStatusText, text);
}

std::wstring TInstallerAction::GetText(const std::wstring& section, const std::wstring& key) {
    return Resources().GetText(section, key);
}

std::wstring TInstallerAction::GetCommonText(const std::wstring& key) { return GetText(L"Common", key); }

std::wstring TInstallerAction::Text(const TLanguageKey& key) { return GetText(key.Section, key.Key); }

int32_t TInstallerActionList::OverallProgress() const {
    if (items_.empty()) return 0;
    int64_t sum = 0;
    for (const auto& action : items_) sum += action->Progress();
    // Example: three actions at 100, 50 and 0 give 150 / 3 = 50; the sum is 64-bit so it cannot
    // overflow before the division.
    return static_cast<int32_t>(sum / static_cast<int64_t>(items_.size()));
}
