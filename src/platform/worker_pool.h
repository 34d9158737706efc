#pragma once

// A pool of worker threads that runs groups of queued tasks: enqueue into a group, wait for the group.

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace halvren::platform {

// One queued task: a function and the context pointer it is handed.
using PoolTask = void (*)(void* context);

// The tasks enqueued into it and not finished yet; wait() returns when that
// is none. A group belongs to one pool at a time and outlives its wait.
struct WorkGroup {
    std::uint64_t pending = 0;  // guarded by the pool's lock
};

// The processors the calling thread may run on (its affinity mask, which
// taskset sets), asked afresh; at least 1.
std::uint32_t countAffinityProcessors();
// The same, read once for the run.
std::uint32_t availableProcessors();

// The pool's size for the run: max(min(processors, 16), 1) - 1 workers, the
// calling thread being the last of them.
std::uint32_t defaultWorkerCount();

class WorkerPool {
public:
    // `workers` threads; a thread the system refuses leaves the pool smaller
    // (none: every task runs on the caller).
    explicit WorkerPool(std::uint32_t workers);
    // Finishes the queued tasks, then joins the threads.
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    std::uint32_t workerCount() const { return static_cast<std::uint32_t>(threads_.size()); }

    // Queues task(context) in the group; when nothing can be queued (no
    // worker, the queue full) it runs here and now, before this returns.
    void enqueue(WorkGroup& group, PoolTask task, void* context);
    // The same, `copies` times, queued at once: a job's helpers.
    void enqueueCopies(WorkGroup& group, PoolTask task, void* context, std::uint32_t copies);
    // Returns once every task of the group has run; those no worker has
    // started by then run on the calling thread.
    void wait(WorkGroup& group);

private:
    struct Entry {
        PoolTask task = nullptr;
        void* context = nullptr;
        WorkGroup* group = nullptr;
    };
    void workerLoop();
    // With the lock held: false when the ring is full.
    bool push(WorkGroup& group, PoolTask task, void* context);
    // With the lock held: the group's first queued entry, taken off the ring.
    bool takeOf(const WorkGroup& group, Entry& taken);
    void wake(std::uint32_t queued);

    std::mutex lock_;
    std::condition_variable work_;  // a task queued, or stopping
    std::condition_variable done_;  // a group's pending count reached 0
    // A ring of fixed size, so that queueing never allocates.
    std::vector<Entry> ring_;
    std::size_t head_ = 0, count_ = 0;
    std::uint32_t sleeping_ = 0;          // workers blocked on work_
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

// The helpers worth queueing for a job of `units` pieces that the calling
// thread works on too: one for each `perHelper` units beyond the first (a
// further one would find nothing left), at most the workers; none without
// a pool.
inline std::uint32_t helpersFor(const WorkerPool* pool, std::uint64_t units, std::uint64_t perHelper = 1) {
    if (pool == nullptr || units < 2) return 0;
    return static_cast<std::uint32_t>(
        std::min<std::uint64_t>(pool->workerCount(), (units - 1) / std::max<std::uint64_t>(perHelper, 1)));
}

}  // namespace halvren::platform
