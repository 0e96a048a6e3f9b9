// MD5 digests through CryptoAPI.
#include "lib/win/md5.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>

#include "lib/exceptions.h"
#include "lib/strings.h"
#include "scratch_folder.h"

namespace {

// The hex text is turned into UTF-8 so it can be compared with the narrow literals below.
std::string Hex(const kwz::TMD5Digest& digest) { return kwz::WideToUtf8(kwz::MD5ToHex(digest)); }

kwz::TMemoryStream Stream(const std::string& text) {
    return kwz::TMemoryStream(std::vector<uint8_t>(text.begin(), text.end()));
}

TEST(Md5, DigestsOfKnownTextsFromTheStreamPosition) {
    struct Case {
        std::string text;
        const char* digest;
    };
    const Case cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"The quick brown fox jumps over the lazy dog", "9e107d9d372bb6826bd81d3542a419d6"},
        // More than one read buffer.
        {std::string(1000000, 'a'), "7707d6ae4e027c70eea2a935c2296f21"},
    };
    for (const Case& c : cases) {
        // The four bytes of "skip" come before the text. Starting at position 4 means only the
        // text is digested.
        kwz::TMemoryStream stream = Stream("skip" + c.text);
        stream.SetPosition(4);
        EXPECT_EQ(Hex(kwz::MD5OfStream(stream)), c.digest) << c.text.size();
        // Hashing reads the stream through to its end.
        EXPECT_EQ(stream.Position(), stream.Size());
    }
}

// A stream whose reads fail (deliver nothing) after the first bytes, as a
// file read fails on a locked region.
class TFailingStream : public kwz::TMemoryStream {
public:
    using kwz::TMemoryStream::TMemoryStream;
    // This stops delivering once three bytes have been read, and never hands out more than three
    // before that.
    size_t Read(void* buffer, size_t count) override {
        if (Position() >= 3) return 0;
        return kwz::TMemoryStream::Read(buffer, std::min<size_t>(count, 3));
    }
};

TEST(Md5, StreamThatStopsBeforeItsEndIsAReadError) {
    TFailingStream stream(std::vector<uint8_t>(10, 'a'));
    // Only 3 of the 10 bytes arrive, so the short read is reported as an EReadError instead of a
    // digest of fewer bytes.
    EXPECT_THROW(kwz::MD5OfStream(stream), kwz::EReadError);
}

TEST(Md5, DigestOfAFileThatOthersHoldOpen) {
    TScratchFolder folder;
    const std::wstring file = folder.File(L"fox.txt", "The quick brown fox jumps over the lazy dog");
    // This second handle shares read and write access, so MD5OfFile has to open the file alongside
    // a writer that holds it open.
    HANDLE other = CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    EXPECT_EQ(Hex(kwz::MD5OfFile(file)), "9e107d9d372bb6826bd81d3542a419d6");
    CloseHandle(other);
    // A file that does not exist fails to open with EFOpenError.
    EXPECT_THROW(kwz::MD5OfFile(folder.Path() + L"missing.txt"), kwz::EFOpenError);
}

}  // namespace
