#include "core/package/read_ahead.h"

#include <utility>

TReadAhead::TReadAhead(TReadFunction read, size_t blockSize, size_t blockCount)
    : read_(std::move(read)), blockSize_(blockSize), sizes_(blockCount < 2 ? 2 : blockCount) {
    blocks_.emplace_back(new uint8_t[blockSize]);
    ReadFirstBlock();
}

// The first block is read on the constructing thread; the helper thread and
// the other blocks come only when the consumer asks for a second block, so a
// source that one read delivers whole (a small package, a damaged one given
// up at once) costs neither.
void TReadAhead::ReadFirstBlock() {
    try {
        sizes_[0] = read_(blocks_[0].get(), blockSize_);
    } catch (...) {
        error_ = std::current_exception();
        ended_ = true;
        return;
    }
    if (sizes_[0] == 0)
        ended_ = true;
    else
        filled_ = 1;
}

void TReadAhead::StartHelper() {
    helperStarted_ = true;
    if (ended_) return;
    for (size_t i = 1; i < sizes_.size(); ++i) blocks_.emplace_back(new uint8_t[blockSize_]);
    thread_ = std::thread([this] { Run(); });
}

TReadAhead::~TReadAhead() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
}

// The consumer holds the block handed out last, so the helper may run ahead
// by one block less than there are.
void TReadAhead::Run() {
    const size_t count = sizes_.size();
    for (;;) {
        size_t index;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            changed_.wait(lock, [&] { return stopping_ || filled_ + 1 < (taken_ ? taken_ : 1) + count; });
            if (stopping_) return;
            index = filled_ % count;
        }
        size_t got = 0;
        try {
            got = read_(blocks_[index].get(), blockSize_);
        } catch (...) {
            std::lock_guard<std::mutex> lock(mutex_);
            error_ = std::current_exception();
            ended_ = true;
            changed_.notify_all();
            return;
        }
        {
            std::lock_guard<std::mutex> lock(mutex_);
            sizes_[index] = got;
            ++filled_;
            if (got == 0) ended_ = true;
        }
        changed_.notify_all();
        if (got == 0) return;
    }
}

size_t TReadAhead::Next(const uint8_t*& data) {
    if (!helperStarted_ && taken_ > 0) StartHelper();
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return filled_ > taken_ || ended_; });
    if (filled_ == taken_) {
        if (error_) std::rethrow_exception(error_);
        return 0;
    }
    size_t index = taken_ % sizes_.size();
    ++taken_;
    lock.unlock();
    changed_.notify_all();
    data = blocks_[index].get();
    return sizes_[index];
}
