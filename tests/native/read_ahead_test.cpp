#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <thread>
#include <vector>

#include "core/package/read_ahead.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr size_t kBlock = 16;

// A source of n numbered bytes that gives at most `chunk` bytes per call and
// fails at byte `failAt` (if any); it records the threads that read it.
struct TSource {
    size_t Size;
    size_t Chunk;
    size_t FailAt = SIZE_MAX;
    size_t Position = 0;
    std::vector<std::thread::id> Readers;

    size_t Read(uint8_t* buffer, size_t count) {
        Readers.push_back(std::this_thread::get_id());
        if (Position >= FailAt) throw std::runtime_error("read failed");
        const size_t n = std::min({count, Chunk, Size - Position, FailAt - Position});
        for (size_t i = 0; i < n; ++i) buffer[i] = static_cast<uint8_t>(Position + i);
        Position += n;
        return n;
    }
};

// Everything the reader hands out, in order; whether it raised the source's
// failure at the end.
struct TDrained {
    Bytes Data;
    bool Failed = false;
};

TDrained Drain(TSource& source, size_t blockCount = 3) {
    TDrained drained;
    TReadAhead reader([&source](uint8_t* buffer, size_t count) { return source.Read(buffer, count); }, kBlock,
                      blockCount);
    try {
        const uint8_t* data = nullptr;
        while (const size_t n = reader.Next(data)) drained.Data.insert(drained.Data.end(), data, data + n);
        const uint8_t* again = nullptr;
        EXPECT_EQ(reader.Next(again), 0u) << "the end stays the end";
    } catch (const std::runtime_error&) {
        drained.Failed = true;
    }
    return drained;
}

Bytes Numbered(size_t n) {
    Bytes out(n);
    for (size_t i = 0; i < n; ++i) out[i] = static_cast<uint8_t>(i);
    return out;
}

}  // namespace

// Every byte arrives once and in order, whatever the source's size and the
// size of its reads.
TEST(ReadAhead, HandsOutTheSourceInOrder) {
    struct TCase {
        size_t Size, Chunk;
    } cases[] = {{0, kBlock}, {5, kBlock}, {5, 2}, {kBlock, kBlock}, {kBlock + 1, kBlock}, {10 * kBlock + 7, 5}};
    for (const TCase& c : cases) {
        TSource source{c.Size, c.Chunk};
        const TDrained drained = Drain(source);
        EXPECT_FALSE(drained.Failed);
        EXPECT_EQ(drained.Data, Numbered(c.Size)) << "size " << c.Size << ", reads of " << c.Chunk;
    }
}

// A consumer that needs only the first block (a small package, or one given
// up at once) has it read on its own thread, in one read, and no helper
// thread is started.
TEST(ReadAhead, FirstBlockAloneNeedsNoHelper) {
    TSource source{5, kBlock};
    {
        TReadAhead reader([&source](uint8_t* buffer, size_t count) { return source.Read(buffer, count); }, kBlock, 3);
        const uint8_t* data = nullptr;
        ASSERT_EQ(reader.Next(data), 5u);
        EXPECT_EQ(Bytes(data, data + 5), Numbered(5));
    }
    ASSERT_EQ(source.Readers.size(), 1u);
    EXPECT_EQ(source.Readers[0], std::this_thread::get_id());
}

// A failing read is raised after what the reads before it delivered, in
// the place of the block it failed to fill.
TEST(ReadAhead, FailureArrivesAfterWhatWasReadBeforeIt) {
    struct TCase {
        size_t FailAt, Delivered;
    } cases[] = {{0, 0}, {3, 3}, {kBlock, kBlock}, {4 * kBlock + 2, 4 * kBlock + 2}};
    for (const TCase& c : cases) {
        TSource source{10 * kBlock, kBlock, c.FailAt};
        const TDrained drained = Drain(source);
        EXPECT_TRUE(drained.Failed) << "fails at " << c.FailAt;
        EXPECT_EQ(drained.Data, Numbered(c.Delivered)) << "fails at " << c.FailAt;
    }
}
