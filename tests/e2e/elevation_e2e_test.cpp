// Two processes: this test is the waiting user process with its spawn window;
// the real setup program, started as the elevated copy would be, updates an
// installation and hands its post-installation launches back to it.
#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>

#include "core/elevation.h"
#include "core/file_deletion.h"
#include "core/spawn_service.h"
#include "e2e_support.h"
#include "lib/strings.h"
#include "lib/win/file_utils.h"

namespace {

TEST(Elevation, TheElevatedCopyLaunchesThroughTheWaitingProcess) {
    const std::wstring dest = L"C:\\Apps\\YAVO Elevation\\";
    DeleteFolderTree(dest);
    e2e::Outcome install = e2e::RunSetup(L"/AUTO=\"" + dest + L"\" /PORTABLE /SILENT");
    ASSERT_EQ(install.exitCode, 0) << e2e::BoxTexts(install);
    // An installation that can be updated: /AUTO /UPDATE /RUN launches every
    // post-installation action.
    std::ofstream(kwz::WideToUtf8(dest + L"YAVO.ini"), std::ios::binary) << "[System]\r\nVersion=5109\r\nUserMode=0\r\n";

    std::vector<std::wstring> opened;
    TInstallerSpawnService::ShellOpenOverride = [&](const std::wstring& file, const std::wstring& parameters) {
        opened.push_back(file + L"|" + parameters);
    };
    std::wstring parameters;
    // Wine answers every rights question with yes; the copy is started with
    // the shell's "open" instead of "runas", as the setup program.
    const int code = RelaunchElevated(L"/AUTO=\"" + dest + L"\" /UPDATE /RUN",
                                      [&](const kwz::TShellStart& start, DWORD& error) {
                                          parameters = start.Parameters;
                                          kwz::TShellStart open = start;
                                          open.Verb = L"open";
                                          open.File = e2e::SetupExe();
                                          return kwz::ShellStartProcess(open, error);
                                      });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(kwz::WideToUtf8(parameters), "/SKIPUAC=" +
                                               kwz::WideToUtf8(kwz::WindowHandleText(TInstallerSpawnService::Window())) +
                                               " /AUTO=\"" + kwz::WideToUtf8(dest) + "\" /UPDATE /RUN");
    // Carried out here, by the window procedure: the programs themselves are
    // opened, not through "explorer.exe".
    EXPECT_EQ(opened, (std::vector<std::wstring>{dest + L"YAVO.exe|", dest + L"Readme.txt|"}));

    TInstallerSpawnService::Finalize();
    TInstallerSpawnService::ShellOpenOverride = nullptr;
    DeleteFolderTree(dest);
}

}  // namespace
