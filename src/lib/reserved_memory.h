// Memory whose address range is reserved up front and whose pages are
// committed only as they are needed. Its address never changes, so a buffer
// whose final size is known only as an upper bound can be filled in place,
// and memory is used only for what was actually filled.
#pragma once

#include <cstddef>
#include <cstdint>

#include "streams.h"

namespace kwz {

class TReservedMemory {
public:
    TReservedMemory() = default;
    // Reserves capacity bytes of address space; throws std::bad_alloc.
    explicit TReservedMemory(size_t capacity);
    ~TReservedMemory();
    TReservedMemory(TReservedMemory&& other) noexcept;
    TReservedMemory& operator=(TReservedMemory&& other) noexcept;
    TReservedMemory(const TReservedMemory&) = delete;
    TReservedMemory& operator=(const TReservedMemory&) = delete;

    uint8_t* Data() const { return data_; }
    size_t Capacity() const { return capacity_; }
    size_t Committed() const { return committed_; }
    // Makes at least the first size bytes (at most the capacity) readable and
    // writable; newly committed bytes read as zero. Throws std::bad_alloc when
    // the system refuses, std::length_error beyond the capacity.
    void Commit(size_t size);

private:
    void Release() noexcept;

    uint8_t* data_ = nullptr;
    size_t capacity_ = 0;  // as asked for
    size_t reserved_ = 0;  // rounded up to whole pages
    size_t committed_ = 0;
};

// A stream over reserved memory: it grows up to its capacity without moving,
// committing pages as it grows; bytes behind its end read as zero. Writers
// that fill Memory() directly call Commit first and SetSize afterwards, which
// then keeps what they wrote.
class TReservedMemoryStream : public TStream {
public:
    explicit TReservedMemoryStream(size_t capacity) : memory_(capacity) {}

    size_t Read(void* buffer, size_t count) override;
    // Writes at most up to the capacity; returns the bytes taken.
    size_t Write(const void* buffer, size_t count) override;
    int64_t Seek(int64_t offset, SeekOrigin origin) override;
    int64_t Size() override { return static_cast<int64_t>(size_); }
    void SetSize(int64_t size) override;

    uint8_t* Memory() const { return memory_.Data(); }
    size_t Capacity() const { return memory_.Capacity(); }
    void Commit(size_t size) { memory_.Commit(size); }

private:
    TReservedMemory memory_;
    size_t size_ = 0;
    size_t pos_ = 0;
};

}  // namespace kwz
