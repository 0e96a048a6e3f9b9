// Run mode, state and flags of the installer object.
#pragma once

#include <cstdint>

enum class TInstallerMode : uint8_t { Install = 0, Uninstall = 1 };

// Moves only forward: Idle -> Running -> Finished.
enum class TInstallerState : uint8_t { Idle = 0, Running = 1, Finished = 2 };

// Ordinals of the flags; each flag's bit in the set is 1 << ordinal.
enum TInstallerFlag : uint8_t {
    ifAuto = 0,      // the run proceeds by itself
    ifPortable = 1,  // installed without registering with the system
    ifUpdate = 2,    // the destination holds an installation this run updates
    ifSilent = 3,    // no window at all (only with AUTO)
    ifRun = 4,       // start the product after an automatic update
    ifNoBackup = 5,  // do not back up the previous installation
};

using TInstallerFlags = uint8_t;

constexpr TInstallerFlags FlagBit(unsigned ordinal) {
    return ordinal > 7 ? 0 : static_cast<TInstallerFlags>(1u << ordinal);
}

// Process exit codes (the Windows Installer convention, which deployment
// tools understand).
namespace ExitCode {
constexpr int Success = 0;
constexpr int UserCancelled = 1602;
constexpr int Failure = 1603;
constexpr int RestartRequired = 3010;
}  // namespace ExitCode
