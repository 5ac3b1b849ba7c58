#include "engine/foundation/worker_pool.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace ferlo {
namespace {

// One handing-out of work, alive on its caller's stack until every thread has left it.
struct Shared {
    const PoolWork* work;
    std::size_t joined = 0;  // pool threads that came to help
    std::size_t active = 0;  // pool threads still running it
};

class WorkerPool {
  public:
    explicit WorkerPool(std::size_t threads) {
        for (std::size_t k = 0; k < threads; ++k) {
            try {
                std::thread([this] { Serve(); }).detach();
                ++threads_;
            } catch (const std::system_error&) {
                break;
            }
        }
    }

    void Run(const PoolWork& work) {
        if (threads_ == 0 || work.helpers == 0) {
            work.run(work.context);
            return;
        }
        Shared shared{&work};
        {
            const std::lock_guard lock(mutex_);
            open_.push_back(&shared);
        }
        if (work.helpers == 1) {
            wake_.notify_one();
        } else {
            wake_.notify_all();
        }
        work.run(work.context);
        std::unique_lock lock(mutex_);
        open_.erase(std::find(open_.begin(), open_.end(), &shared));
        left_.wait(lock, [&] { return shared.active == 0; });
    }

  private:
    // The newest work that still wants a helper: nested work first, which the work around it
    // waits for.
    Shared* Wanted() const {
        for (auto it = open_.rbegin(); it != open_.rend(); ++it) {
            if ((*it)->joined < (*it)->work->helpers) return *it;
        }
        return nullptr;
    }

    void Serve() {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [&] { return Wanted() != nullptr; });
            Shared* shared = Wanted();
            ++shared->joined;
            ++shared->active;
            lock.unlock();
            shared->work->run(shared->work->context);
            lock.lock();
            if (--shared->active == 0) left_.notify_all();
        }
    }

    std::size_t threads_ = 0;
    std::mutex mutex_;
    std::condition_variable wake_;  // work was handed out
    std::condition_variable left_;  // a thread left a piece of work
    std::vector<Shared*> open_;     // work still taking helpers, oldest first
};

}  // namespace

void RunOnPool(const PoolWork& work) {
    // Kept to the end of the process: its threads wait for work until then.
    static WorkerPool* const pool =
        new WorkerPool(std::max(1u, std::thread::hardware_concurrency()) - 1);
    pool->Run(work);
}

}  // namespace ferlo
