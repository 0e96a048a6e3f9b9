// Start-up of executables whose packages lack something.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e_support.h"
#include "lib/streams.h"
#include "test_files.h"

namespace {

TEST(SetupResources, MissingEnglishLanguageFile) {
    auto run = [](const wchar_t* args, std::vector<testing_support::MessageBoxInfo>& boxes) {
        return testing_support::RunAnsweringBoxes(e2e::WinePath(YAVO_SETUP_NO_ENGLISH_EXE), args,
                                                  [](const testing_support::MessageBoxInfo&) { return IDOK; }, &boxes);
    };
    std::vector<testing_support::MessageBoxInfo> boxes;
    EXPECT_EQ(run(L"/AUTO=C:\\Apps\\NoEnglish", boxes), 1603);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(kwz::WideToUtf8(boxes[0].Caption), "Setup");
    EXPECT_EQ(kwz::WideToUtf8(boxes[0].Text), "Cannot locate \"English.lng\" file in setup archive");

    // A silent run ends the same way without the box.
    boxes.clear();
    EXPECT_EQ(run(L"/AUTO=C:\\Apps\\NoEnglish /SILENT", boxes), 1603);
    EXPECT_TRUE(boxes.empty());
}

// The product package decodes while the program starts; damage found in it
// ends the run before anything of an installation already in the folder is
// touched: no file written, deleted or backed up.
TEST(SetupResources, DamagedProductPackage) {
    const std::wstring dest = L"C:\\Apps\\DamagedProduct\\";
    CreateDirectoryW(L"C:\\Apps", nullptr);
    CreateDirectoryW(dest.c_str(), nullptr);
    const std::wstring marker = dest + L"YAVO.exe";
    {
        const std::string text = "the installed player";
        kwz::TFileStream file(marker, kwz::FileMode::Create);
        file.WriteBuffer(text.data(), text.size());
    }
    auto run = [](const std::wstring& args, std::vector<testing_support::MessageBoxInfo>& boxes) {
        return testing_support::RunAnsweringBoxes(e2e::WinePath(YAVO_SETUP_DAMAGED_PRODUCT_EXE), args,
                                                  [](const testing_support::MessageBoxInfo&) { return IDOK; }, &boxes);
    };
    std::vector<testing_support::MessageBoxInfo> boxes;
    EXPECT_EQ(run(L"/AUTO=C:\\Apps\\DamagedProduct /SILENT", boxes), 1603);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(testing_support::Names(dest), std::vector<std::wstring>{L"YAVO.exe"});
    EXPECT_EQ(testing_support::ReadAll(marker), "the installed player");

    // Shown, the run ends with the package's error in a box.
    boxes.clear();
    EXPECT_EQ(run(L"/AUTO=C:\\Apps\\DamagedProduct", boxes), 1603);
    std::string texts;
    for (const auto& box : boxes) texts += kwz::WideToUtf8(box.Text) + "\n";
    EXPECT_NE(texts.find("Package was corrupted"), std::string::npos) << texts;
    EXPECT_EQ(testing_support::Names(dest), std::vector<std::wstring>{L"YAVO.exe"});
    DeleteFileW(marker.c_str());
    RemoveDirectoryW(dest.c_str());
}

// A product package whose table gives a file a size far beyond the payload
// (size and checksum hold) ends the run with the stream read error, before
// anything is written.
TEST(SetupResources, ProductPackageEntryOutsideThePayload) {
    const std::wstring dest = L"C:\\Apps\\MisplacedEntry\\";
    CreateDirectoryW(L"C:\\Apps", nullptr);
    CreateDirectoryW(dest.c_str(), nullptr);
    auto run = [](const std::wstring& args, std::vector<testing_support::MessageBoxInfo>& boxes) {
        return testing_support::RunAnsweringBoxes(e2e::WinePath(YAVO_SETUP_MISPLACED_ENTRY_EXE), args,
                                                  [](const testing_support::MessageBoxInfo&) { return IDOK; }, &boxes);
    };
    std::vector<testing_support::MessageBoxInfo> boxes;
    EXPECT_EQ(run(L"/AUTO=C:\\Apps\\MisplacedEntry /SILENT", boxes), 1603);
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(testing_support::Names(dest).empty());

    boxes.clear();
    EXPECT_EQ(run(L"/AUTO=C:\\Apps\\MisplacedEntry", boxes), 1603);
    std::string texts;
    for (const auto& box : boxes) texts += kwz::WideToUtf8(box.Text) + "\n";
    EXPECT_NE(texts.find("Stream read error"), std::string::npos) << texts;
    EXPECT_EQ(texts.find("Package was corrupted"), std::string::npos) << texts;
    EXPECT_TRUE(testing_support::Names(dest).empty());
    RemoveDirectoryW(dest.c_str());
}

}  // namespace
