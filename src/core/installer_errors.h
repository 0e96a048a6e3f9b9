// The installer's exception family. Every message is shown to the user as is.
#pragma once

#include "core/language_keys.h"
#include "lib/exceptions.h"

class EInstallerGeneralError : public kwz::Exception {
public:
    using kwz::Exception::Exception;
};

class EInstallerBackupError : public EInstallerGeneralError {
public:
    using EInstallerGeneralError::EInstallerGeneralError;
};

class EInstallerInstallError : public EInstallerGeneralError {
public:
    using EInstallerGeneralError::EInstallerGeneralError;
};

class EInstallerUpdateError : public EInstallerInstallError {
public:
    using EInstallerInstallError::EInstallerInstallError;
};

class EInstallerMysteryError : public EInstallerGeneralError {
public:
    using EInstallerGeneralError::EInstallerGeneralError;
};

class EInstallerNoAdminRightsError : public EInstallerGeneralError {
public:
    EInstallerNoAdminRightsError()
        : EInstallerGeneralError(kwz::LocalText(refusals::kNoAdminRights)) {}
};

// The user stopped the run (a cancelled run, a refused elevation prompt).
class EInstallerCancelled : public EInstallerGeneralError {
public:
    using EInstallerGeneralError::EInstallerGeneralError;
};

// A destination folder that cannot be used: it names no folder that Windows
// can make, or it is a folder that must never be a program's own.
class EInstallerDestinationError : public EInstallerInstallError {
public:
    using EInstallerInstallError::EInstallerInstallError;
};
