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

bool WorkerPool::push(WorkGroup& group, PoolTask task, void* context) {
    if (count_ >= ring_.size()) return false;
    ring_[(head_ + count_) % ring_.size()] = Entry{task, context, &group};
    ++count_;
    ++group.pending;
    return true;
}

// As many sleeping workers as there are tasks, with one call when that is all of them.
void WorkerPool::wake(std::uint32_t queued) {
    const std::uint32_t sleepers = std::min(queued, sleeping_);
    if (sleepers == 0) return;
    if (sleepers == sleeping_) {
        work_.notify_all();
    } else {
        for (std::uint32_t i = 0; i < sleepers; ++i) work_.notify_one();
    }
}

void WorkerPool::enqueue(WorkGroup& group, PoolTask task, void* context) { enqueueCopies(group, task, context, 1); }

void WorkerPool::enqueueCopies(WorkGroup& group, PoolTask task, void* context, std::uint32_t copies) {
    std::uint32_t queued = 0;
    if (!threads_.empty()) {
        std::unique_lock<std::mutex> guard(lock_);
        while (queued < copies && push(group, task, context)) ++queued;
        wake(queued);
    }
    for (std::uint32_t i = queued; i < copies; ++i) task(context);
}

void WorkerPool::wait(WorkGroup& group) {
    // The group's tasks no worker has started run here: a worker woken late
    // (every core busy) would otherwise hold the wait for its whole wake-up,
    // and a job's late helper finds nothing left to do anyway.
    for (;;) {
        Entry entry;
        {
            std::lock_guard<std::mutex> guard(lock_);
            if (!takeOf(group, entry)) break;
        }
        entry.task(entry.context);
        std::lock_guard<std::mutex> guard(lock_);
        if (--group.pending == 0) done_.notify_all();
    }
    std::unique_lock<std::mutex> guard(lock_);
    done_.wait(guard, [&] { return group.pending == 0; });
}

bool WorkerPool::takeOf(const WorkGroup& group, Entry& taken) {
    const std::size_t size = ring_.size();
    for (std::size_t i = 0; i < count_; ++i) {
        if (ring_[(head_ + i) % size].group != &group) continue;
        taken = ring_[(head_ + i) % size];
        // The entries before it move up one place, keeping their order.
        for (std::size_t j = i; j > 0; --j) ring_[(head_ + j) % size] = ring_[(head_ + j - 1) % size];
        head_ = (head_ + 1) % size;
        --count_;
        return true;
    }
    return false;
}

void WorkerPool::workerLoop() {
    std::unique_lock<std::mutex> guard(lock_);
    for (;;) {
        if (count_ == 0 && !stopping_) {
            ++sleeping_;
            work_.wait(guard, [this] { return stopping_ || count_ > 0; });
            --sleeping_;
        }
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
