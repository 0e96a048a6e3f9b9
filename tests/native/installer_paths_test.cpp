/*
 * Table tests for CleanPath and kwz::CompareNatural, each case one input against a fixed result.
 * The CleanPath cases show a drive or UNC prefix passing through as written, while every segment
 * after it is trimmed, stripped of reserved characters and joined with single backslashes. The
 * ordering cases check only the sign of the comparison.
 */
#include "core/package/installer_paths.h"

#include <gtest/gtest.h>

#include "lib/natural_order.h"
#include "lib/strings.h"

TEST(CleanPath, DropsWhatAPathCannotHoldAndKeepsThePrefix) {
    const struct {
        const wchar_t* path;
        const wchar_t* expected;
    } cases[] = {
        {L"C:\\Program Files\\YAVO\\YAVO.exe", L"C:\\Program Files\\YAVO\\YAVO.exe"},
        {L"C:\\Program Files\\\\YAVO\\", L"C:\\Program Files\\YAVO\\"},       // doubled backslash
        {L"C:\\Apps\\Player. . .\\x.exe", L"C:\\Apps\\Player\\x.exe"},        // trailing dots and spaces
        {L"C:\\Apps\\  Player  \\x.exe ", L"C:\\Apps\\Player\\x.exe"},        // leading and trailing spaces
        {L"C:\\a\\...\\b", L"C:\\a\\.\\b"},                                   // the first character stays
        {L"C:\\a\\ .\\b", L"C:\\a\\.\\b"},
        {L"C:\\a\\\"q\"<>*:?|/x\\b", L"C:\\a\\'q'x\\b"},                      // quotes, reserved characters
        {L"\\\\server\\share\\\\dir.\\", L"\\\\server\\share\\dir\\"},        // UNC prefix kept
        {L"\\\\server", L"\\\\server"},
        {L"\\\\ser:ver\\a", L"\\\\ser:ver\\a"},                               // the prefix is not cleaned
        {L"C:", L"C:"},
        {L"C:\\", L"C:\\"},
        {L"C:relative\\x", L"C:\\relative\\x"},
        {L"\\rooted\\x\\", L"rooted\\x\\"},                                   // no prefix: segments alone
        {L"relative\\\\x", L"relative\\x"},
        {L"", L""},
        {L"a\\ \\b", L"a\\b"},                                                // a segment of spaces vanishes
    };
    // WideToUtf8 turns the wide input into a string gtest can print, so a failing case names its
    // path.
    for (const auto& c : cases) EXPECT_EQ(CleanPath(c.path), c.expected) << kwz::WideToUtf8(c.path);
}

TEST(CleanPath, CutsLongSegments) {
    // 300 characters, more than the 260 a segment keeps.
    const std::wstring longName(300, L'n');
    // Only the long segment is cut, to its first 260 characters; the drive and the following
    // segment stay as they are.
    EXPECT_EQ(CleanPath(L"C:\\" + longName + L"\\x"), L"C:\\" + std::wstring(260, L'n') + L"\\x");
}

TEST(NaturalOrder, ComparesDigitRunsAsNumbers) {
    const struct {
        const wchar_t* a;
        const wchar_t* b;
        int expected;
    } cases[] = {
        {L"Lang9.lng", L"Lang10.lng", -1}, {L"Lang10.lng", L"Lang9.lng", 1}, {L"lang10.lng", L"LANG10.LNG", 0},
        {L"English.lng", L"Russian.lng", -1}, {L"a2b10", L"a2b9", 1},       {L"a", L"a1", -1},
        {L"file007", L"file7x", -1},          {L"x100", L"x99", 1},
    };
    for (const auto& c : cases) {
        const int got = kwz::CompareNatural(c.a, c.b);
        // The comparison may return any magnitude, so (got > 0) - (got < 0) folds it to -1, 0 or 1
        // before it meets the table; "x100" against "x99" gives some positive number, which
        // becomes 1.
        EXPECT_EQ((got > 0) - (got < 0), c.expected) << kwz::WideToUtf8(c.a) << " vs " << kwz::WideToUtf8(c.b);
    }
}
