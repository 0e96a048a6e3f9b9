// Actions: the steps of a run, executed one after the other by the worker.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/class_ref.h"
#include "core/language_keys.h"

class TInstallerProductInfo;
class TInstallerResources;
class TInstallerSummaryBuilder;
namespace kwz {
class TKWZIniFile;
}

// Base of actions and update tasks: access to the installer's objects.
class TInstallerPersistent {
public:
    TInstallerPersistent() = default;
    virtual ~TInstallerPersistent() = default;
    TInstallerPersistent(const TInstallerPersistent&) = delete;
    TInstallerPersistent& operator=(const TInstallerPersistent&) = delete;

    static TInstallerProductInfo& ProductInfo();
    static TInstallerResources& Resources();
    static kwz::TKWZIniFile& Options();
};

class TInstallerAction : public TInstallerPersistent {
public:
    // The action's work.
    virtual void Execute() = 0;
    // Adds the action's lines to the summary of the ready page.
    virtual void PopulateSummary(TInstallerSummaryBuilder& builder);
    // Called on the main thread when the run is stopped during this action.
    virtual void Cancel();
    // Whether the action may run only once the product package is decoded
    // and verified: every action that touches files or settings, so that a
    // damaged package ends the run before anything is changed. The worker
    // waits for the package before such an action.
    virtual bool NeedsVerifiedPackage() const { return true; }

    // Execute, then progress 100.
    void Run();
    void SetProgress(int32_t value);
    int32_t Progress() const { return progress_.load(); }
    void SetStatusText(const std::wstring& text);

    // The language text of a key (GetText), of a key of "Common"
    // (GetCommonText), or of a key the code names (Text).
    static std::wstring GetText(const std::wstring& section, const std::wstring& key);
    static std::wstring GetCommonText(const std::wstring& key);
    static std::wstring Text(const TLanguageKey& key);

    // Called after every change of Progress.
    std::function<void(TInstallerAction& sender)> OnProgress;
    // The name of the action's class, as the run's log shows it.
    std::wstring Name;

private:
    // Atomic: the worker moves it while the main thread may read it (a
    // progress report) or move it from Cancel.
    std::atomic<int32_t> progress_{0};
};

using TInstallerActionClass = TClassRef<TInstallerAction>;

// The actions of one run in execution order; owns them.
class TInstallerActionList {
public:
    void Add(std::unique_ptr<TInstallerAction> action) { items_.push_back(std::move(action)); }
    size_t Count() const { return items_.size(); }
    TInstallerAction& Items(size_t index) { return *items_.at(index); }
    // The sum of the actions' progress divided by their number; 0 when empty.
    int32_t OverallProgress() const;

private:
    std::vector<std::unique_ptr<TInstallerAction>> items_;
};
