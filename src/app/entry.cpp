#include "app/entry.h"

#include <windows.h>

#include <memory>

#include "core/file_deletion.h"
#include "core/installer.h"
#include "core/installer_resources.h"
#include "core/spawn_service.h"
#include "lib/command_line.h"
#include "lib/strings.h"
#include "lib/win/file_utils.h"
#include "lib/win/message_box.h"
#include "lib/win/shell_folders.h"
#include "lib/win/system_info.h"
#include "ui/main_form.h"

namespace {

// The installer lives until the process ends; the worker thread it may own
// is stopped and waited for when it is destroyed.
std::unique_ptr<TInstaller>& InstallerHolder() {
    static std::unique_ptr<TInstaller> holder;
    return holder;
}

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

bool SameFolder(const std::wstring& a, const std::wstring& b) {
    return kwz::SameText(kwz::IncludeTrailingBackslash(a), kwz::IncludeTrailingBackslash(b));
}

// A run that left files to be deleted at the next restart is not finished
// before that restart.
int SuccessCode() { return RestartRequired() ? ExitCode::RestartRequired : ExitCode::Success; }

int RunSteps(const std::wstring& args, const TEntryEnvironment& env) {
    if (!ProductInfoClass) throw EInstallerGeneralError(L"ProductInfoClass is nil");

    if (env.IsVistaOrLater()) {
        std::wstring value;
        if (kwz::GetSwitchValue(args, L"SKIPUAC", value)) {
            TInstallerSpawnService::Initialize(SpawnWindowFromSwitch(value));
        } else if (!env.IsUserAdmin() && env.RelaunchElevated) {
            return env.RelaunchElevated(args);
        }
    }
    if (!env.IsUserAdmin()) throw EInstallerNoAdminRightsError();

    // The previous installer (of an earlier run in this process) goes first,
    // so that the new one is the only one alive while it works.
    InstallerHolder().reset();
    InstallerHolder() = std::make_unique<TInstaller>(args);
    TInstaller& installer = *InstallerHolder();

    if (installer.Mode() == TInstallerMode::Uninstall) {
        std::wstring path;
        if (kwz::GetSwitchValue(args, L"PATH", path) && !path.empty() && kwz::DirectoryExists(path)) {
            installer.SetDestPath(path);
        } else if (SameFolder(kwz::GetTempFolder(), env.ExecutableFolder())) {
            throw EInstallerMysteryError(L"Cannot Start the Uninstaller");
        } else {
            env.RelaunchUninstaller(args, env.ExecutableFolder());
            return ExitCode::Success;
        }
    }

    installer.Resources().InitializeLanguages();

    if (installer.HasFlag(ifSilent)) {
        installer.Start(true);
        if (installer.HasErrors()) throw EInstallerInstallError(installer.ErrorText());
        installer.RunPostInstallActions();
        return SuccessCode();
    }

    bool cancelled = env.RunMainForm();
    if (cancelled) return ExitCode::UserCancelled;
    if (installer.HasErrors()) return ExitCode::Failure;
    installer.RunPostInstallActions();
    return SuccessCode();
}

}  // namespace

int RunSetup(const std::wstring& args, const TEntryEnvironment& env) {
    try {
        return RunSteps(args, env);
    } catch (const EInstallerCancelled&) {
        return ExitCode::UserCancelled;
    } catch (const kwz::Exception& e) {
        env.ShowError(e.Message());
        return ExitCode::Failure;
    } catch (const std::exception& e) {
        env.ShowError(kwz::Utf8ToWide(e.what()));
        return ExitCode::Failure;
    }
}

TEntryEnvironment TEntryEnvironment::System() {
    TEntryEnvironment env;
    env.IsVistaOrLater = [] { return kwz::IsWindowsVistaOrLater(); };
    env.IsUserAdmin = [] { return kwz::IsUserAdmin(); };
    env.RelaunchElevated = nullptr;  // started without rights: refused below
    env.RelaunchUninstaller = [](const std::wstring& args, const std::wstring& installFolder) {
        // Run the uninstaller from a copy, so that the installation folder
        // (and the uninstaller itself) can be removed.
        std::wstring temp = kwz::GetTempFolder();
        std::wstring exe = kwz::ExecutablePath();
        std::wstring name = kwz::ExtractFileName(exe);
        std::wstring copy = temp + name;
        if (!CopyFileW(exe.c_str(), copy.c_str(), FALSE)) throw EInstallerMysteryError(L"Cannot Start the Uninstaller");
        std::wstring dat = exe.substr(0, exe.size() - 4) + L".dat";
        std::wstring datCopy = copy.substr(0, copy.size() - 4) + L".dat";
        CopyFileW(dat.c_str(), datCopy.c_str(), FALSE);
        std::wstring line = L"\"" + copy + L"\" " + args + L" /PATH=\"" + installFolder + L"\"";
        STARTUPINFOW si{};
        si.cb = sizeof(si);
        PROCESS_INFORMATION pi{};
        if (!CreateProcessW(copy.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, temp.c_str(), &si, &pi))
            throw EInstallerMysteryError(L"Cannot Start the Uninstaller");
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
    };
    env.ExecutableFolder = [] { return kwz::ExtractFilePath(kwz::ExecutablePath()); };
    env.ShowError = [](const std::wstring& text) {
        kwz::ShowMessageBox(nullptr, text, L"Setup", MB_OK | MB_ICONERROR);
    };
    env.RunMainForm = [] { return ::RunMainForm(); };
    return env;
}
