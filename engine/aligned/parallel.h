#pragma once
// Work that runs at once on threads of its own, the caller's thread taking a share; where no
// thread can be started, the work runs one piece after the other. Results never depend on
// how many threads ran.

#include <cstddef>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace ferlo::aligned {

// work(0) on the caller's thread, work(1) ... work(count - 1) on threads of their own.
template <typename Work>
void OnThreads(std::size_t count, Work&& work) {
    std::vector<std::thread> threads;
    for (std::size_t k = 1; k < count; ++k) {
        try {
            threads.emplace_back([&work, k] { work(k); });
        } catch (const std::system_error&) {
            work(k);
        }
    }
    if (count > 0) work(0);
    for (std::thread& t : threads) t.join();
}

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
