/*
 * TReservedMemory reserves an inaccessible address range and makes pages readable and writable
 * only as Commit asks. The committed part only grows until the range is released.
 * TReservedMemoryStream keeps a size and a position on top of it and commits before each write, so
 * the data never moves.
 */
#include "reserved_memory.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>
#include <utility>

#include "exceptions.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace kwz {
namespace {

// Pages are committed in steps of this many bytes, so that a buffer filled
// a little at a time costs few system calls.
constexpr size_t kCommitStep = size_t(1) << 20;

size_t PageSize() {
#ifdef _WIN32
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return info.dwPageSize;
#else
    return static_cast<size_t>(sysconf(_SC_PAGESIZE));
#endif
}

size_t RoundUp(size_t value, size_t step) { return (value + step - 1) / step * step; }

}  // namespace

TReservedMemory::TReservedMemory(size_t capacity) : capacity_(capacity) {
    // A zero capacity reserves nothing and leaves data_ null. Commit(0) then returns at once, and
    // any larger size throws.
    if (capacity == 0) return;
    size_t page = PageSize();
    // Keeps RoundUp from wrapping. With 4096-byte pages, a capacity within 4096 of SIZE_MAX would
    // otherwise round to a tiny value.
    if (capacity > SIZE_MAX - page) throw std::bad_alloc();
    reserved_ = RoundUp(capacity, page);
#ifdef _WIN32
    void* p = VirtualAlloc(nullptr, reserved_, MEM_RESERVE, PAGE_NOACCESS);
    if (!p) throw std::bad_alloc();
#else
    void* p = mmap(nullptr, reserved_, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
#endif
    data_ = static_cast<uint8_t*>(p);
}

TReservedMemory::~TReservedMemory() { Release(); }

TReservedMemory::TReservedMemory(TReservedMemory&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      capacity_(std::exchange(other.capacity_, 0)),
      reserved_(std::exchange(other.reserved_, 0)),
      committed_(std::exchange(other.committed_, 0)) {}

TReservedMemory& TReservedMemory::operator=(TReservedMemory&& other) noexcept {
    if (this != &other) {
        Release();
        data_ = std::exchange(other.data_, nullptr);
        capacity_ = std::exchange(other.capacity_, 0);
        reserved_ = std::exchange(other.reserved_, 0);
        committed_ = std::exchange(other.committed_, 0);
    }
    return *this;
}

void TReservedMemory::Release() noexcept {
    // A moved-from or zero-capacity object holds no range, so nothing is freed twice.
    if (!data_) return;
#ifdef _WIN32
    VirtualFree(data_, 0, MEM_RELEASE);
#else
    munmap(data_, reserved_);
#endif
    data_ = nullptr;
}

void TReservedMemory::Commit(size_t size) {
    if (size > capacity_) throw std::length_error("reserved memory exceeded");
    if (size <= committed_) return;
    // Rounds up to a whole commit step, but not past the reservation. Asking for 1.5 MB commits 2
    // MB, while in a 2.5 MB range asking for 2.2 MB commits only the 2.5 MB reserved.
    size_t target = std::min(reserved_, RoundUp(size, kCommitStep));
    uint8_t* from = data_ + committed_;
    size_t count = target - committed_;
#ifdef _WIN32
    if (!VirtualAlloc(from, count, MEM_COMMIT, PAGE_READWRITE)) throw std::bad_alloc();
#else
    if (mprotect(from, count, PROT_READ | PROT_WRITE) != 0) throw std::bad_alloc();
#endif
    committed_ = target;
}

// --- TReservedMemoryStream ---

size_t TReservedMemoryStream::Read(void* buffer, size_t count) {
    if (pos_ >= size_) return 0;
    size_t n = std::min(count, size_ - pos_);
    std::memcpy(buffer, memory_.Data() + pos_, n);
    pos_ += n;
    return n;
}

size_t TReservedMemoryStream::Write(const void* buffer, size_t count) {
    // Writes are cut at the capacity, not at the size, so writing at the end grows the stream. A
    // position at or beyond the capacity takes nothing.
    if (pos_ >= memory_.Capacity()) return 0;
    size_t n = std::min(count, memory_.Capacity() - pos_);
    if (n == 0) return 0;
    memory_.Commit(pos_ + n);
    std::memcpy(memory_.Data() + pos_, buffer, n);
    pos_ += n;
    // A write after a seek past the end leaves a gap between the old size and the write. The gap
    // reads as zero, since it was either newly committed or cleared by SetSize.
    size_ = std::max(size_, pos_);
    return n;
}

int64_t TReservedMemoryStream::Seek(int64_t offset, SeekOrigin origin) {
    int64_t base = origin == SeekOrigin::Begin ? 0 : origin == SeekOrigin::Current ? static_cast<int64_t>(pos_)
                                                                                    : static_cast<int64_t>(size_);
    int64_t target = base + offset;
    if (target < 0) throw EReadError();
    // A target past the size is allowed; Read returns 0 there until a write extends the stream.
    pos_ = static_cast<size_t>(target);
    return target;
}

void TReservedMemoryStream::SetSize(int64_t size) {
    if (size < 0 || static_cast<uint64_t>(size) > memory_.Capacity()) throw EWriteError();
    size_t n = static_cast<size_t>(size);
    // Committing first keeps bytes already written directly into Memory() below the new size, and
    // makes room before the size grows.
    memory_.Commit(n);
    // Bytes behind the end read as zero when the stream grows again.
    if (n < size_) std::memset(memory_.Data() + n, 0, size_ - n);
    size_ = n;
    if (pos_ > size_) pos_ = size_;
}

}  // namespace kwz
