// Reading ahead on a helper thread: a read function fills blocks in order
// while the consumer works on earlier ones, so that reading (and whatever the
// read function does to the bytes, such as deciphering) overlaps with the
// consumer's work.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class TReadAhead {
public:
    // Fills buffer with up to count bytes and returns how many; 0 means the
    // end. Called one call at a time: for the first block on the thread that
    // constructs the reader, then on the helper thread.
    using TReadFunction = std::function<size_t(uint8_t* buffer, size_t count)>;

    TReadAhead(TReadFunction read, size_t blockSize, size_t blockCount);
    // Stops the helper (after the read it is in, if any) and waits for it.
    ~TReadAhead();
    TReadAhead(const TReadAhead&) = delete;
    TReadAhead& operator=(const TReadAhead&) = delete;

    // The next block in order; it stays valid until the next call. Returns 0
    // at the end, and from then on. An exception of the read function is
    // raised here, in the place of the block it failed to read.
    size_t Next(const uint8_t*& data);

private:
    void ReadFirstBlock();
    void StartHelper();
    void Run();

    TReadFunction read_;
    size_t blockSize_;
    std::vector<std::unique_ptr<uint8_t[]>> blocks_;
    std::vector<size_t> sizes_;
    std::mutex mutex_;
    std::condition_variable changed_;
    size_t filled_ = 0;  // blocks read so far
    size_t taken_ = 0;   // blocks handed out so far
    bool ended_ = false;
    bool stopping_ = false;
    bool helperStarted_ = false;  // the consumer's side only
    std::exception_ptr error_;
    std::thread thread_;  // started at the second block, once everything else is set up
};
