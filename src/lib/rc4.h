// RC4 stream cipher, the published algorithm unchanged: the key schedule
// repeats the key over the 256-byte permutation, both indices start at 0 and
// no keystream bytes are discarded.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kwz {

// The cipher state. It persists between calls, so data processed in pieces
// gets one continuous keystream.
struct TRC4State {
    uint8_t S[256];
    uint32_t I;
    uint32_t J;
};

class TRC4 {
public:
    static void Initialize(TRC4State& state, const uint8_t* key, size_t keyLength);
    // XORs length bytes of source with the keystream into target; source and
    // target may be the same buffer.
    static void Crypt(TRC4State& state, const void* source, void* target, size_t length);
};

}  // namespace kwz
