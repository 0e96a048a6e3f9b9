#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "core/package/lzma.h"
#include "lib/exceptions.h"
#include "lib/reserved_memory.h"
#include "lib/streams.h"

using namespace kwz;

namespace {

using Bytes = std::vector<uint8_t>;

// Text-like data with repeats near and far, so that matches of many
// distances occur.
Bytes SampleData(size_t n, unsigned seed = 7) {
    std::mt19937 rng(seed);
    Bytes out;
    out.reserve(n);
    const char* words[] = {"alpha ", "beta ", "gamma ", "delta\r\n", "epsilon ", "zeta ", "eta\t", "theta "};
    while (out.size() < n) {
        if (out.size() > 5000 && rng() % 8 == 0) {
            size_t from = rng() % (out.size() - 100);
            size_t len = 10 + rng() % 90;
            for (size_t i = 0; i < len && out.size() < n; ++i) out.push_back(out[from + i]);
        } else if (rng() % 5 == 0) {
            out.push_back(static_cast<uint8_t>(rng()));
        } else {
            for (const char* p = words[rng() % 8]; *p && out.size() < n; ++p) out.push_back(static_cast<uint8_t>(*p));
        }
    }
    return out;
}

Bytes Compress(const Bytes& plain, int level = 4, const TPreprocessor& pre = {}) {
    TMemoryStream source(plain);
    TMemoryStream target;
    LZMACompress(source, target, level, pre);
    return target.Bytes();
}

Bytes Decompress(const Bytes& stream, uint64_t size, const TPreprocessor& pre = {}) {
    TMemoryStream source(stream);
    TMemoryStream target;
    LZMADecompress(source, target, size, pre);
    return target.Bytes();
}

Bytes DecompressToMemory(const Bytes& stream, uint64_t size, const TPreprocessor& pre = {}) {
    TMemoryStream source(stream);
    TReservedMemoryStream target(static_cast<size_t>(size));
    Bytes observed;
    LZMADecompressToMemory(source, target, size, pre, [&](const uint8_t* p, size_t n) {
        observed.insert(observed.end(), p, p + n);
    });
    Bytes out(target.Memory(), target.Memory() + target.Size());
    EXPECT_EQ(observed, out) << "the observer sees exactly the output";
    EXPECT_EQ(target.Position(), target.Size());
    return out;
}

std::string ErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const EInvalidOperation& e) {
        return e.what();
    }
    return "(no error)";
}

// Takes bytes until its capacity is reached, then fewer than offered.
class TLimitedStream : public TMemoryStream {
public:
    explicit TLimitedStream(size_t capacity) : capacity_(capacity) {}
    size_t Write(const void* buffer, size_t count) override {
        size_t room = capacity_ - std::min<size_t>(capacity_, Bytes().size());
        return TMemoryStream::Write(buffer, std::min(count, room));
    }

private:
    size_t capacity_;
};

TEST(LZMA, RoundTripAtEveryLevelBothDecoders) {
    Bytes plain = SampleData(300000);
    for (int level : {0, 1, 4, 5, 9}) {
        Bytes stream = Compress(plain, level);
        EXPECT_LT(stream.size(), plain.size() / 2) << "level " << level;
        EXPECT_EQ(Decompress(stream, plain.size()), plain) << "level " << level;
        EXPECT_EQ(DecompressToMemory(stream, plain.size()), plain) << "level " << level;
    }
    // Nothing in, the properties and the range coder's flush out.
    Bytes empty = Compress({});
    EXPECT_EQ(empty.size(), 5u + 5u);
    EXPECT_TRUE(Decompress(empty, 0).empty());
    EXPECT_TRUE(DecompressToMemory(empty, 0).empty());
}

// lc 3, lp 0, pb 2; the dictionary is no larger than the input needs (64 KiB
// is the smallest the encoder names), not the level's 4 MiB.
TEST(LZMA, LevelFourProperties) {
    Bytes stream = Compress(SampleData(1000));
    ASSERT_GE(stream.size(), 5u);
    EXPECT_EQ(Bytes(stream.begin(), stream.begin() + 5), (Bytes{0x5D, 0x00, 0x00, 0x01, 0x00}));
}

// Level 9 takes the settings that suit executables: property byte
// (pb 0 * 5 + lp 0) * 9 + lc 1.
TEST(LZMA, LevelNineProperties) {
    Bytes stream = Compress(SampleData(1000), 9);
    ASSERT_GE(stream.size(), 5u);
    EXPECT_EQ(stream[0], 1);
}

// The dictionary spans the whole input, beyond the level's own (64 KiB at
// level 1): a block that comes again 300 KiB later is coded as a match.
TEST(LZMA, DictionarySpansTheWholeInput) {
    std::mt19937 rng(11);
    Bytes block(300 << 10);
    for (uint8_t& b : block) b = static_cast<uint8_t>(rng());
    Bytes twice = block;
    twice.insert(twice.end(), block.begin(), block.end());
    Bytes stream = Compress(twice, 1);
    const uint32_t dictionary = uint32_t(stream[1]) | uint32_t(stream[2]) << 8 | uint32_t(stream[3]) << 16 |
                                uint32_t(stream[4]) << 24;
    EXPECT_GE(dictionary, twice.size());
    EXPECT_LT(stream.size(), block.size() + block.size() / 20);
    EXPECT_EQ(DecompressToMemory(stream, twice.size()), twice);
}

// The preprocessors see every compressed byte once, in stream order, the
// property bytes included; compressing with one and decompressing with its
// inverse restores the data.
TEST(LZMA, PreprocessorsSeeEveryCompressedByteOnce) {
    Bytes plain = SampleData(400000);
    Bytes reference = Compress(plain);

    Bytes seenWriting;
    size_t writeCalls = 0;
    Bytes masked = Compress(plain, 4, [&](uint8_t* p, size_t n) {
        seenWriting.insert(seenWriting.end(), p, p + n);
        ++writeCalls;
        for (size_t i = 0; i < n; ++i) p[i] ^= 0xA5;
    });
    EXPECT_EQ(seenWriting, reference);
    EXPECT_LT(writeCalls, reference.size() / 1000) << "called per block, not per byte";
    ASSERT_EQ(masked.size(), reference.size());
    for (size_t i = 0; i < masked.size(); ++i) ASSERT_EQ(masked[i], reference[i] ^ 0xA5);

    for (bool toMemory : {false, true}) {
        Bytes seenReading;
        auto unmask = [&](uint8_t* p, size_t n) {
            for (size_t i = 0; i < n; ++i) p[i] ^= 0xA5;
            seenReading.insert(seenReading.end(), p, p + n);
        };
        Bytes out = toMemory ? DecompressToMemory(masked, plain.size(), unmask) : Decompress(masked, plain.size(), unmask);
        EXPECT_EQ(out, plain);
        // Reading goes in blocks, so it may read past the end: whatever it
        // read is the stream's bytes in order.
        ASSERT_LE(seenReading.size(), reference.size());
        EXPECT_TRUE(std::equal(seenReading.begin(), seenReading.end(), reference.begin()));
    }
}

TEST(LZMA, UnsupportedPropertiesByte) {
    Bytes stream = Compress(SampleData(1000));
    stream[0] = 225;
    EXPECT_EQ(ErrorOf([&] { Decompress(stream, 1000); }), "LZMA Error (4)");
    EXPECT_EQ(ErrorOf([&] { DecompressToMemory(stream, 1000); }), "LZMA Error (4)");
    stream[0] = 255;
    EXPECT_EQ(ErrorOf([&] { DecompressToMemory(stream, 1000); }), "LZMA Error (4)");
    // 224 (lc 8, lp 4, pb 4) is a valid byte: the data just do not fit it.
    stream[0] = 224;
    EXPECT_EQ(ErrorOf([&] { Decompress(stream, 1000); }), "(no error)");
}

// Cut short anywhere, a stream decodes to fewer bytes without an error, and
// both decoders deliver the same bytes.
TEST(LZMA, ShortStreamsReturnFewerBytes) {
    Bytes plain = SampleData(200000);
    Bytes stream = Compress(plain);
    for (size_t cut : {size_t(0), size_t(1), size_t(3), size_t(5), size_t(6), size_t(10), size_t(100),
                       stream.size() / 2, stream.size() - 1}) {
        Bytes shortStream(stream.begin(), stream.begin() + cut);
        Bytes a = Decompress(shortStream, plain.size());
        Bytes b = DecompressToMemory(shortStream, plain.size());
        EXPECT_LT(a.size(), plain.size()) << "cut at " << cut;
        EXPECT_EQ(a, b) << "cut at " << cut;
        EXPECT_TRUE(std::equal(a.begin(), a.end(), plain.begin())) << "cut at " << cut;
    }
    // Bytes behind the stream are ignored; asking for fewer bytes gives those.
    Bytes longer = stream;
    longer.insert(longer.end(), 1000, 0x77);
    EXPECT_EQ(Decompress(longer, plain.size()), plain);
    EXPECT_EQ(DecompressToMemory(longer, plain.size()), plain);
    EXPECT_EQ(Decompress(stream, 1000), Bytes(plain.begin(), plain.begin() + 1000));
}

// Damaged data: whatever the decoder makes of it, decoding into memory gives
// exactly what decoding through a dictionary of the stored size gives.
TEST(LZMA, DamagedStreamsDecodeAlikeInBothDecoders) {
    Bytes plain = SampleData(200000);
    Bytes stream = Compress(plain);
    std::mt19937 rng(11);
    for (int round = 0; round < 60; ++round) {
        Bytes damaged = stream;
        size_t pos = 5 + rng() % (damaged.size() - 5);
        damaged[pos] ^= static_cast<uint8_t>(1 + rng() % 255);
        // Some rounds also claim a small dictionary, which the decoder
        // enforces on distances.
        if (round % 4 == 0) damaged[1] = damaged[2] = damaged[3] = damaged[4] = 0;
        EXPECT_EQ(Decompress(damaged, plain.size()), DecompressToMemory(damaged, plain.size()))
            << "byte " << pos << " round " << round;
    }
}

// A stored dictionary size below 4,096 decodes with 4,096 bytes: distances up
// to that still resolve.
TEST(LZMA, TinyDictionarySizeMeansFourKiB) {
    Bytes block = SampleData(4000, 3);
    Bytes plain = block;
    plain.insert(plain.end(), block.begin(), block.end());  // distance 4000
    Bytes stream = Compress(plain);
    stream[1] = 16;
    stream[2] = stream[3] = stream[4] = 0;
    EXPECT_EQ(Decompress(stream, plain.size()), plain);
    EXPECT_EQ(DecompressToMemory(stream, plain.size()), plain);
}

TEST(LZMA, TargetTakingFewerBytesIsWriteError) {
    Bytes plain = SampleData(200000);
    for (size_t capacity : {size_t(0), size_t(3), size_t(5), size_t(1000)}) {
        TMemoryStream source(plain);
        TLimitedStream target(capacity);
        EXPECT_EQ(ErrorOf([&] { LZMACompress(source, target, 4); }), "LZMA Error (9)") << capacity;
    }
    Bytes stream = Compress(plain);
    TMemoryStream source(stream);
    TLimitedStream target(70000);
    EXPECT_EQ(ErrorOf([&] { LZMADecompress(source, target, plain.size()); }), "LZMA Error (9)");
    EXPECT_EQ(target.Bytes(), Bytes(plain.begin(), plain.begin() + 70000)) << "what was written stays";
}

// Reads up to a point, then fails.
class TFailingStream : public TMemoryStream {
public:
    TFailingStream(std::vector<uint8_t> bytes, size_t failAt) : TMemoryStream(std::move(bytes)), failAt_(failAt) {}
    size_t Read(void* buffer, size_t count) override {
        if (static_cast<size_t>(Position()) + count > failAt_) throw EReadError();
        return TMemoryStream::Read(buffer, count);
    }

private:
    size_t failAt_;
};

// Errors of the streams pass through the codec to the caller unchanged.
TEST(LZMA, StreamErrorsPassThroughTheCodec) {
    Bytes plain = SampleData(300000);
    TFailingStream source(plain, 100000);
    TMemoryStream target;
    EXPECT_THROW(LZMACompress(source, target, 4), EReadError);

    plain = SampleData(2000000);
    Bytes stream = Compress(plain);
    ASSERT_GT(stream.size(), 2u * 65536);
    TFailingStream compressed(stream, stream.size() - 1);
    TMemoryStream out;
    EXPECT_THROW(LZMADecompress(compressed, out, plain.size()), EReadError);
    compressed.SetPosition(0);
    TReservedMemoryStream memory(plain.size());
    EXPECT_THROW(LZMADecompressToMemory(compressed, memory, plain.size()), EReadError);
    EXPECT_GT(memory.Size(), 0) << "what was decoded stays";
}

#ifndef _WIN32

bool HaveXz() { return std::system("xz --version >/dev/null 2>&1") == 0; }

Bytes ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The stream behind the 5 property bytes is raw LZMA1 as another
// implementation reads and writes it.
TEST(LZMA, InteroperatesWithRawLZMA1OfXz) {
    if (!HaveXz()) GTEST_SKIP() << "xz is not installed";
    std::string dir = testing::TempDir();
    std::string raw = dir + "/lzma_interop.raw";
    std::string out = dir + "/lzma_interop.out";
    std::string in = dir + "/lzma_interop.in";
    const std::string xz = "xz --format=raw --lzma1=lc=3,lp=0,pb=2,dict=4MiB -c ";
    Bytes plain = SampleData(500000);

    Bytes ours = Compress(plain);
    WriteFile(raw, Bytes(ours.begin() + 5, ours.end()));
    // Our stream carries no end marker, so xz reports the missing end after
    // it has written every byte; the bytes are what counts.
    std::system((xz + "-d <" + raw + " >" + out + " 2>/dev/null").c_str());
    EXPECT_EQ(ReadFile(out), plain);

    WriteFile(in, plain);
    ASSERT_EQ(std::system((xz + "<" + in + " >" + raw).c_str()), 0);
    Bytes theirs = {0x5D, 0x00, 0x00, 0x40, 0x00};
    Bytes body = ReadFile(raw);
    theirs.insert(theirs.end(), body.begin(), body.end());
    EXPECT_EQ(Decompress(theirs, plain.size()), plain);
    EXPECT_EQ(DecompressToMemory(theirs, plain.size()), plain);
    std::remove(raw.c_str());
    std::remove(out.c_str());
    std::remove(in.c_str());
}

#endif

}  // namespace
