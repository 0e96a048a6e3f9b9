/*
 * Tests ReadUninstallRecords, which turns the raw bytes of an uninstall list into its records in
 * key order, or throws ESetupPackageReadError with the message "Package was corrupted". Encoded
 * builds each input from wide text in a chosen encoding, with or without a byte order mark, and
 * Read passes a byte vector to the pointer-and-size call. The first test accepts the written form
 * in UTF-16LE and UTF-8, and also an empty list. The second test feeds forms the installation
 * never writes and expects each one to throw.
 */
#include "core/package/uninstall_records.h"

#include <gtest/gtest.h>

#include "core/package/setup_package.h"
#include "lib/ini_file.h"
#include "lib/strings.h"
#include "lib/text_encoding.h"

namespace {

using Bytes = std::vector<uint8_t>;

// With mark false the body is returned bare, which the "without mark" cases use to show that a
// missing mark alone is refused.
Bytes Encoded(const std::wstring& text, kwz::TKWZTextEncoding encoding, bool mark = true) {
    Bytes bytes = mark ? kwz::ByteOrderMark(encoding) : Bytes();
    const Bytes body = kwz::EncodeText(text, encoding);
    bytes.insert(bytes.end(), body.begin(), body.end());
    return bytes;
}

// "Uninstall.ini" as the installation writes it: the choices, then the list,
// whose "Count" follows the first record.
const wchar_t kWritten[] =
    L"[Common]\r\nRemoveBackups=1\r\n\r\n"
    L"[Uninstall]\r\n0=YAVO.exe\r\nCount=3\r\n1=Plugins\\a.dll\r\n2=Uninstall.exe\r\n\r\n";

std::vector<std::wstring> Read(const Bytes& bytes) { return ReadUninstallRecords(bytes.data(), bytes.size()); }

}  // namespace

TEST(UninstallRecords, ReadsTheListAsTheInstallationWritesIt) {
    const std::vector<std::wstring> expected = {L"YAVO.exe", L"Plugins\\a.dll", L"Uninstall.exe"};
    EXPECT_EQ(Read(Encoded(kWritten, kwz::TKWZTextEncoding::UTF16LE)), expected);
    EXPECT_EQ(Read(Encoded(kWritten, kwz::TKWZTextEncoding::UTF8)), expected);
    // Count=0 with no numbered keys is a valid empty list, unlike the "no count" case, which has
    // records but no Count.
    EXPECT_TRUE(Read(Encoded(L"[Uninstall]\r\nCount=0\r\n", kwz::TKWZTextEncoding::UTF16LE)).empty());
}

// Whatever the installation cannot have written is refused as a damaged
// package, before a single record is used; a huge count costs no time.
TEST(UninstallRecords, RefusesEveryOtherForm) {
    // A fixed-seed linear congruential generator fills 4096 bytes, so each run feeds the same
    // "random" input and a failure can be repeated.
    Bytes random(4096);
    uint32_t state = 12345;
    for (uint8_t& b : random) {
        state = state * 1103515245u + 12345u;
        b = static_cast<uint8_t>(state >> 16);
    }
    const auto utf16 = [](const std::wstring& text) { return Encoded(text, kwz::TKWZTextEncoding::UTF16LE); };
    // Dropping the last byte leaves an odd byte count, which cannot hold whole UTF-16 units.
    Bytes odd = utf16(kWritten);
    odd.pop_back();
    // "count one too many" claims two records when only key 0 exists; "a key missing" claims three
    // with keys 0, 1 and 3, so key 2 is absent.
    const struct {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"random bytes", random},
        {"UTF-16 without mark", Encoded(kWritten, kwz::TKWZTextEncoding::UTF16LE, false)},
        {"ANSI without mark", Encoded(kWritten, kwz::TKWZTextEncoding::UTF8, false)},
        {"odd UTF-16", odd},
        {"empty", {}},
        {"no list", utf16(L"[Common]\r\nRemoveBackups=1\r\n")},
        {"no count", utf16(L"[Uninstall]\r\n0=YAVO.exe\r\n")},
        {"negative count", utf16(L"[Uninstall]\r\n0=YAVO.exe\r\nCount=-1\r\n")},
        {"count not a number", utf16(L"[Uninstall]\r\n0=YAVO.exe\r\nCount=one\r\n")},
        {"count beyond the records", utf16(L"[Uninstall]\r\n0=YAVO.exe\r\nCount=2147483647\r\n")},
        {"count one too many", utf16(L"[Uninstall]\r\n0=YAVO.exe\r\nCount=2\r\n")},
        {"a key missing", utf16(L"[Uninstall]\r\n0=a\r\nCount=3\r\n1=b\r\n3=d\r\n")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Returning normally reaches ADD_FAILURE; only ESetupPackageReadError is caught, so any
        // other exception type escapes and fails the test.
        try {
            Read(c.bytes);
            ADD_FAILURE() << "read";
        } catch (const ESetupPackageReadError& e) {
            EXPECT_EQ(kwz::WideToUtf8(e.Message()), "Package was corrupted");
        }
    }
}
