/*
 * Tests the setup package format end to end: files are built into a package through the fixture,
 * opened with TSetupPackageReader from memory, disk or a module resource, and checked by name
 * lookup, extraction and in-place location. The helpers also take a package apart by hand. The
 * 12-byte header holds the magic, the payload checksum at offset 4 and the payload size at offset
 * 8, both little-endian. The body behind it is enciphered with RC4 keyed from the seed and holds
 * an LZMA stream of the payload. This lets tests damage, truncate or rebuild a package, and
 * OpenError turns each exception kind into a prefixed message so expectations compare plain
 * strings.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/package/lzma.h"
#include "core/package/package_builder.h"
#include "core/package/package_reader.h"
#include "core/package/setup_package.h"
#include "package_fixture.h"
#include "lib/crc32.h"
#include "lib/rc4.h"
#include "lib/streams.h"
#include "lib/strings.h"

#ifdef _WIN32
#include <windows.h>
#endif

using namespace kwz;

namespace {

using Bytes = std::vector<uint8_t>;
using TFiles = std::vector<std::pair<std::wstring, Bytes>>;

// The seed that Build and Open use by default; a package only opens with the seed it was built
// with, as WrongSeedDoesNotOpen shows.
constexpr uint32_t kSeed = 0x2F6B9D13;

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Deterministic filler. The i >> 7 term shifts the byte sequence every 128 positions, so the data
// does not simply repeat every 256 bytes, and the salt keeps files built with the same length
// apart.
Bytes Pattern(size_t n, unsigned salt) {
    Bytes out(n);
    for (size_t i = 0; i < n; ++i) out[i] = static_cast<uint8_t>((i * 31 + salt) ^ (i >> 7));
    return out;
}

Bytes Build(const TFiles& files, uint32_t seed = kSeed, int level = 4) {
    return test_packages::BuildPackageBytes(files, seed, level);
}

// The memory stream dies when this returns, yet the reader is used afterwards, so everything the
// reader serves is taken in while it is constructed.
std::unique_ptr<TSetupPackageReader> Open(const Bytes& package, uint32_t seed = kSeed) {
    TMemoryStream stream(package);
    return std::make_unique<TSetupPackageReader>(stream, seed);
}

// p[3] is widened before the shift so bit 31 is never shifted into a signed int; bytes 44 33 22 11
// give 0x11223344.
uint32_t LE32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }

void PutLE32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// The bytes behind the header, run through the package's cipher (which is
// its own inverse).
Bytes Cipher(const Bytes& package, uint32_t seed = kSeed) {
    // A fresh keystream from SetupPackageCipher(seed) lines its first byte up with the first body
    // byte, right after the header.
    Bytes body(package.begin() + kSetupPackageHeaderSize, package.end());
    TRC4State state = SetupPackageCipher(seed);
    TRC4::Crypt(state, body.data(), body.data(), body.size());
    return body;
}

// Keeps the header of package as it is (magic, checksum, size) and enciphers plainStream behind
// it. Tests can then alter the decoded stream while the header still makes its old claims.
Bytes WithBody(const Bytes& package, const Bytes& plainStream, uint32_t seed = kSeed) {
    Bytes out(package.begin(), package.begin() + kSetupPackageHeaderSize);
    Bytes body = plainStream;
    TRC4State state = SetupPackageCipher(seed);
    TRC4::Crypt(state, body.data(), body.data(), body.size());
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// A package around any payload, with a correct header.
Bytes PackagePayload(const Bytes& payload) {
    TMemoryStream source(payload);
    TMemoryStream stream;
    // Compressed at level 4, the same level the fixture's default build uses.
    LZMACompress(source, stream, 4);
    Bytes header(kSetupPackageHeaderSize);
    std::copy(kSetupPackageMagic.begin(), kSetupPackageMagic.end(), header.begin());
    // Checksum and size are computed over the raw payload, so the header checks pass and only the
    // parsing of the payload's table decides the outcome.
    PutLE32(header.data() + 4, TKWZHashCRC32::Calculate(payload.data(), payload.size()));
    PutLE32(header.data() + 8, static_cast<uint32_t>(payload.size()));
    return WithBody(header, stream.Bytes());
}

// The decoded payload of a package, read with the plain decoder.
Bytes PayloadOf(const Bytes& package) {
    TMemoryStream stream(Cipher(package));
    TMemoryStream payload;
    // The header's size field tells the decoder how many bytes to produce.
    LZMADecompress(stream, payload, LE32(package.data() + 8));
    return payload.Bytes();
}

// Records a failure when the name is absent and returns an empty vector, so one missing file does
// not stop the rest of a test.
Bytes ExtractBytes(TSetupPackageReader& reader, const std::wstring& name) {
    std::unique_ptr<TMemoryStream> stream;
    EXPECT_TRUE(reader.Extract(name, stream)) << WideToUtf8(name);
    if (!stream) return {};
    // An extracted stream is handed out rewound to its start.
    EXPECT_EQ(stream->Position(), 0);
    return stream->Bytes();
}

// The message of the error that opening the package raises.
std::string OpenError(const Bytes& package) {
    // Returns "(opened)" when construction succeeds; exception types not caught here escape and
    // fail the calling test.
    try {
        Open(package);
    } catch (const ESetupPackageReadError& e) {
        return std::string("package: ") + e.what();
    } catch (const EReadError& e) {
        return std::string("read: ") + e.what();
    } catch (const EInvalidOperation& e) {
        return std::string("operation: ") + e.what();
    }
    return "(opened)";
}

const std::string kCorrupted = "package: Package was corrupted";
const std::string kReadError = "read: Stream read error";

// Covers a large file, an empty file, a name outside the BMP and an empty name. Offsets run in
// insertion order: Install.xml at 0 (10 bytes), Deutsch.lng at 10, empty.txt at 100010 with size
// 0, and the next file also at 100010.
TEST(SetupPackage, RoundTripServesEveryFileByName) {
    TFiles files = {{L"Install.xml", Text("<Install/>")},
                    {L"Languages\\Deutsch.lng", Pattern(100000, 1)},
                    {L"empty.txt", {}},
                    {L"Gr\u00FC\u00DFe \u0444\u0430\u0439\u043B \U0001F600.txt", Pattern(3000, 2)},
                    {L"", Text("no name")}};
    Bytes package = Build(files);
    auto reader = Open(package);
    ASSERT_EQ(reader->FileTable().Count(), files.size());
    int64_t offset = 0;
    for (size_t i = 0; i < files.size(); ++i) {
        const auto& item = reader->FileTable().Items(i);
        EXPECT_EQ(item.FileName, files[i].first);
        EXPECT_EQ(item.Offset, offset);
        EXPECT_EQ(item.Size, static_cast<int64_t>(files[i].second.size()));
        EXPECT_EQ(ExtractBytes(*reader, files[i].first), files[i].second);
        offset += item.Size;
    }
}

TEST(SetupPackage, HeaderAndStreamLayout) {
    Bytes package = Build({{L"a", Text("abc")}});
    // Magic at offset 0, checksum of the decoded payload at 4, payload size at 8.
    EXPECT_EQ(Bytes(package.begin(), package.begin() + 4), Text("IPK5"));
    Bytes payload = PayloadOf(package);
    EXPECT_EQ(LE32(package.data() + 4), TKWZHashCRC32::Calculate(payload.data(), payload.size()));
    EXPECT_EQ(LE32(package.data() + 8), payload.size());
    // The keystream starts with the property bytes of level 4 (the
    // dictionary sized to the small payload: 64 KiB).
    Bytes plain = Cipher(package);
    EXPECT_EQ(Bytes(plain.begin(), plain.begin() + 5), (Bytes{0x5D, 0x00, 0x00, 0x01, 0x00}));
    // The key is the seed's bytes, little-endian first.
    EXPECT_EQ(SetupPackageKey(0x11223344), (std::array<uint8_t, 4>{0x44, 0x33, 0x22, 0x11}));
    // The builder derives the same key from the seed as SetupPackageKey.
    TSetupPackageBuilder builder(0x11223344);
    EXPECT_EQ(builder.Key(), (std::array<uint8_t, 4>{0x44, 0x33, 0x22, 0x11}));
}

TEST(SetupPackage, EmptyPackage) {
    Bytes package = Build({});
    // With no files, the payload is only the table: a 4-byte count of 0, followed by the table's
    // length 4.
    EXPECT_EQ(PayloadOf(package), (Bytes{0, 0, 0, 0, 4, 0, 0, 0}));
    auto reader = Open(package);
    EXPECT_EQ(reader->FileTable().Count(), 0u);
    EXPECT_EQ(reader->Data().Size(), 8);
    EXPECT_FALSE(reader->Contains(L""));
}

// n + 4 + (2 + 2 * 13 + 16) + 4: the file, the count, one entry, the length.
TEST(SetupPackage, PayloadSizeOfOneFile) {
    for (size_t n : {size_t(0), size_t(1), size_t(5000)}) {
        Bytes package = Build({{L"Uninstall.ini", Pattern(n, 3)}});
        // For n = 5000 this gives 5000 + 4 + 44 + 4 = 5052, where 13 is the length of
        // "Uninstall.ini" in two-byte characters.
        size_t expected = n + 4 + (2 + 2 * 13 + 16) + 4;
        EXPECT_EQ(LE32(package.data() + 8), expected);
        auto reader = Open(package);
        EXPECT_EQ(reader->Data().Size(), static_cast<int64_t>(expected));
        ASSERT_EQ(reader->FileTable().Count(), 1u);
        EXPECT_EQ(reader->FileTable().Items(0).Offset, 0);
        EXPECT_EQ(reader->FileTable().Items(0).Size, static_cast<int64_t>(n));
    }
}

TEST(SetupPackage, LookupIgnoresCaseAndTheFirstOfTwoNamesWins) {
    Bytes package = Build({{L"Uninstall.ini", Text("first")},
                           {L"UNINSTALL.INI", Text("second")},
                           {L"Zero", {}},
                           {L"\u00C4rger.txt", Text("umlaut")}});
    auto reader = Open(package);
    EXPECT_TRUE(reader->Contains(L"uninstall.ini"));
    EXPECT_TRUE(reader->Contains(L"\u00C4rger.TXT"));
    // Lookup needs the whole name: neither a prefix nor a trailing space matches.
    EXPECT_FALSE(reader->Contains(L"Uninstall.in"));
    EXPECT_FALSE(reader->Contains(L"Uninstall.ini "));
    EXPECT_EQ(ExtractBytes(*reader, L"uninstall.INI"), Text("first"));
    EXPECT_EQ(ExtractBytes(*reader, L"ZERO"), Bytes{});
#ifdef _WIN32
    // Letters beyond ASCII fold by the system's rules.
    EXPECT_TRUE(reader->Contains(L"\u00E4rger.TXT"));
    EXPECT_EQ(ExtractBytes(*reader, L"\u00E4RGER.txt"), Text("umlaut"));
#endif

    // A failed Extract leaves the caller's stream pointer as it was, neither reset nor replaced.
    std::unique_ptr<TMemoryStream> untouched = std::make_unique<TMemoryStream>(Text("mine"));
    TMemoryStream* before = untouched.get();
    EXPECT_FALSE(reader->Extract(L"missing", untouched));
    EXPECT_EQ(untouched.get(), before);
}

TEST(SetupPackage, ExtractHandsOutIndependentCopies) {
    // 3 << 20 is 3 MiB. Flipping a byte of the first copy and shrinking it must not reach the
    // second extraction.
    Bytes package = Build({{L"a.bin", Pattern(3 << 20, 4)}, {L"b.bin", Text("bee")}});
    auto reader = Open(package);
    std::unique_ptr<TMemoryStream> one, two;
    ASSERT_TRUE(reader->Extract(L"a.bin", one));
    one->Bytes()[0] ^= 0xFF;
    one->SetSize(10);
    ASSERT_TRUE(reader->Extract(L"a.bin", two));
    EXPECT_EQ(two->Bytes(), Pattern(3 << 20, 4));
    EXPECT_EQ(ExtractBytes(*reader, L"b.bin"), Text("bee"));
}

// Locate hands out the bytes where they lie in the payload: the same place
// each time, untouched by what was done to an extracted copy.
TEST(SetupPackage, LocateServesTheBytesInPlace) {
    Bytes package = Build({{L"a.bin", Pattern(3 << 20, 4)}, {L"b.bin", Text("bee")}});
    auto reader = Open(package);
    std::unique_ptr<TMemoryStream> copy;
    ASSERT_TRUE(reader->Extract(L"a.bin", copy));
    copy->Bytes()[0] ^= 0xFF;
    const uint8_t* first = nullptr;
    const uint8_t* again = nullptr;
    size_t size = 0;
    ASSERT_TRUE(reader->Locate(L"A.BIN", first, size));
    EXPECT_EQ(Bytes(first, first + size), Pattern(3 << 20, 4));
    // Locate is case-insensitive and returns the same pointer each time, so it serves the bytes in
    // place rather than a copy.
    ASSERT_TRUE(reader->Locate(L"a.bin", again, size));
    EXPECT_EQ(again, first);
    ASSERT_TRUE(reader->Locate(L"b.bin", first, size));
    EXPECT_EQ(Bytes(first, first + size), Text("bee"));
    // A failed Locate leaves both out parameters untouched; they still describe b.bin.
    EXPECT_FALSE(reader->Locate(L"missing", first, size));
    EXPECT_EQ(Bytes(first, first + size), Text("bee"));
}

TEST(SetupPackage, MagicMustBeExact) {
    Bytes package = Build({{L"a", Text("abc")}});
    std::vector<Bytes> variants;
    // Three single-bit flips in each of the four magic bytes make 12 variants, plus the lowercase
    // spelling; all must be rejected as corruption, so the comparison is exact and case-sensitive.
    for (size_t i = 0; i < 4; ++i) {
        for (uint8_t flip : {0x01, 0x20, 0x80}) {
            Bytes v = package;
            v[i] ^= flip;
            variants.push_back(v);
        }
    }
    Bytes lower = package;
    std::copy_n("ipk5", 4, lower.begin());
    variants.push_back(lower);
    for (const Bytes& v : variants)
        EXPECT_EQ(OpenError(v), kCorrupted) << std::string(v.begin(), v.begin() + 4);
}

TEST(SetupPackage, TruncatedPackages) {
    Bytes package = Build({{L"a.bin", Pattern(50000, 5)}, {L"b.txt", Text("text")}});
    // A cut inside the header fails as a plain read error. Once the header is whole, every shorter
    // body counts as corruption, including cuts within the five property bytes (12 to 16).
    for (size_t cut = 0; cut < kSetupPackageHeaderSize; ++cut)
        EXPECT_EQ(OpenError(Bytes(package.begin(), package.begin() + cut)), kReadError) << cut;
    for (size_t cut : {size_t(12), size_t(13), size_t(16), size_t(17), size_t(18), package.size() / 2,
                       package.size() - 1})
        EXPECT_EQ(OpenError(Bytes(package.begin(), package.begin() + cut)), kCorrupted) << cut;
}

// Any changed byte of the range-coded data (from file offset 17) makes the
// package fail its checks. The last four bytes only settle the coder's final
// interval; a change there may leave every decoded byte intact, and then the
// package opens with its true content.
TEST(SetupPackage, ChangedRangeCodedByte) {
    TFiles files = {{L"a.bin", Pattern(20000, 6)}, {L"b.txt", Text("text")}};
    Bytes package = Build(files);
    for (size_t pos = 17; pos < package.size(); ++pos) {
        for (uint8_t flip : {0x01, 0x80}) {
            Bytes damaged = package;
            damaged[pos] ^= flip;
            std::string error = OpenError(damaged);
            // The last four bytes, for example positions 996 to 999 of a 1000-byte package, may
            // open unchanged; then the content must still be the true one.
            if (pos + 4 >= package.size() && error == "(opened)") {
                EXPECT_EQ(ExtractBytes(*Open(damaged), L"a.bin"), files[0].second);
                continue;
            }
            ASSERT_EQ(error, kCorrupted) << "offset " << pos << " flip " << int(flip);
        }
    }
}

TEST(SetupPackage, PropertiesByteAbove224) {
    Bytes package = Build({{L"a", Text("abc")}});
    // A properties byte is (pb * 5 + lp) * 9 + lc with pb and lp at most 4 and lc at most 8, so
    // 224 = (4 * 5 + 4) * 9 + 8 is the largest valid value. plain is rebuilt from the intact
    // package on each pass.
    for (uint8_t props : {uint8_t(225), uint8_t(255)}) {
        Bytes plain = Cipher(package);
        plain[0] = props;
        EXPECT_EQ(OpenError(WithBody(package, plain)), "operation: LZMA Error (4)");
    }
}

TEST(SetupPackage, BytesBehindTheStreamAreIgnored) {
    Bytes package = Build({{L"a", Text("abc")}});
    package.insert(package.end(), 5000, 0xCC);
    auto reader = Open(package);
    EXPECT_EQ(ExtractBytes(*reader, L"a"), Text("abc"));
}

// Payloads whose size and checksum match but whose table cannot be read.
TEST(SetupPackage, UnreadableTables) {
    // These payloads are too short to hold the four-byte table length at their end.
    EXPECT_EQ(OpenError(PackagePayload({})), kReadError);
    EXPECT_EQ(OpenError(PackagePayload(Text("abc"))), kReadError);
    // The last four bytes give a table length of 9, more than the seven bytes there are.
    EXPECT_EQ(OpenError(PackagePayload({0, 0, 0, 9, 0, 0, 0})), kReadError);
    // Four zero bytes are a table length of 0 and a count of 0 at once.
    EXPECT_EQ(Open(PackagePayload({0, 0, 0, 0}))->FileTable().Count(), 0u);
    // Table length pointing in front of the payload, and behind it.
    EXPECT_EQ(OpenError(PackagePayload({0, 0, 0, 0, 100, 0, 0, 0})), kReadError);
    EXPECT_EQ(OpenError(PackagePayload({0, 0, 0, 0, 0xF8, 0xFF, 0xFF, 0xFF})), kReadError);
    // A count of entries that the payload does not hold.
    EXPECT_EQ(OpenError(PackagePayload({1, 0, 0, 0, 4, 0, 0, 0})), kReadError);
    EXPECT_EQ(OpenError(PackagePayload({0xFF, 0xFF, 0xFF, 0x7F, 4, 0, 0, 0})), kReadError);
    // A count of 0 or less is an empty table.
    EXPECT_EQ(Open(PackagePayload({0xFF, 0xFF, 0xFF, 0xFF, 4, 0, 0, 0}))->FileTable().Count(), 0u);
}

// Entries that point outside the payload fail when they are extracted.
TEST(SetupPackage, EntriesOutsideThePayload) {
    struct Row {
        int64_t offset, size;
    };
    // Rows are a negative offset, a negative size, a size past the four data bytes, an offset past
    // them, and two pairs whose offset plus size overflows 64 bits.
    const Row rows[] = {{-1, 1}, {0, -1}, {0, 1000}, {1000, 0}, {0x7FFFFFFFFFFFFFFF, 1}, {1, 0x7FFFFFFFFFFFFFFF}};
    for (const Row& row : rows) {
        TSetupPackageFileTable table;
        auto& item = table.Add();
        item.FileName = L"x";
        item.Offset = row.offset;
        item.Size = row.size;
        TMemoryStream payload(Text("data"));
        // The table is appended after the four data bytes and followed by its own length, the same
        // layout the builder produces.
        payload.Seek(0, SeekOrigin::End);
        TMemoryStream tableBytes;
        table.SaveToStream(tableBytes);
        payload.WriteBuffer(tableBytes.Memory(), tableBytes.Bytes().size());
        uint8_t length[4];
        PutLE32(length, static_cast<uint32_t>(tableBytes.Bytes().size()));
        payload.WriteBuffer(length, 4);
        auto reader = Open(PackagePayload(payload.Bytes()));
        // Lookup goes by name only, so the entry is found even though its range is invalid; the
        // range is checked only when extracting.
        EXPECT_TRUE(reader->Contains(L"x"));
        std::unique_ptr<TMemoryStream> out;
        // The throw leaves out empty: no partial stream is handed back.
        EXPECT_THROW(reader->Extract(L"x", out), EReadError) << row.offset << " " << row.size;
        EXPECT_FALSE(out);
    }
}

TEST(SetupPackage, HeaderSizeLargerThanTheStreamHolds) {
    Bytes package = Build({{L"a", Text("abc")}});
    // Every claimed size that differs from the true one is caught as corruption, whether it is
    // huge, has its top bit set, is somewhat larger, or is zero.
    for (uint32_t size : {0xFFFFFFFFu, 0x80000000u, 1000u, 0u}) {
        Bytes v = package;
        PutLE32(v.data() + 8, size);
        EXPECT_EQ(OpenError(v), kCorrupted) << size;
    }
}

// Claimed sizes are checked before anything is decoded: against the bound the
// caller gives, and against what LZMA can make of the bytes behind the header.
TEST(SetupPackage, ClaimedSizeBeyondWhatThePackageMayHold) {
    Bytes package = Build({{L"Uninstall.ini", Pattern(5000, 4)}});
    const uint32_t size = LE32(package.data() + 8);
    auto openBounded = [](const Bytes& bytes, uint64_t bound) {
        TMemoryStream stream(bytes);
        TSetupPackageReader reader(stream, kSeed, bound);
    };
    // The bound is inclusive: a claim equal to it opens, and one byte less refuses it with a
    // message that names both numbers.
    EXPECT_NO_THROW(openBounded(package, size));
    try {
        openBounded(package, size - 1);
        ADD_FAILURE() << "a payload over the bound opened";
    } catch (const ESetupPackageTooLargeError& e) {
        EXPECT_EQ(std::string(e.what()), "Package was refused: it claims " + std::to_string(size) +
                                             " bytes of content, more than the " + std::to_string(size - 1) +
                                             " bytes that a package of its kind may hold");
    }

    // A data package claiming just over 64 MiB, with enough bytes behind the
    // header for LZMA to make that much: refused by the bound alone.
    Bytes claimsMore = package;
    // The 9000 filler bytes give LZMA enough input to make the claimed size, so the expansion
    // check passes and only the bound refuses the package.
    claimsMore.resize(claimsMore.size() + 9000, 0x5A);
    PutLE32(claimsMore.data() + 8, static_cast<uint32_t>(kDataPackageMaxPayload + 1));
    EXPECT_THROW(openBounded(claimsMore, kDataPackageMaxPayload), ESetupPackageTooLargeError);

    // More than LZMA can make of the bytes there are: damaged, whatever the bound.
    Bytes tooFew = package;
    const uint64_t coded = package.size() - kSetupPackageHeaderSize;
    // One byte above (coded + slack) * max expansion, the most the reader accepts from this many
    // coded bytes.
    PutLE32(tooFew.data() + 8, static_cast<uint32_t>((coded + kLzmaExpansionSlack) * kLzmaMaxExpansion + 1));
    EXPECT_EQ(OpenError(tooFew), kCorrupted);
}

// The densest stream the encoder makes (one byte value, longest matches)
// stays within the expansion the reader allows.
TEST(SetupPackage, DensestStreamStillOpens) {
    // 8 MiB of zeros at level 9; the check that follows confirms a ratio above 6000:1 before
    // relying on it.
    Bytes zeros(size_t(8) << 20, 0);
    Bytes package = Build({{L"zeros", zeros}}, kSeed, 9);
    const uint64_t coded = package.size() - kSetupPackageHeaderSize;
    EXPECT_GT(zeros.size(), coded * 6000) << "not a dense stream: " << coded << " bytes";
    auto reader = Open(package);
    EXPECT_EQ(reader->FileTable().Items(0).Size, static_cast<int64_t>(zeros.size()));
}

TEST(SetupPackage, WrongSeedDoesNotOpen) {
    Bytes package = Build({{L"a", Text("abc")}}, 1234);
    EXPECT_NO_THROW(Open(package, 1234));
    // Any Exception will do: a wrong key may fail at the magic, in the decoder or at the checksum.
    EXPECT_THROW(Open(package, 1235), Exception);
}

TEST(SetupPackage, BuilderIsDoneAfterCommit) {
    TSetupPackageBuilder builder(kSeed);
    TMemoryStream file(Text("x"));
    builder.Add(file, L"x");
    TMemoryStream out;
    builder.Commit(out, 4);
    // Rewinding the file means the next Add fails because of the builder's state, not because the
    // stream is exhausted.
    file.SetPosition(0);
    EXPECT_THROW(builder.Add(file, L"y"), EInvalidOperation);
    TMemoryStream again;
    EXPECT_THROW(builder.Commit(again, 4), EInvalidOperation);
    // The refused second Commit writes nothing to its target.
    EXPECT_EQ(again.Size(), 0);
    EXPECT_EQ(ExtractBytes(*Open(out.Bytes()), L"x"), Text("x"));
}

// A stream that cannot deliver its bytes leaves the builder as it was.
TEST(SetupPackage, FailedAddLeavesNoTrace) {
    TSetupPackageBuilder builder(kSeed);
    TMemoryStream first(Text("first"));
    builder.Add(first, L"first");
    TMemoryStream unread(Pattern(5000, 7));
    unread.SetPosition(100);  // not rewound: 100 bytes short
    EXPECT_THROW(builder.Add(unread, L"short"), EReadError);
    TMemoryStream last(Text("last"));
    builder.Add(last, L"last");
    TMemoryStream out;
    builder.Commit(out, 4);
    auto reader = Open(out.Bytes());
    ASSERT_EQ(reader->FileTable().Count(), 2u);
    EXPECT_EQ(ExtractBytes(*reader, L"first"), Text("first"));
    EXPECT_EQ(ExtractBytes(*reader, L"last"), Text("last"));
    // The offset of "last" is 5, the length of "first", so the failed Add reserved no space in the
    // payload.
    EXPECT_EQ(reader->FileTable().Items(1).Offset, 5);
}

TEST(SetupPackage, NamesUpToTheEntryLimit) {
    TSetupPackageBuilder builder(kSeed);
    TMemoryStream file(Text("x"));
    std::wstring longest(TSetupPackageFileTableItem::MaxNameLength, L'n');
    builder.Add(file, longest);
    // Rewound so the failure below comes only from the one-character-too-long name.
    file.SetPosition(0);
    EXPECT_THROW(builder.Add(file, longest + L"n"), EInvalidOperation);
    TMemoryStream out;
    builder.Commit(out, 4);
    EXPECT_EQ(ExtractBytes(*Open(out.Bytes()), longest), Text("x"));
}

std::wstring TempPath(const std::string& name) {
    return Utf8ToWide(testing::TempDir()) + L"/" + Utf8ToWide(name);
}

// From a file: replaced when committed again, and readable while another
// handle holds it open for writing.
TEST(SetupPackage, FilesOnDisk) {
    std::wstring path = TempPath("setup_package_test.ipk");
    {
        // A larger stale file is written first, so Commit has to replace what already lies at that
        // path.
        TFileStream stale(path, FileMode::Create);
        stale.WriteBuffer(Pattern(100000, 9).data(), 100000);
    }
    TSetupPackageBuilder builder(kSeed);
    TMemoryStream file(Text("content"));
    builder.Add(file, L"Uninstall.ini");
    builder.Commit(path, 4);
    {
        // The reader opens the file while another handle holds it open for reading and writing, so
        // its open must allow that sharing.
        TFileStream writer(path, FileMode::OpenReadWrite);
        TSetupPackageReader reader(path, kSeed);
        EXPECT_EQ(ExtractBytes(reader, L"Uninstall.ini"), Text("content"));
    }
    EXPECT_THROW(TSetupPackageReader(path + L".missing", kSeed), EFOpenError);
    // std::remove takes a narrow path, so the wide path is converted first.
    std::remove(NativePath(path).c_str());
}

#ifdef _WIN32
// From an RCDATA resource: a copy of this program gets one and is loaded as a
// data file.
TEST(SetupPackage, ResourceOfAModule) {
    wchar_t self[MAX_PATH];
    ASSERT_GT(GetModuleFileNameW(nullptr, self, MAX_PATH), 0u);
    std::wstring copy = TempPath("setup_package_resource.exe");
    // Resources are written into a copy, since the running executable's own file is in use.
    ASSERT_TRUE(CopyFileW(self, copy.c_str(), FALSE));
    Bytes package = Build({{L"Install.xml", Text("<Install/>")}});
    HANDLE update = BeginUpdateResourceW(copy.c_str(), FALSE);
    ASSERT_NE(update, nullptr);
    // An RCDATA resource named SETUP with neutral language, which the reader finds by name below.
    ASSERT_TRUE(UpdateResourceW(update, RT_RCDATA, L"SETUP", MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL),
                                package.data(), static_cast<DWORD>(package.size())));
    ASSERT_TRUE(EndUpdateResourceW(update, FALSE));
    // Loaded as a data file, so its resources can be read without running any of its code.
    HMODULE module = LoadLibraryExW(copy.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module, nullptr);
    {
        TSetupPackageReader reader(module, L"SETUP", kSeed);
        EXPECT_EQ(ExtractBytes(reader, L"install.xml"), Text("<Install/>"));
        // A resource name that is absent raises the same open error as a missing file.
        EXPECT_THROW(TSetupPackageReader(module, L"PRODUCT", kSeed), EFOpenError);
    }
    // The inner scope ends the reader before the module's memory is released.
    FreeLibrary(module);
    DeleteFileW(copy.c_str());
}
#endif

}  // namespace
