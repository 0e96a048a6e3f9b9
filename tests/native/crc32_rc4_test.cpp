#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "lib/crc32.h"
#include "lib/rc4.h"

using namespace kwz;

namespace {

std::vector<uint8_t> RandomBytes(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> v(n);
    for (auto& b : v) b = static_cast<uint8_t>(rng());
    return v;
}

TEST(CRC32, CheckValues) {
    EXPECT_EQ(TKWZHashCRC32::Calculate("123456789", 9), 0x89A1897Fu);
    EXPECT_EQ(TKWZHashCRC32::Calculate("abc", 3), 0x2C17398Cu);
    EXPECT_EQ(TKWZHashCRC32::Calculate("", 0), 0u);
    TKWZHashCRC32 hash;
    EXPECT_EQ(hash.Value(), 0u);
    hash.Update("1234", 4);
    hash.Update("56789", 5);
    EXPECT_EQ(hash.Value(), 0x89A1897Fu);
    hash.Reset();
    hash.Update("abc", 3);
    EXPECT_EQ(hash.Value(), 0x2C17398Cu);
}

// The fast paths (slicing tables, carry-less multiplication) must agree with
// the one-table rule at every length around their block sizes, at every
// alignment, and when continuing from a register that is not zero.
TEST(CRC32, FastPathsMatchTheByteRule) {
    std::vector<uint8_t> data = RandomBytes(70000, 1);
    const size_t lengths[] = {0, 1, 7, 8, 15, 16, 63, 64, 65, 127, 255, 256, 257, 319, 320, 1000, 4099, 65536, 69990};
    for (size_t length : lengths) {
        for (size_t offset = 0; offset < 8; ++offset) {
            for (uint32_t start : {0u, 0xFFFFFFFFu, 0x12345678u}) {
                ASSERT_EQ(TKWZHashCRC32::Calculate(data.data() + offset, length, start),
                          TKWZHashCRC32::CalculateBytewise(data.data() + offset, length, start))
                    << "length " << length << " offset " << offset << " start " << start;
            }
        }
    }
    // Pieces of any size give the register of the whole.
    TKWZHashCRC32 pieces;
    std::mt19937 rng(2);
    for (size_t pos = 0; pos < data.size();) {
        size_t n = std::min<size_t>(data.size() - pos, rng() % 3000);
        pieces.Update(data.data() + pos, n);
        pos += n;
    }
    EXPECT_EQ(pieces.Value(), TKWZHashCRC32::CalculateBytewise(data.data(), data.size()));
}

std::vector<uint8_t> Crypt(const std::string& key, const std::string& text) {
    TRC4State state;
    TRC4::Initialize(state, reinterpret_cast<const uint8_t*>(key.data()), key.size());
    std::vector<uint8_t> out(text.size());
    TRC4::Crypt(state, text.data(), out.data(), text.size());
    return out;
}

// Published test vectors of the cipher.
TEST(RC4, KnownKeystreams) {
    EXPECT_EQ(Crypt("Key", "Plaintext"),
              (std::vector<uint8_t>{0xBB, 0xF3, 0x16, 0xE8, 0xD9, 0x40, 0xAF, 0x0A, 0xD3}));
    EXPECT_EQ(Crypt("Wiki", "pedia"), (std::vector<uint8_t>{0x10, 0x21, 0xBF, 0x04, 0x20}));
    EXPECT_EQ(Crypt("Secret", "Attack at dawn"),
              (std::vector<uint8_t>{0x45, 0xA0, 0x1F, 0x64, 0x5F, 0xC3, 0x5B, 0x38, 0x35, 0x52, 0x54, 0x4B, 0x9B,
                                    0xF5}));
}

// Data processed in pieces, in place, gets the keystream of the whole, and a
// second pass with a fresh state restores the plain bytes.
TEST(RC4, ContinuousKeystreamInPlace) {
    const uint8_t key[4] = {0x13, 0x9D, 0x6B, 0x2F};
    std::vector<uint8_t> plain = RandomBytes(100000, 3);
    std::vector<uint8_t> whole(plain.size());
    TRC4State a;
    TRC4::Initialize(a, key, 4);
    TRC4::Crypt(a, plain.data(), whole.data(), plain.size());

    std::vector<uint8_t> pieces = plain;
    TRC4State b;
    TRC4::Initialize(b, key, 4);
    std::mt19937 rng(4);
    for (size_t pos = 0; pos < pieces.size();) {
        size_t n = std::min<size_t>(pieces.size() - pos, rng() % 70000);
        TRC4::Crypt(b, pieces.data() + pos, pieces.data() + pos, n);
        pos += n;
    }
    EXPECT_EQ(pieces, whole);
    EXPECT_EQ(a.I, b.I);
    EXPECT_EQ(a.J, b.J);
    EXPECT_EQ(0, std::memcmp(a.S, b.S, 256));

    TRC4State c;
    TRC4::Initialize(c, key, 4);
    TRC4::Crypt(c, pieces.data(), pieces.data(), pieces.size());
    EXPECT_EQ(pieces, plain);
}

}  // namespace
