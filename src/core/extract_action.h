// Writing the product's files into the destination, the uninstaller beside
// them and the record of what was installed.
#pragma once

#include <windows.h>
// The helper's FormatMessage is the installer's own, not the system's macro.
#undef FormatMessage

#include <memory>
#include <string>
#include <vector>

#include "core/installer_action.h"
#include "lib/streams.h"

class TInstallerScriptFile;
namespace kwz {
class TKWZIniFile;
}

// Writes single files of the script; shared by the actions of a run.
class TInstallerExtractHelper {
public:
    // Writes one file of the script to its target.
    void Extract(const TInstallerScriptFile& file);
    // Creates the folder with all missing parents; raises "E3" otherwise.
    void ForceDirectories(const std::wstring& folder);
    // Opens the target for writing, or decides that it need not (same content)
    // or must not (the user chose Ignore) be written.
    bool CreateTargetStream(const std::wstring& path, kwz::TStream& source, std::unique_ptr<kwz::TStream>& target);
    // The "Common" text of key used as a format string for one argument.
    static std::wstring FormatMessage(const std::wstring& key, const std::wstring& argument);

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

// A stream that writes a file through a 256 KiB buffer.
class TBufferedFileWriter : public kwz::TStream {
public:
    explicit TBufferedFileWriter(std::unique_ptr<kwz::TFileStream> file);
    ~TBufferedFileWriter() override;
    size_t Read(void*, size_t) override { return 0; }
    size_t Write(const void* buffer, size_t count) override;
    int64_t Seek(int64_t offset, kwz::SeekOrigin origin) override;
    void SetSize(int64_t size) override;
    void Flush();

private:
    std::unique_ptr<kwz::TFileStream> file_;
    std::vector<uint8_t> buffer_;
};
