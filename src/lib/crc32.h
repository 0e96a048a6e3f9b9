// CRC-32 over the generator polynomial 0x04C11DB7, most significant bit first
// (neither input nor output reflected), initial register 0, no final XOR.
// Check values: "123456789" -> 0x89A1897F, "abc" -> 0x2C17398C, no bytes -> 0.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kwz {

class TKWZHashCRC32 {
public:
    TKWZHashCRC32() = default;

    // Feeds more bytes; pieces fed one after another give the same value as
    // the whole at once.
    void Update(const void* data, size_t size) { value_ = Calculate(data, size, value_); }
    uint32_t Value() const { return value_; }
    void Reset() { value_ = 0; }

    // The register after processing size bytes, starting from crc.
    static uint32_t Calculate(const void* data, size_t size, uint32_t crc = 0);

    // The same by the plain one-table rule, a byte at a time: the reference
    // that the fast paths are tested against.
    static uint32_t CalculateBytewise(const void* data, size_t size, uint32_t crc = 0);

private:
    uint32_t value_ = 0;
};

}  // namespace kwz
