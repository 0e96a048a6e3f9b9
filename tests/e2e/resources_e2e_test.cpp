// Start-up of executables whose packages lack something.
#include <gtest/gtest.h>

#include "e2e_support.h"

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

}  // namespace
