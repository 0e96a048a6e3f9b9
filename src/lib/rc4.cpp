#include "rc4.h"

namespace kwz {

void TRC4::Initialize(TRC4State& state, const uint8_t* key, size_t keyLength) {
    for (unsigned i = 0; i < 256; ++i) state.S[i] = static_cast<uint8_t>(i);
    unsigned j = 0;
    for (unsigned i = 0; i < 256; ++i) {
        uint8_t t = state.S[i];
        j = (j + t + (keyLength ? key[i % keyLength] : 0)) & 0xFF;
        state.S[i] = state.S[j];
        state.S[j] = t;
    }
    state.I = 0;
    state.J = 0;
}

void TRC4::Crypt(TRC4State& state, const void* source, void* target, size_t length) {
    const auto* in = static_cast<const uint8_t*>(source);
    auto* out = static_cast<uint8_t*>(target);
    uint8_t* s = state.S;
    // The masks keep indices read back from the state inside the 256-entry table.
    uint32_t i = state.I & 0xFF;
    uint32_t j = state.J & 0xFF;
    for (size_t k = 0; k < length; ++k) {
        i = (i + 1) & 0xFF;
        uint8_t a = s[i];
        j = (j + a) & 0xFF;
        uint8_t b = s[j];
        s[i] = b;
        s[j] = a;
        out[k] = in[k] ^ s[(a + b) & 0xFF];
    }
    state.I = i;
    state.J = j;
}

}  // namespace kwz
