// Which files belong to the installation a run works on: what it recorded
// for its uninstaller, and what else may never be overwritten by a file the
// run chooses itself (its log).
#pragma once

#include <string>
#include <vector>

// The files the installation at DestPath recorded in its "Uninstall.ini", as
// full paths (a relative record joined to DestPath): in an uninstallation the
// data package's; in an installation that of the data package already in
// DestPath, when one is there and reads; none otherwise. Only the lines that
// are there are read: a "Count" larger than them costs nothing.
std::vector<std::wstring> RecordedInstallationFiles();

// The files the run's log may never be: the running executable and its data
// package (the same name with ".dat"); in DestPath "Uninstall.exe" and
// "Uninstall.dat", the files the product information names as its own
// (GetUnrecordedFiles), the recorded files and the targets of the script's
// product files.
std::vector<std::wstring> InstallationOwnFiles(const std::wstring& executable);
