#pragma once
// The threads one comparison may run on: a budget of spare threads shared by every level that
// splits its work, so that nested splits never run more threads than the budget allows.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>

namespace ferlo {

// The machine's cores, capped by FERLO_JOBS when it holds a positive number; at least 1.
std::uint32_t DefaultThreadCount();

class ThreadBudget {
  public:
    // `threads` counts the calling thread too.
    explicit ThreadBudget(std::uint32_t threads) : spare_(threads > 1 ? threads - 1 : 0) {}
    std::uint32_t Take(std::uint32_t wanted);
    void Give(std::uint32_t threads) { spare_.fetch_add(threads, std::memory_order_relaxed); }

  private:
    std::atomic<std::uint32_t> spare_;
};

// Runs body(0) ... body(count - 1) on the calling thread and on as many spare threads of the
// budget as help (none without a budget), each index once, and returns when all are done. An
// exception thrown by the body (a failed allocation) is passed on to the caller.
void ParallelFor(ThreadBudget* budget, std::size_t count,
                 const std::function<void(std::size_t)>& body);

}  // namespace ferlo
