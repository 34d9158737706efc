#include "platform/worker_pool.h"

#include <algorithm>
#include <system_error>

#if defined(__linux__)
#include <sched.h>
#endif

namespace halvren::platform {

namespace {

// Room for every copy a job hands out at the largest pool, with some to spare.
constexpr std::size_t kRingEntries = 256;

}  // namespace

std::uint32_t countAffinityProcessors() {
#if defined(__linux__)
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0) {
        const int count = CPU_COUNT(&set);
        if (count > 0) return static_cast<std::uint32_t>(count);
    }
#endif
    const unsigned reported = std::thread::hardware_concurrency();
    return reported > 0 ? reported : 1;
}

std::uint32_t availableProcessors() {
    static const std::uint32_t processors = countAffinityProcessors();
    return processors;
}

std::uint32_t defaultWorkerCount() { return std::max<std::uint32_t>(std::min<std::uint32_t>(availableProcessors(), 16), 1) - 1; }

WorkerPool::WorkerPool(std::uint32_t workers) : ring_(kRingEntries) {
    threads_.reserve(workers);
    for (std::uint32_t i = 0; i < workers; ++i) {
        try {
            threads_.emplace_back([this] { workerLoop(); });
        } catch (const std::system_error&) {
            break;
        }
    }
}

WorkerPool::~WorkerPool() {
    {
        std::lock_guard<std::mutex> guard(lock_);
        stopping_ = true;
    }
    work_.notify_all();
    for (std::thread& thread : threads_) thread.join();
}

void WorkerPool::enqueue(WorkGroup& group, PoolTask task, void* context) {
    if (!threads_.empty()) {
        std::unique_lock<std::mutex> guard(lock_);
        if (count_ < ring_.size()) {
            ring_[(head_ + count_) % ring_.size()] = Entry{task, context, &group};
            ++count_;
            ++group.pending;
            guard.unlock();
            work_.notify_one();
            return;
        }
    }
    task(context);
}

void WorkerPool::wait(WorkGroup& group) {
    std::unique_lock<std::mutex> guard(lock_);
    done_.wait(guard, [&] { return group.pending == 0; });
}

void WorkerPool::workerLoop() {
    std::unique_lock<std::mutex> guard(lock_);
    for (;;) {
        work_.wait(guard, [this] { return stopping_ || count_ > 0; });
        if (count_ == 0) return;  // stopping, and nothing left to run
        const Entry entry = ring_[head_];
        head_ = (head_ + 1) % ring_.size();
        --count_;
        guard.unlock();
        entry.task(entry.context);
        guard.lock();
        if (--entry.group->pending == 0) done_.notify_all();
    }
}

}  // namespace halvren::platform
