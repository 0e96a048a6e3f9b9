// Progress of an action that works through a list.
#pragma once

#include <cstddef>
#include <cstdint>

// k × 100 ÷ n, rounded to nearest (halves up); 100 for an empty list.
inline int32_t PercentDone(size_t k, size_t n) {
    if (n == 0) return 100;
    return static_cast<int32_t>((k * 200 + n) / (2 * n));
}
