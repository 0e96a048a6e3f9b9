// The run's log file: how it is opened, what a line looks like, and lines
// from many threads at once.
#include "lib/win/run_log.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <regex>
#include <sstream>
#include <thread>
#include <vector>

#include "folder_link.h"
#include "lib/strings.h"
#include "scratch_folder.h"
#include "test_files.h"

namespace {

using testing_support::ReadAll;

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        EXPECT_FALSE(line.empty() || line.back() != '\r') << "lines end with CR LF: " << line;
        if (!line.empty()) line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// The text of a line without its time and process id.
std::string Body(const std::string& line) {
    static const std::regex prefix(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} \[(\d+)\] )");
    std::smatch match;
    if (!std::regex_search(line, match, prefix)) return "<no prefix> " + line;
    EXPECT_EQ(std::stoul(match[1]), GetCurrentProcessId());
    return match.suffix();
}

class RunLogTest : public ::testing::Test {
protected:
    void TearDown() override { kwz::CloseRunLog(); }
    TScratchFolder folder_;
};

TEST_F(RunLogTest, FreshEmptiesAppendKeepsAndLinesAreUtf8WithTimeAndProcess) {
    const std::wstring path = folder_.File(L"run.log", "old content\r\n");
    kwz::OpenRunLog(path, kwz::TRunLogStart::Append);
    kwz::LogLine(L"appended");
    kwz::CloseRunLog();
    kwz::LogLine(L"after closing: goes nowhere");
    EXPECT_EQ(Lines(ReadAll(path)).size(), 2u);
    EXPECT_EQ(Body(Lines(ReadAll(path))[1]), "appended");

    kwz::OpenRunLog(path, kwz::TRunLogStart::Fresh);
    EXPECT_TRUE(kwz::RunLogIsOpen());
    EXPECT_EQ(kwz::WideToUtf8(kwz::RunLogPath()), kwz::WideToUtf8(path));
    kwz::LogLine(L"Written: C:\\Programme\\Gr\u00FC\u00DFe \u0414\u0430\u0442\u0430.txt");
    kwz::LogLine(L"Error: first\r\nsecond\nthird");
    const std::vector<std::string> lines = Lines(ReadAll(path));
    ASSERT_EQ(lines.size(), 4u) << ReadAll(path);
    EXPECT_EQ(Body(lines[0]), "Written: C:\\Programme\\Gr\xC3\xBC\xC3\x9F" "e \xD0\x94\xD0\xB0\xD1\x82\xD0\xB0.txt");
    // The further lines of a text are indented below its entry.
    EXPECT_EQ(Body(lines[1]), "Error: first");
    EXPECT_EQ(lines[2], "    second");
    EXPECT_EQ(lines[3], "    third");
}

TEST_F(RunLogTest, ARelativePathIsTakenFromTheCurrentFolder) {
    wchar_t previous[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, previous);
    ASSERT_TRUE(SetCurrentDirectoryW(folder_.Path().c_str()));
    kwz::OpenRunLog(L"sub\\..\\relative.log", kwz::TRunLogStart::Fresh);
    SetCurrentDirectoryW(previous);
    EXPECT_EQ(kwz::WideToUtf8(kwz::RunLogPath()), kwz::WideToUtf8(folder_.Path() + L"relative.log"));
}

TEST_F(RunLogTest, LinesFromManyThreadsStayWhole) {
    const std::wstring path = folder_.Path() + L"threads.log";
    kwz::OpenRunLog(path, kwz::TRunLogStart::Fresh);
    constexpr int kThreads = 8, kLines = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < kLines; ++i)
                kwz::LogLine(L"thread " + std::to_wstring(t) + L" line " + std::to_wstring(i) + L" " +
                             std::wstring(100, L'a' + t));
        });
    for (auto& thread : threads) thread.join();
    kwz::CloseRunLog();

    std::vector<int> next(kThreads, 0);
    const std::regex body(R"(thread (\d) line (\d+) ([a-h]{100}))");
    for (const std::string& line : Lines(ReadAll(path))) {
        std::smatch match;
        const std::string text = Body(line);
        ASSERT_TRUE(std::regex_match(text, match, body)) << line;
        const int t = std::stoi(match[1]);
        EXPECT_EQ(std::stoi(match[2]), next[t]++) << "each thread's lines in its order";
        EXPECT_EQ(match[3].str(), std::string(100, static_cast<char>('a' + t)));
    }
    EXPECT_EQ(next, std::vector<int>(kThreads, kLines));
}

TEST_F(RunLogTest, RefusesWhatIsNoPlainFileAndLeavesItAsItWas) {
    const std::wstring other = folder_.File(L"other.txt", "someone else's file");
    const std::wstring secondName = folder_.Path() + L"second-name.log";
    ASSERT_TRUE(CreateHardLinkW(secondName.c_str(), other.c_str(), nullptr));
    const std::wstring cases[] = {
        L"",
        folder_.Path(),                      // a folder
        L"NUL",                              // devices, also with a folder and an extension
        folder_.Path() + L"con.log",
        L"\\\\.\\PhysicalDrive0",
        folder_.Path() + L"missing\\x.log",  // a folder that does not exist
        secondName,                          // a second name of another file
    };
    for (const std::wstring& path : cases) {
        for (auto start : {kwz::TRunLogStart::Fresh, kwz::TRunLogStart::Append}) {
            try {
                kwz::OpenRunLog(path, start);
                ADD_FAILURE() << "opened " << kwz::WideToUtf8(path);
            } catch (const kwz::ELogFileError& e) {
                EXPECT_EQ(kwz::WideToUtf8(e.Message()).rfind("Cannot create the log file \"", 0), 0u)
                    << kwz::WideToUtf8(e.Message());
            }
            EXPECT_FALSE(kwz::RunLogIsOpen());
        }
    }
    EXPECT_EQ(ReadAll(other), "someone else's file");
}

// A named log is not touched until it is started: its lines wait in memory
// and go first into the emptied file.
TEST_F(RunLogTest, ANamedLogIsWrittenOnlyOnceStarted) {
    const std::wstring path = folder_.File(L"run.log", "another run's log\r\n");
    kwz::PrepareRunLog(path);
    EXPECT_TRUE(kwz::RunLogIsPending());
    EXPECT_EQ(kwz::WideToUtf8(kwz::RunLogPath()), kwz::WideToUtf8(path));
    kwz::LogLine(L"kept");
    EXPECT_EQ(ReadAll(path), "another run's log\r\n");
    kwz::StartRunLog({});
    kwz::LogLine(L"written");
    const std::vector<std::string> lines = Lines(ReadAll(path));
    ASSERT_EQ(lines.size(), 2u) << ReadAll(path);
    EXPECT_EQ(Body(lines[0]), "kept");
    EXPECT_EQ(Body(lines[1]), "written");

    // Forgotten unstarted: nothing is written, nor is a file made.
    const std::wstring unstarted = folder_.Path() + L"unstarted.log";
    kwz::PrepareRunLog(unstarted);
    kwz::LogLine(L"kept");
    kwz::CloseRunLog();
    EXPECT_EQ(GetFileAttributesW(unstarted.c_str()), INVALID_FILE_ATTRIBUTES);
}

// The log is never one of the installation's own files, however it is
// spelled; the file stays as it was.
TEST_F(RunLogTest, StartRefusesTheInstallationsOwnFiles) {
    const std::wstring own = folder_.File(L"Install Folder\\Uninstall.dat", "data package");
    const std::wstring notYetWritten = folder_.Path() + L"Install Folder\\YAVO.ini";
    wchar_t shortName[MAX_PATH] = {};
    const bool hasShortName = GetShortPathNameW(own.c_str(), shortName, MAX_PATH) > 0 && own != shortName;
    struct Case {
        std::wstring log;
        const char* what;
    };
    std::vector<Case> cases = {
        {own, "the same name"},
        {folder_.Path() + L"INSTALL FOLDER\\uninstall.DAT", "another case"},
        {folder_.Path() + L"Install Folder\\Sub\\..\\Uninstall.dat", "a step back"},
        {notYetWritten, "a file the installation writes later"},
    };
    if (hasShortName) cases.push_back({shortName, "the short name"});
    for (const Case& c : cases) {
        kwz::PrepareRunLog(c.log);
        try {
            kwz::StartRunLog({L"C:\\elsewhere\\x.exe", own, notYetWritten});
            ADD_FAILURE() << "started a log at " << c.what;
        } catch (const kwz::ELogFileError& e) {
            EXPECT_EQ(kwz::WideToUtf8(e.Message()).rfind("Cannot create the log file \"", 0), 0u) << c.what;
        }
        EXPECT_FALSE(kwz::RunLogIsOpen()) << c.what;
        EXPECT_FALSE(kwz::RunLogIsPending()) << c.what;
    }
    EXPECT_EQ(ReadAll(own), "data package");
    EXPECT_EQ(GetFileAttributesW(notYetWritten.c_str()), INVALID_FILE_ATTRIBUTES);
}

// Links: a folder on the log's way that is a link is refused (Wine shows the
// host's folder links as such); a file link is refused where the system
// reports it, as Windows does. Wine shows the host's file links as plain
// files, and what its own CreateSymbolicLinkW makes vanishes as a name once
// made, so the file-link row runs on Windows only.
TEST_F(RunLogTest, RefusesLinksOnTheWay) {
    const std::wstring target = folder_.File(L"target\\victim.txt", "someone else's file");
    std::vector<std::wstring> cases;
    testing_support::TFolderLink folderLink(folder_.Path() + L"linked", folder_.Path() + L"target");
    ASSERT_TRUE(folderLink.Made());
    cases.push_back(folder_.Path() + L"linked\\victim.txt");
    const std::wstring fileLink = folder_.Path() + L"file-link.log";
    const bool wine = GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
    if (!wine && CreateSymbolicLinkW(fileLink.c_str(), target.c_str(), 0) &&
        (GetFileAttributesW(fileLink.c_str()) & FILE_ATTRIBUTE_REPARSE_POINT))
        cases.push_back(fileLink);
    for (const std::wstring& path : cases) {
        for (bool named : {true, false}) {
            try {
                if (named)
                    kwz::PrepareRunLog(path);
                else
                    kwz::OpenRunLog(path, kwz::TRunLogStart::Fresh);
                ADD_FAILURE() << "took " << kwz::WideToUtf8(path);
            } catch (const kwz::ELogFileError& e) {
                EXPECT_EQ(kwz::WideToUtf8(e.Message()).rfind("Cannot create the log file \"", 0), 0u);
            }
        }
    }
    EXPECT_EQ(ReadAll(target), "someone else's file");
}

}  // namespace
