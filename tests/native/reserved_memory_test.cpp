#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "lib/exceptions.h"
#include "lib/reserved_memory.h"

using namespace kwz;

namespace {

// The address stays put as the stream grows; bytes behind the end read as
// zero, also after shrinking; writing stops at the capacity.
TEST(ReservedMemory, StreamGrowsInPlaceUpToItsCapacity) {
    const size_t capacity = (3 << 20) + 5;
    TReservedMemoryStream stream(capacity);
    uint8_t* base = stream.Memory();
    std::vector<uint8_t> block(1 << 20, 0xAB);
    for (int i = 0; i < 3; ++i) ASSERT_EQ(stream.Write(block.data(), block.size()), block.size());
    EXPECT_EQ(stream.Memory(), base);
    EXPECT_EQ(stream.Write(block.data(), block.size()), 5u);
    EXPECT_EQ(stream.Write(block.data(), 1), 0u);
    EXPECT_EQ(stream.Size(), static_cast<int64_t>(capacity));

    stream.SetSize(10);
    stream.SetSize(20);
    uint8_t bytes[20];
    stream.SetPosition(0);
    stream.ReadBuffer(bytes, 20);
    EXPECT_EQ(bytes[9], 0xAB);
    EXPECT_EQ(bytes[10], 0);
    EXPECT_EQ(bytes[19], 0);
    EXPECT_THROW(stream.ReadBuffer(bytes, 1), EReadError);
    EXPECT_THROW(stream.SetSize(capacity + 1), EWriteError);
    EXPECT_THROW(stream.Seek(-1, SeekOrigin::Begin), EReadError);
}

// Direct writers commit first, fill the memory and set the size after.
TEST(ReservedMemory, DirectFilling) {
    TReservedMemoryStream stream(100000);
    stream.Commit(70000);
    std::memset(stream.Memory(), 0x11, 70000);
    stream.SetSize(70000);
    EXPECT_EQ(stream.Memory()[69999], 0x11);
    EXPECT_THROW(stream.Commit(100001), std::length_error);

    TReservedMemoryStream empty(0);
    EXPECT_EQ(empty.Size(), 0);
    EXPECT_EQ(empty.Write("x", 1), 0u);
    uint8_t b;
    EXPECT_EQ(empty.Read(&b, 1), 0u);
}

// Reserving a large range costs address space only.
TEST(ReservedMemory, LargeReservationsAreCheap) {
    TReservedMemory memory(size_t(4) << 30);
    EXPECT_EQ(memory.Committed(), 0u);
    memory.Commit(1);
    memory.Data()[0] = 1;
    TReservedMemory moved(std::move(memory));
    EXPECT_EQ(moved.Data()[0], 1);
    EXPECT_EQ(memory.Data(), nullptr);
}

}  // namespace
