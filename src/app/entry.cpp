#include "app/entry.h"

#include <windows.h>

#include <initializer_list>
#include <memory>
#include <optional>

#include "core/elevation.h"
#include "core/file_deletion.h"
#include "core/installation_files.h"
#include "core/installation_identity.h"
#include "core/installer.h"
#include "core/installer_resources.h"
#include "core/spawn_service.h"
#include "core/uninstaller_relaunch.h"
#include "core/language_keys.h"
#include "lib/command_line.h"
#include "lib/strings.h"
#include "lib/win/error_output.h"
#include "lib/win/file_utils.h"
#include "lib/win/message_box.h"
#include "lib/win/named_mutex.h"
#include "lib/win/protected_folders.h"
#include "lib/win/run_log.h"
#include "lib/win/shell_folders.h"
#include "lib/win/system_info.h"
#include "ui/language_dialog.h"
#include "ui/main_form.h"

namespace {

// What the working process keeps until it ends: the run lock and the
// installer. The installer goes first (stopping and waiting for a worker
// thread it may own), then the lock.
struct TProcessObjects {
    std::unique_ptr<TUninstallerHandOver> HandOver;
    std::unique_ptr<kwz::TNamedMutex> RunLock;
    std::unique_ptr<TInstaller> Installer;
    std::wstring ProductName;  // once the packages are open
};

TProcessObjects& ProcessObjects() {
    static TProcessObjects objects;
    return objects;
}

// What is known of the run when an error ends it.
struct TRunState {
    bool Silent = false;
    TInstaller* Installer = nullptr;  // once created
};

std::wstring ExecutablePath(const TEntryEnvironment& env) {
    return env.ExecutableFolder() + (env.ExecutableName ? env.ExecutableName() : L"");
}

// Starts the log named on the command line, once this process holds the run
// lock: a run refused by the lock never touches the log of the run that holds
// it. The log may not be one of the installation's own files.
void StartLogUnderLock(const TEntryEnvironment& env) {
    if (kwz::RunLogIsPending()) kwz::StartRunLog(InstallationOwnFiles(ExecutablePath(env)));
}

// Takes the product's run lock for the rest of the process, or refuses; then
// starts the log.
void TakeRunLock(TInstaller& installer, const TEntryEnvironment& env) {
    const std::wstring name = installer.ProductInfo().GetName();
    ProcessObjects().RunLock = kwz::TNamedMutex::TryCreate(RunLockName(name));
    if (!ProcessObjects().RunLock) throw EInstallerGeneralError(AlreadyRunningMessage(name));
    StartLogUnderLock(env);
}

// Records the product's name while an installer is made.
class TProductNameHook {
public:
    TProductNameHook() {
        TInstaller::ResourcesReady = [](TInstaller& created) {
            try {
                ProcessObjects().ProductName = created.ProductInfo().GetName();
            } catch (const kwz::Exception&) {
                // No name: the construction reports its own errors.
            }
        };
    }
    ~TProductNameHook() { TInstaller::ResourcesReady = nullptr; }
    TProductNameHook(const TProductNameHook&) = delete;
    TProductNameHook& operator=(const TProductNameHook&) = delete;
};

// Handle of the first process's window, passed as "SKIPUAC=<decimal>".
HWND SpawnWindowFromSwitch(const std::wstring& value) {
    long long number = 0;
    bool valid = !value.empty();
    size_t i = (valid && value[0] == L'-') ? 1 : 0;
    if (i == value.size()) valid = false;
    for (; valid && i < value.size(); ++i) {
        if (value[i] < L'0' || value[i] > L'9') valid = false;
        else number = number * 10 + (value[i] - L'0');
        if (number > 0xFFFFFFFFLL) valid = false;
    }
    if (!valid) number = 0;
    if (!value.empty() && value[0] == L'-') number = -number;
    // Sign-extended from 32 bits, as window handles travel between processes.
    return reinterpret_cast<HWND>(static_cast<intptr_t>(static_cast<int32_t>(number)));
}

// A run that left files to be deleted at the next restart is not finished
// before that restart.
int SuccessCode() { return RestartRequired() ? ExitCode::RestartRequired : ExitCode::Success; }

bool IsUninstallerName(const std::wstring& name) { return kwz::SameText(name, L"Uninstall.exe"); }

bool IsUninstaller(const TEntryEnvironment& env) {
    return env.ExecutableName && IsUninstallerName(env.ExecutableName());
}

bool AsksForHelp(const std::wstring& args) { return kwz::HasSwitch(args, L"?") || kwz::HasSwitch(args, L"HELP"); }

// Refuses text that belongs to no switch, unless it is the tail of the given
// path (the part after a space of an unquoted program path).
void RefuseStrayTextBesides(const std::wstring& args, const std::wstring& ownPath) {
    for (const auto& command : kwz::TKWZCommandLineProcessor::Parse(args)) {
        const bool valueless = command.Name.empty() || kwz::SameText(command.Name, L"SILENT") ||
                               kwz::SameText(command.Name, L"AUTO");
        if (!valueless) continue;
        for (const std::wstring& value : command.Values) {
            const bool ownTail = value.size() < ownPath.size() &&
                                 kwz::SameText(ownPath.substr(ownPath.size() - value.size()), value) &&
                                 ownPath[ownPath.size() - value.size() - 1] == L' ';
            if (!ownTail) RefuseStrayText(L"\"" + value + L"\"");
        }
    }
}

// The switches a relaunch puts before the ones the person gave: the
// elevated copy's "/SKIPUAC=<window>", the uninstaller's copy's
// "/PATH=\"<folder>\" /HANDOVER=<process>", and then, exactly when the given
// switches name a log, "/LOG=\"<full path>\"" (the first occurrence of a
// switch wins).
struct TSwitchParts {
    std::wstring Added;  // without the log
    bool AddedLog = false;
    std::wstring AddedLogText;
    std::wstring Given;
};

// Matches "/NAME=value" of one of names at pos, the value quoted (without
// quotes inside) or a number, followed by blanks or the end; moves pos past
// them.
bool MatchAddedSwitch(const std::wstring& args, size_t& pos, std::initializer_list<const wchar_t*> names) {
    for (const wchar_t* name : names) {
        const std::wstring head = L"/" + std::wstring(name) + L"=";
        if (args.compare(pos, head.size(), head) != 0) continue;
        size_t at = pos + head.size();
        if (at < args.size() && args[at] == L'"') {
            const size_t close = args.find(L'"', at + 1);
            if (close == std::wstring::npos) return false;
            at = close + 1;
        } else {
            const size_t start = at;
            if (at < args.size() && args[at] == L'-') ++at;
            while (at < args.size() && args[at] >= L'0' && args[at] <= L'9') ++at;
            if (at == start) return false;
        }
        if (at < args.size() && args[at] != L' ') return false;
        while (at < args.size() && args[at] == L' ') ++at;
        pos = at;
        return true;
    }
    return false;
}

std::wstring TrimmedRight(std::wstring text) {
    while (!text.empty() && text.back() == L' ') text.pop_back();
    return text;
}

TSwitchParts SplitRelaunchSwitches(const std::wstring& args) {
    TSwitchParts parts;
    size_t pos = 0;
    while (MatchAddedSwitch(args, pos, {L"SKIPUAC", L"PATH", L"HANDOVER"})) {
    }
    if (pos == 0) {
        parts.Given = args;
        return parts;
    }
    parts.Added = TrimmedRight(args.substr(0, pos));
    // The rest holds a log switch only when the given switches do, and then
    // the relaunch's own comes first.
    size_t afterLog = pos;
    if (kwz::HasSwitch(std::wstring_view(args).substr(pos), L"LOG") && MatchAddedSwitch(args, afterLog, {L"LOG"})) {
        parts.AddedLog = true;
        parts.AddedLogText = TrimmedRight(args.substr(pos, afterLog - pos));
        pos = afterLog;
    }
    parts.Given = args.substr(pos);
    return parts;
}

// Names the log that LOG asks for, before anything else happens: a run whose
// log cannot be written does not start. Its lines are kept in memory until
// the process that does the work holds the run lock and starts the file. A
// first process that only relaunches (unelevated, or the uninstaller in the
// installation folder) writes nothing to it and hands the full path on to
// the elevated process or the uninstaller's copy, whose current folder is
// another. The switches are logged as the person gave them; what a relaunch
// added is logged apart.
void StartLog(const std::wstring& args, const TEntryEnvironment& env) {
    std::wstring path;
    if (!kwz::GetSwitchValue(args, L"LOG", path)) return;
    const bool relaunched = kwz::HasSwitch(args, L"SKIPUAC") || kwz::HasSwitch(args, L"HANDOVER");
    // Unquoted, a path with a space would name another file (and empty it).
    // The uninstaller's own path may reach its arguments unquoted, as the
    // system starts it so; only that text is let pass. A relaunched process
    // was checked as the first one.
    if (!IsUninstaller(env))
        RefuseStrayText(args);
    else if (!relaunched)
        RefuseStrayTextBesides(args, env.ExecutableFolder() + (env.ExecutableName ? env.ExecutableName() : L""));
    kwz::PrepareRunLog(path);
    kwz::LogLine(L"Setup started: " + ExecutablePath(env));
    const TSwitchParts parts = SplitRelaunchSwitches(args);
    kwz::LogLine(L"Switches: " + parts.Given);
    if (!parts.Added.empty())
        kwz::LogLine(L"Switches added by the relaunch: " + parts.Added +
                     (parts.AddedLog ? L" " + parts.AddedLogText : std::wstring()));
}

// The arguments of a relaunched process: the log's full path goes first (the
// first occurrence of a switch wins), once, after the switches an earlier
// relaunch added.
std::wstring RelaunchArgs(const std::wstring& args) {
    if (kwz::RunLogPath().empty()) return args;
    const TSwitchParts parts = SplitRelaunchSwitches(args);
    std::wstring line = parts.Added.empty() ? std::wstring() : parts.Added + L" ";
    line += L"/LOG=\"" + kwz::RunLogPath() + L"\"";
    if (!parts.Given.empty()) line += L" " + parts.Given;
    return line;
}

int RunSteps(const std::wstring& args, const TEntryEnvironment& env, TRunState& run) {
    // Nothing is left from an earlier run in this process.
    ProcessObjects().Installer.reset();
    ProcessObjects().RunLock.reset();
    ProcessObjects().HandOver.reset();
    ProcessObjects().ProductName.clear();
    TInstallerSpawnService::Finalize();
    kwz::CloseRunLog();

    if (AsksForHelp(args)) {
        if (env.ShowInformation) env.ShowInformation(HelpText(IsUninstaller(env)));
        return ExitCode::Success;
    }
    StartLog(args, env);
    if (!ProductInfoClass) throw EInstallerGeneralError(L"ProductInfoClass is nil");

    if (env.IsVistaOrLater()) {
        std::wstring value;
        if (kwz::GetSwitchValue(args, L"SKIPUAC", value)) {
            TInstallerSpawnService::Initialize(SpawnWindowFromSwitch(value));
        } else if (!env.IsUserAdmin() && env.RelaunchElevated) {
            kwz::LogLine(L"Setup continues in a process with administrator rights.");
            return env.RelaunchElevated(RelaunchArgs(args));
        }
    }
    if (!env.IsUserAdmin()) throw EInstallerNoAdminRightsError();

    // The destination is checked against the shell's special folders before
    // the first window; the list is made while the packages open.
    kwz::StartListingSpecialFolders();
    {
        // The product's name, for the run lock of a run that fails before it
        // would take it.
        const TProductNameHook hook;
        ProcessObjects().Installer = std::make_unique<TInstaller>(args);
    }
    TInstaller& installer = *ProcessObjects().Installer;
    run.Installer = &installer;
    run.Silent = installer.HasFlag(ifSilent);

    if (installer.Mode() == TInstallerMode::Uninstall) {
        if (IsUninstallerCopyFolder(env.ExecutableFolder())) {
            // A copy works only for the relaunch that made it: the first
            // process named by HANDOVER runs the uninstaller of the folder
            // named by PATH, and waits. A copy started by hand (it stays
            // until the next restart) is refused before it touches anything.
            std::wstring path, firstProcess;
            if (!kwz::GetSwitchValue(args, L"PATH", path) || path.empty() || !kwz::DirectoryExists(path) ||
                !kwz::GetSwitchValue(args, L"HANDOVER", firstProcess) || !env.TakeHandOver)
                throw EInstallerMysteryError(L"Cannot Start the Uninstaller");
            installer.SetDestPath(path);
            // The first process waits for this copy; it is ended with the
            // run's exit code when the run is over.
            if (!env.TakeHandOver(firstProcess, installer.DestPath()))
                throw EInstallerMysteryError(L"Cannot Start the Uninstaller");
        } else {
            kwz::LogLine(L"The uninstaller continues in a copy in the temporary folder.");
            return env.RelaunchUninstaller(RelaunchArgs(args), env.ExecutableFolder());
        }
        // Only the installation the data package was written for is removed.
        if (env.CheckUninstallFolder) env.CheckUninstallFolder(installer);
    }

    // Taken only here, in the process that does the work: a first process
    // that relaunches itself (elevated, or the uninstaller from the temporary
    // folder) has returned above without it.
    TakeRunLock(installer, env);

    // The language dialog is built in any case; an automatic run takes its
    // first choice without showing it.
    const bool askLanguage = !installer.HasFlag(ifAuto);
    installer.Resources().InitializeLanguages([askLanguage](TInstallerResources& resources) {
        return TInstallerLanguageDialog::SelectLanguageFile(resources, askLanguage);
    });

    if (installer.HasFlag(ifSilent)) {
        installer.Start(true);
        if (installer.HasErrors()) throw EInstallerInstallError(installer.ErrorText());
        installer.RunPostInstallActions();
        return SuccessCode();
    }

    // The window starts the programs chosen on its finish page when it goes.
    bool cancelled = env.RunMainForm();
    if (cancelled) {
        kwz::LogLine(L"The run was cancelled.");
        return ExitCode::UserCancelled;
    }
    if (installer.HasErrors()) return ExitCode::Failure;
    return SuccessCode();
}

// A run that ends with an error before it took the run lock (a wrong
// switch, a destination it cannot use) still leaves its log, when it can take
// the lock now: no other run of the product is then under way. Without the
// product's name (the packages did not open) or the lock, the log stays
// untouched. A log refused here changes nothing of the error reported.
void StartLogOfFailedRun(const TEntryEnvironment& env) {
    TProcessObjects& objects = ProcessObjects();
    if (!kwz::RunLogIsPending() || objects.ProductName.empty()) return;
    try {
        if (!objects.RunLock) objects.RunLock = kwz::TNamedMutex::TryCreate(RunLockName(objects.ProductName));
        if (objects.RunLock) StartLogUnderLock(env);
    } catch (const kwz::Exception&) {
        kwz::CloseRunLog();
    }
}

// An error ends the run: shown in the "Setup" box, or, in a silent run,
// added to the error list and reported where no window is needed. The log
// gets it once (the error list writes its lines there itself).
int Fail(const std::wstring& text, const TEntryEnvironment& env, const TRunState& run) {
    StartLogOfFailedRun(env);
    if (!run.Silent) {
        kwz::LogLine(L"Error: " + text);
        env.ShowError(text);
        return ExitCode::Failure;
    }
    if (run.Installer != nullptr && !run.Installer->HasErrors())
        run.Installer->AddError(text);
    else if (run.Installer == nullptr || text != run.Installer->ErrorText())
        kwz::LogLine(L"Error: " + text);
    if (env.ReportSilentError) env.ReportSilentError(text);
    return ExitCode::Failure;
}

}  // namespace

bool SilentBySwitches(const std::wstring& args, bool uninstaller) {
    std::wstring value;
    if (!kwz::GetSwitchValue(args, L"AUTO", value) || !kwz::HasSwitch(args, L"SILENT")) return false;
    return uninstaller || !kwz::HasSwitch(args, L"UPDATE");
}

std::wstring RunLockName(const std::wstring& productName) {
    // A backslash would name a namespace: the rest of the name has none.
    std::wstring name = productName;
    for (wchar_t& c : name)
        if (c == L'\\') c = L'_';
    return L"Global\\" + name + L" Setup is running";
}

std::wstring HelpText(bool uninstaller) {
    return kwz::LocalText(uninstaller ? messages::kHelpUninstall : messages::kHelpSetup);
}

std::wstring AlreadyRunningMessage(const std::wstring& productName) {
    return kwz::LocalText(refusals::kAlreadyRunning, {productName});
}

int RunSetup(const std::wstring& args, const TEntryEnvironment& env) {
    // Until the installer reads the language files itself (its lookup is the
    // newer one then), messages come from the preselected language.
    std::optional<kwz::TTextLookupScope> earlyTexts;
    if (env.EarlyTexts) earlyTexts.emplace(env.EarlyTexts);
    TRunState run;
    run.Silent = SilentBySwitches(args, IsUninstaller(env));
    int code = ExitCode::Failure;
    try {
        code = RunSteps(args, env, run);
    } catch (const EInstallerCancelled&) {
        kwz::LogLine(L"The run was cancelled.");
        code = ExitCode::UserCancelled;
    } catch (...) {
        code = Fail(kwz::DescribeCurrentException(), env, run);
    }
    // The uninstaller's copy hands its result to the waiting first process,
    // after the clean-up that may still ask for a restart.
    if (ProcessObjects().HandOver) code = ProcessObjects().HandOver->Release(code);
    kwz::LogLine(L"Exit code: " + std::to_wstring(code));
    kwz::CloseRunLog();
    return code;
}

void EndRun() {
    ProcessObjects().Installer.reset();
    ProcessObjects().RunLock.reset();
    kwz::FinishListingSpecialFolders();
}

TEntryEnvironment TEntryEnvironment::System() {
    TEntryEnvironment env;
    env.IsVistaOrLater = [] { return kwz::IsWindowsVistaOrLater(); };
    env.IsUserAdmin = [] { return kwz::IsUserAdmin(); };
    env.RelaunchElevated = [](const std::wstring& args) { return ::RelaunchElevated(args); };
    env.RelaunchUninstaller = [](const std::wstring& args, const std::wstring& installFolder) {
        return RelaunchFromTemp(kwz::ExecutablePath(), installFolder, args);
    };
    env.TakeHandOver = [](const std::wstring& processId, const std::wstring& installFolder) {
        ProcessObjects().HandOver = TUninstallerHandOver::Take(processId, installFolder);
        return static_cast<bool>(ProcessObjects().HandOver);
    };
    env.CheckUninstallFolder = [](TInstaller& installer) { CheckUninstallerBelongsToDestination(installer); };
    env.ExecutableFolder = [] { return kwz::ExtractFilePath(kwz::ExecutablePath()); };
    env.ExecutableName = [] { return kwz::ExtractFileName(kwz::ExecutablePath()); };
    env.ShowError = [](const std::wstring& text) {
        kwz::ShowMessageBox(nullptr, text, kwz::LocalText(messages::kSetupBox), MB_OK | MB_ICONERROR);
    };
    env.ShowInformation = [](const std::wstring& text) {
        kwz::ShowMessageBox(nullptr, text, kwz::LocalText(messages::kSetupBox), MB_OK | MB_ICONINFORMATION);
    };
    env.ReportSilentError = [](const std::wstring& text) { kwz::WriteErrorOutput(text); };
    env.RunMainForm = [] { return ::RunMainForm(); };
    env.EarlyTexts = TInstallerResources::ExecutableEarlyTextLookup();
    return env;
}
