// Start-up of executables whose packages lack something.
#include <gtest/gtest.h>

#include "e2e_support.h"

namespace {

TEST(SetupResources, MissingEnglishLanguageFile) {
    std::vector<testing_support::MessageBoxInfo> boxes;
    long code = testing_support::RunAnsweringBoxes(
        e2e::WinePath(YAVO_SETUP_NO_ENGLISH_EXE), L"/AUTO=C:\\Apps\\NoEnglish /SILENT",
        [](const testing_support::MessageBoxInfo&) { return IDOK; }, &boxes);
    EXPECT_EQ(code, 1603);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(kwz::WideToUtf8(boxes[0].Caption), "Setup");
    EXPECT_EQ(kwz::WideToUtf8(boxes[0].Text), "Cannot locate \"English.lng\" file in setup archive");
}

}  // namespace
