/*
 * Checks that the summary builder writes a heading only once an item follows it, indents each item
 * by four spaces, and separates sections with a blank line, all ending in CRLF.
 */
#include "core/summary_builder.h"

#include <gtest/gtest.h>

#include "lib/strings.h"

namespace {

std::string Text(const TInstallerSummaryBuilder& b) { return kwz::WideToUtf8(b.ToString()); }

TEST(SummaryBuilder, HeadingsAppearOnlyWithItems) {
    TInstallerSummaryBuilder empty;
    empty.SetHeading(L"Unused");
    EXPECT_EQ(Text(empty), "");

    TInstallerSummaryBuilder b;
    b.AddItem(L"loose");
    b.SetHeading(L"Replaced");
    // "Replaced" gets no item before this heading replaces it, so it never appears.
    b.SetHeading(L"Folder");
    b.AddItem(L"C:\\Apps\\");
    b.AddItem(L"");
    b.SetHeading(L"Mode");
    b.AddItem(L"Update");
    EXPECT_EQ(Text(b), "    loose\r\n\r\nFolder\r\n    C:\\Apps\\\r\n    \r\n\r\nMode\r\n    Update\r\n");
}

}  // namespace
