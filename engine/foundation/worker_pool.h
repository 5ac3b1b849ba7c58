#pragma once
// Threads started once and kept, that take part in the work of whoever hands some out:
// starting threads anew for every piece of parallel work costs more than small pieces take
// (tens of microseconds a thread natively, half a millisecond under Wine).

#include <cstddef>

namespace ferlo {

// Work handed to the pool: `run(context)` is called by the caller and by up to `helpers`
// pool threads at once; each call must return when nothing is left to take.
struct PoolWork {
    void (*run)(void* context) = nullptr;
    void* context = nullptr;
    std::size_t helpers = 0;
};

// Runs `work` on the calling thread and on up to `work.helpers` of the pool's threads (one
// fewer than the machine's cores, started at the first call; fewer if the system refuses
// some; only those idle at the time), and returns once every call has returned. Callers may
// hand out work from inside work: the caller always takes part, so work never waits for a
// thread to be free.
void RunOnPool(const PoolWork& work);

}  // namespace ferlo
