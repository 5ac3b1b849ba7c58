#pragma once
// What a running aligned comparison shares with the thread that watches it: progress values
// it stores and a cancel flag it polls, all relaxed atomics.

#include <atomic>
#include <cstdint>

namespace ferlo::aligned {

struct AlignedProgress {
    std::atomic<std::uint32_t> pos{0};
    std::atomic<std::uint32_t> range{0};
    std::atomic<bool> cancel{false};

    bool Cancelled() const { return cancel.load(std::memory_order_relaxed); }
    void Set(std::uint32_t value) { pos.store(value, std::memory_order_relaxed); }
};

}  // namespace ferlo::aligned
