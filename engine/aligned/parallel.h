#pragma once
// Work that runs at once on the worker pool's threads, the caller's thread taking a share;
// where no thread can be started, the work runs one piece after the other. Results never
// depend on how many threads ran.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "engine/foundation/worker_pool.h"
#include "engine/foundation/worker_threads.h"

namespace ferlo::aligned {

// The machine's cores, capped by FERLO_JOBS, asked once: the system reads them from a file at
// every asking.
inline std::size_t Cores() {
    static const std::size_t cores = DefaultThreadCount();
    return cores;
}

// work(0) ... work(count - 1), each once, on as many threads as there are cores (the
// caller's among them): each thread takes the next piece nobody has taken yet, so that many
// small pieces even out between the threads however unequal they are. An exception a piece
// throws (a failed allocation) leaves the pieces nobody has begun undone and is thrown again
// on the caller's thread once every thread is out.
template <typename Work>
void OnThreads(std::size_t count, Work&& work) {
    std::atomic<std::size_t> next{0};
    std::atomic_flag failing = ATOMIC_FLAG_INIT;
    std::exception_ptr failure;
    auto drain = [&work, &next, &failing, &failure, count] {
        try {
            for (std::size_t k; (k = next.fetch_add(1, std::memory_order_relaxed)) < count;)
                work(k);
        } catch (...) {
            if (!failing.test_and_set()) failure = std::current_exception();
            next.store(count, std::memory_order_relaxed);
        }
    };
    const std::size_t helpers = count > 1 ? std::min(count, Cores()) - 1 : 0;
    RunOnPool(
        {[](void* context) { (*static_cast<decltype(drain)*>(context))(); }, &drain, helpers});
    if (failure) std::rethrow_exception(failure);
}

// The pieces `count` things are cut into for the threads: one for every `each` of them, at
// most `most`, at least one. Every piece costs a little whatever it holds, so that a section
// of a few things is cut into a few pieces only.
inline std::size_t PiecesOf(std::size_t count, std::size_t each, std::size_t most) {
    return std::clamp<std::size_t>((count + each - 1) / each, 1, most);
}

// `values` sorted; a long vector in pieces at once, which are then merged in pairs.
template <typename T>
void SortAtOnce(std::vector<T>& values) {
    constexpr std::size_t kPieces = 8;  // a power of two
    constexpr std::size_t kAtOnceFrom = std::size_t{1} << 16;
    if (values.size() < kAtOnceFrom) {
        std::sort(values.begin(), values.end());
        return;
    }
    const auto at = [&](std::size_t piece) {
        return values.begin() +
               static_cast<std::ptrdiff_t>(values.size() * std::min(piece, kPieces) / kPieces);
    };
    OnThreads(kPieces, [&](std::size_t p) { std::sort(at(p), at(p + 1)); });
    for (std::size_t width = 1; width < kPieces; width *= 2)
        OnThreads(kPieces / (2 * width), [&](std::size_t m) {
            std::inplace_merge(at(2 * m * width), at((2 * m + 1) * width), at((2 * m + 2) * width));
        });
}

// Work run on a thread of its own while the caller goes on, until Wait() or the end of the
// object; where no thread can be started, it runs at once. An exception the work throws (a
// failed allocation) is thrown again by Wait(); the end of the object only waits.
class Background {
  public:
    template <typename Work>
    explicit Background(Work work) {
        // A copy: `work` is whole still should the thread fail to start.
        auto guarded = [this, work]() mutable {
            try {
                work();
            } catch (...) {
                failure_ = std::current_exception();
            }
        };
        try {
            thread_ = std::thread(guarded);
        } catch (const std::system_error&) {
            guarded();
        }
    }
    Background(const Background&) = delete;
    Background& operator=(const Background&) = delete;
    ~Background() {
        if (thread_.joinable()) thread_.join();
    }
    void Wait() {
        if (thread_.joinable()) thread_.join();
        if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
    }

  private:
    std::thread thread_;
    std::exception_ptr failure_;
};

// The work for File 1 and the work for File 2 at once.
template <typename Work1, typename Work2>
void OnBothSides(Work1&& work1, Work2&& work2) {
    OnThreads(2, [&](std::size_t k) {
        if (k == 0) {
            work1();
        } else {
            work2();
        }
    });
}

}  // namespace ferlo::aligned
