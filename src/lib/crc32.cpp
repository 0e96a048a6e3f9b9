#include "crc32.h"

#include <array>
#include <cstring>

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define KWZ_CRC32_CLMUL 1
#include <immintrin.h>
#endif

namespace kwz {
namespace {

constexpr uint32_t kPolynomial = 0x04C11DB7;

// Slicing tables: kTables[0] is the usual one-byte table (kTables[0][1] is the
// polynomial); kTables[k][b] is the register after byte b followed by k zero
// bytes, which lets eight bytes be folded in with eight independent lookups.
using TTable = std::array<uint32_t, 256>;

constexpr std::array<TTable, 8> MakeTables() {
    std::array<TTable, 8> t{};
    for (uint32_t b = 0; b < 256; ++b) {
        uint32_t r = b << 24;
        for (int bit = 0; bit < 8; ++bit) r = (r & 0x80000000u) ? (r << 1) ^ kPolynomial : (r << 1);
        t[0][b] = r;
    }
    for (size_t k = 1; k < 8; ++k)
        for (uint32_t b = 0; b < 256; ++b) t[k][b] = (t[k - 1][b] << 8) ^ t[0][t[k - 1][b] >> 24];
    return t;
}

constexpr std::array<TTable, 8> kTables = MakeTables();

inline uint32_t LoadBigEndian32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

uint32_t Bytewise(const uint8_t* p, size_t n, uint32_t crc) {
    while (n--) crc = (crc << 8) ^ kTables[0][(crc >> 24) ^ *p++];
    return crc;
}

uint32_t Slicing8(const uint8_t* p, size_t n, uint32_t crc) {
    while (n >= 8) {
        uint32_t a = crc ^ LoadBigEndian32(p);
        crc = kTables[7][a >> 24] ^ kTables[6][(a >> 16) & 0xFF] ^ kTables[5][(a >> 8) & 0xFF] ^
              kTables[4][a & 0xFF] ^ kTables[3][p[4]] ^ kTables[2][p[5]] ^ kTables[1][p[6]] ^
              kTables[0][p[7]];
        p += 8;
        n -= 8;
    }
    return Bytewise(p, n, crc);
}

#ifdef KWZ_CRC32_CLMUL

// x^n mod P as a 32-bit remainder.
constexpr uint64_t XPowerModP(unsigned n) {
    uint32_t r = 1;
    for (unsigned i = 0; i < n; ++i) r = (r & 0x80000000u) ? (r << 1) ^ kPolynomial : (r << 1);
    return r;
}

// Carry-less multiplication folding. A 128-bit register holds 16 message
// bytes with the first message bit at bit 127 (bytes reversed on load). Moving
// a block H*x^64 + L forward by D bits is H*(x^(D+64) mod P) + L*(x^D mod P),
// which fits in 96 bits and is XORed into the block D bits further on. What is
// left at the end is congruent to the message modulo P, so its 16 bytes, run
// through the table, give the register.
__attribute__((target("pclmul,ssse3"))) inline __m128i Fold(__m128i x, __m128i k) {
    return _mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x11), _mm_clmulepi64_si128(x, k, 0x00));
}

// 16 message bytes, first byte in the top lane.
__attribute__((target("pclmul,ssse3"))) inline __m128i LoadReversed(const uint8_t* p, __m128i reverse) {
    return _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), reverse);
}

// Needs n >= 64.
__attribute__((target("pclmul,ssse3"))) uint32_t Clmul(const uint8_t* p, size_t n, uint32_t crc) {
    const __m128i reverse = _mm_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    constexpr long long k576 = static_cast<long long>(XPowerModP(512 + 64));
    constexpr long long k512 = static_cast<long long>(XPowerModP(512));
    constexpr long long k192 = static_cast<long long>(XPowerModP(128 + 64));
    constexpr long long k128 = static_cast<long long>(XPowerModP(128));
    const __m128i by512 = _mm_set_epi64x(k576, k512);
    const __m128i by128 = _mm_set_epi64x(k192, k128);
    // The register so far acts like XORing it into the first four bytes.
    __m128i x0 = _mm_xor_si128(LoadReversed(p, reverse), _mm_set_epi32(static_cast<int>(crc), 0, 0, 0));
    __m128i x1 = LoadReversed(p + 16, reverse);
    __m128i x2 = LoadReversed(p + 32, reverse);
    __m128i x3 = LoadReversed(p + 48, reverse);
    p += 64;
    n -= 64;
    while (n >= 64) {
        x0 = _mm_xor_si128(Fold(x0, by512), LoadReversed(p, reverse));
        x1 = _mm_xor_si128(Fold(x1, by512), LoadReversed(p + 16, reverse));
        x2 = _mm_xor_si128(Fold(x2, by512), LoadReversed(p + 32, reverse));
        x3 = _mm_xor_si128(Fold(x3, by512), LoadReversed(p + 48, reverse));
        p += 64;
        n -= 64;
    }
    __m128i x = _mm_xor_si128(Fold(x0, by128), x1);
    x = _mm_xor_si128(Fold(x, by128), x2);
    x = _mm_xor_si128(Fold(x, by128), x3);
    while (n >= 16) {
        x = _mm_xor_si128(Fold(x, by128), LoadReversed(p, reverse));
        p += 16;
        n -= 16;
    }
    alignas(16) uint8_t rest[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(rest), _mm_shuffle_epi8(x, reverse));
    return Slicing8(p, n, Slicing8(rest, 16, 0));
}

bool HasClmul() {
    static const bool has = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("ssse3");
    return has;
}

#endif

}  // namespace

uint32_t TKWZHashCRC32::Calculate(const void* data, size_t size, uint32_t crc) {
    const auto* p = static_cast<const uint8_t*>(data);
#ifdef KWZ_CRC32_CLMUL
    if (size >= 256 && HasClmul()) return Clmul(p, size, crc);
#endif
    return Slicing8(p, size, crc);
}

uint32_t TKWZHashCRC32::CalculateBytewise(const void* data, size_t size, uint32_t crc) {
    return Bytewise(static_cast<const uint8_t*>(data), size, crc);
}

}  // namespace kwz
