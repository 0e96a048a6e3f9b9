// Which installation an uninstaller belongs to. An uninstaller and its data
// package can be copied anywhere (by hand, with a copy of the whole folder,
// into a portable copy's folder); started there they must not remove the
// files, shortcuts and registrations of another installation.
#pragma once

class TInstaller;

// Raises EInstallerDestinationError ("... Nothing was removed.") unless
// DestPath is the installation the uninstaller's data package was written
// for. The data package names its folder: DestPath must be that folder, and
// hold the installation (one of its recorded files besides the uninstaller's
// own, or the product's configuration file). A data package of an older
// version names no folder: the uninstall registration must name DestPath,
// or DestPath must hold the product's configuration file, which every
// installation writes and no copied uninstaller brings along.
void CheckUninstallerBelongsToDestination(TInstaller& installer);

// Whether the installation being removed registered nothing with the system
// (no shell integration, no uninstall registration): as its data package
// says, or, for an older version's, as the PORTABLE flag follows from its
// configuration file.
bool UninstallingPortableInstallation(TInstaller& installer);
