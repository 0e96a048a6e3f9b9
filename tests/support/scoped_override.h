// Replacing a global for one scope: the seams the program keeps for tests
// (factories, hooks, the product's class) are process-wide, and every test
// in the binary shares them, so a test that changes one must put it back.
#pragma once

#include <utility>

namespace testing_support {

// Keeps a global's value at construction and puts it back at destruction,
// whatever the test did to it in between (also when an assertion returned
// early).
template <class T>
class TScopedOverride {
public:
    // Keeps the value; the global stays as it is until Set.
    explicit TScopedOverride(T& global) : global_(global), saved_(global) {}
    // Keeps the value and replaces it.
    TScopedOverride(T& global, T value) : TScopedOverride(global) { global_ = std::move(value); }
    ~TScopedOverride() { global_ = std::move(saved_); }
    TScopedOverride(const TScopedOverride&) = delete;
    TScopedOverride& operator=(const TScopedOverride&) = delete;

    // Replaces the global again; the kept value stays the one to restore.
    void Set(T value) { global_ = std::move(value); }
    // The value the global had when this override began.
    const T& Saved() const { return saved_; }

private:
    T& global_;
    T saved_;
};

}  // namespace testing_support
