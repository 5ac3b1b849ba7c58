/*
 * Runs an index loop on the caller and on pool threads, with the number of helpers drawn from a
 * shared budget. ParallelFor takes its helpers from ThreadBudget, hands one work lambda to
 * RunOnPool, and the members share an atomic counter that gives out the indexes. Helpers return
 * their share as they finish, and the caller then returns the share of those that never came.
 */
#include "engine/foundation/worker_threads.h"

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <thread>
#include <vector>

#include "engine/foundation/worker_pool.h"

namespace ferlo {

std::uint32_t DefaultThreadCount() {
    std::uint32_t threads = std::max(1u, std::thread::hardware_concurrency());
    if (const char* jobs = std::getenv("FERLO_JOBS")) {
        char* end = nullptr;
        const unsigned long cap = std::strtoul(jobs, &end, 10);
        // Text that is not wholly a number, such as "4x", and zero are ignored; a cap can only
        // lower the count.
        if (end != jobs && *end == '\0' && cap > 0 && cap < threads) {
            threads = static_cast<std::uint32_t>(cap);
        }
    }
    return threads;
}

// Takes what is spare up to `wanted`, perhaps 0, and never waits. A failed exchange reloads
// `spare`, so the minimum is worked out anew.
std::uint32_t ThreadBudget::Take(std::uint32_t wanted) {
    std::uint32_t spare = spare_.load(std::memory_order_relaxed);
    std::uint32_t taken = 0;
    do {
        taken = std::min(spare, wanted);
    } while (taken != 0 &&
             !spare_.compare_exchange_weak(spare, spare - taken, std::memory_order_relaxed));
    return taken;
}

void ParallelFor(ThreadBudget* budget, std::size_t count,
                 const std::function<void(std::size_t)>& body) {
    // The caller is a member too, so 10 indexes want 9 helpers. For count 0 the subtraction wraps,
    // but then the budget is not asked.
    const auto wanted = static_cast<std::uint32_t>(std::min<std::size_t>(count, 1u << 16) - 1);
    const std::uint32_t helpers = budget != nullptr && count > 1 ? budget->Take(wanted) : 0;
    if (helpers == 0) {
        for (std::size_t index = 0; index < count; ++index) body(index);
        return;
    }
    std::atomic<std::size_t> next{0};
    std::atomic<std::uint32_t> members{0};
    const std::thread::id caller = std::this_thread::get_id();
    // One slot per member, so threads store failures without a lock.
    std::vector<std::exception_ptr> failures(helpers + 1);
    auto work = [&] {
        const std::uint32_t member = members.fetch_add(1, std::memory_order_relaxed);
        try {
            for (std::size_t index;
                 (index = next.fetch_add(1, std::memory_order_relaxed)) < count;) {
                body(index);
            }
        } catch (...) {
            failures[member] = std::current_exception();
            next.store(count, std::memory_order_relaxed);  // the others stop at their next index
        }
        // A helper out of work is free at once for other splits that are still running.
        if (std::this_thread::get_id() != caller) budget->Give(1);
    };
    // `work` and what it captures live on this stack, which holds because RunOnPool returns only
    // after every call has. With 3 helpers taken and 1 come, that one gives 1 back and the line
    // below gives 4 - 2 = 2.
    RunOnPool({[](void* context) { (*static_cast<decltype(work)*>(context))(); }, &work, helpers});
    // The helpers no pool thread came for go back too.
    budget->Give(helpers + 1 - members.load(std::memory_order_relaxed));
    for (const std::exception_ptr& failure : failures) {
        if (failure) std::rethrow_exception(failure);
    }
}

}  // namespace ferlo
