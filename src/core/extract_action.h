// Writing the product's files into the destination, the uninstaller beside
// them and the record of what was installed.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "core/installer_action.h"
#include "lib/replacing_file_stream.h"
#include "lib/streams.h"

class TInstallerScriptFile;
namespace kwz {
class TKWZIniFile;
}

// Writes single files of the script; shared by the actions of a run. Every
// file is written under a temporary name beside its target and moved over it
// when complete, so a failed write leaves the previous file as it was.
class TInstallerExtractHelper {
public:
    // Writes one file of the script to its target.
    void Extract(const TInstallerScriptFile& file);
    // The expanded target of a script entry, checked (CheckExtractTarget)
    // against the folders a target may lie in (ExtractTargetRoots).
    std::wstring TargetPath(const TInstallerScriptFile& file, const std::vector<std::wstring>& roots);
    // Writes the entry's file to a target already checked.
    void ExtractTo(const TInstallerScriptFile& file, const std::wstring& targetPath);
    // Creates the folder with all missing parents; raises "E3" otherwise.
    void ForceDirectories(const std::wstring& folder);
    // Opens a new file that will replace the target, or decides that the
    // target need not be written: it cannot be opened for writing (in use)
    // and already holds the packaged content.
    bool CreateTargetStream(const std::wstring& path, kwz::TStream& source,
                            std::unique_ptr<kwz::TReplacingFileStream>& target);
    // Moves a completely written file over its target. A target in use is
    // renamed to ".bak" to make room; when that fails too, a silent run has
    // the file replaced at the next restart, any other run asks the user to
    // abort ("E1"), retry or ignore (the new file is dropped).
    void PlaceFile(kwz::TReplacingFileStream& file);
    // The text of key used as a format string for one argument.
    static std::wstring FormatText(const TLanguageKey& key, const std::wstring& argument);

    // Asks the user what to do with a file that cannot be written; returns
    // IDABORT, IDRETRY or IDIGNORE. Runs on the main thread; tests replace it.
    static int AskInUse(const std::wstring& text);
};

class TInstallerActionExtract : public TInstallerAction {
public:
    void Execute() override;

private:
    void WriteUninstaller(const std::vector<const TInstallerScriptFile*>& files);
};

// Appends a path to section "Uninstall" of an INI document: key N, then
// "Count" N + 1, relative to the destination where it lies inside it.
void AddUninstallPath(kwz::TKWZIniFile& ini, const std::wstring& path);
