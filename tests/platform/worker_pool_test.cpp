/*
 * Checks which tasks of a WorkerPool run, how often and on which thread, with pools of zero to
 * seven workers. Tasks are a plain function with a context pointer, so CountedTask and GateTask
 * recover their state from that pointer and record what happened. Where timing matters, a Gate
 * holds a worker inside a task until the test has looked at the state it wants; it must be
 * released before that task's group is waited for. The last tests compare the processor count and
 * the default worker count with the thread's affinity mask.
 */
#include "platform/worker_pool.h"

#include "platform/pieces.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#if defined(__linux__)
#include <pthread.h>
#include <sched.h>
#endif

namespace halvren::platform {
namespace {

// A latch the tasks of a test block on until the test opens it.
struct Gate {
    std::mutex lock;
    std::condition_variable opened;
    bool open = false;
    // Atomic because awaitWaiting reads it without taking the lock.
    std::atomic<int> waiting{0};

    // Arrival is counted before the sleep, so a test that sees the count knows the task has
    // started. The predicate covers spurious wake-ups and a gate that is already open, in which
    // case the task goes straight through.
    void pass() {
        std::unique_lock<std::mutex> guard(lock);
        ++waiting;
        opened.wait(guard, [&] { return open; });
    }
    void release() {
        {
            // The flag changes under the lock so that it can't flip between a waiter's check and
            // its sleep, which would lose the notification and leave the task blocked.
            std::lock_guard<std::mutex> guard(lock);
            open = true;
        }
        opened.notify_all();
    }
    // Counts arrivals since the gate was made, as nothing lowers the number when a task gets
    // through.
    void awaitWaiting(int count) const {
        while (waiting.load() < count) std::this_thread::yield();
    }
};

// One slot per task index. The thread ids can be plain values because each slot is written by its
// own task alone.
struct Counted {
    std::vector<std::atomic<int>> runs;
    std::vector<std::thread::id> where;
    explicit Counted(std::size_t n) : runs(n), where(n) {}
};

struct CountedTask {
    Counted* counted;
    std::size_t index;
    static void run(void* context) {
        auto* task = static_cast<CountedTask*>(context);
        // The id goes in before the atomic count is raised, so a reader that sees the count at 1
        // may also read the id.
        task->counted->where[task->index] = std::this_thread::get_id();
        task->counted->runs[task->index].fetch_add(1);
    }
};

TEST(WorkerPool, EveryQueuedTaskRunsOnceBeforeTheWaitReturns) {
    for (const std::uint32_t workers : {0u, 1u, 3u, 7u}) {
        WorkerPool pool(workers);
        EXPECT_EQ(pool.workerCount(), workers);
        constexpr std::size_t kTasks = 200;  // below the ring's size
        Counted counted(kTasks);
        // Sized once up front: the pool is handed addresses of elements, which growth of the
        // vector would invalidate.
        std::vector<CountedTask> tasks(kTasks);
        WorkGroup group;
        for (std::size_t i = 0; i < kTasks; ++i) {
            tasks[i] = CountedTask{&counted, i};
            pool.enqueue(group, &CountedTask::run, &tasks[i]);
        }
        pool.wait(group);
        for (std::size_t i = 0; i < kTasks; ++i) ASSERT_EQ(counted.runs[i].load(), 1) << workers << " workers, task " << i;
        EXPECT_EQ(group.pending, 0u);
    }
}

// Pieces shared over the pool run once each before runPieces returns, with
// the caller among the threads; none, or no pool, run them on the caller.
TEST(WorkerPool, EveryPieceRunsOnceAndTheCallerTakesPart) {
    for (const std::uint32_t workers : {0u, 1u, 3u, 7u})
        for (const std::uint64_t pieces : {0u, 1u, 2u, 500u}) {
            WorkerPool pool(workers);
            std::vector<std::atomic<int>> runs(pieces);
            std::atomic<int> onCaller{0};
            const std::thread::id caller = std::this_thread::get_id();
            runPieces(&pool, pieces, [&](std::uint64_t i) {
                runs[i].fetch_add(1);
                if (std::this_thread::get_id() == caller) onCaller.fetch_add(1);
            });
            for (std::uint64_t i = 0; i < pieces; ++i) ASSERT_EQ(runs[i].load(), 1) << workers << " workers, piece " << i;
            // Only these cases fix who does the work; otherwise the split between caller and
            // workers depends on scheduling and isn't asserted.
            if (workers == 0 || pieces == 1) {
                EXPECT_EQ(onCaller.load(), static_cast<int>(pieces)) << workers;
            }
        }
    int alone = 0;
    // Without a pool a plain int is enough; pieces 0, 1 and 2 add 1, 2 and 3, giving 6.
    runPieces(nullptr, 3, [&](std::uint64_t i) { alone += static_cast<int>(i) + 1; });
    EXPECT_EQ(alone, 6);
    // No more pieces beyond the first than one helper's share: no helper.
    WorkerPool pool(3);
    int small = 0;
    // Seven pieces lie beyond the first, within the share of 8 given as the last argument. The
    // indices 0 to 7 add up to 28.
    runPieces(&pool, 8, [&](std::uint64_t i) { small += static_cast<int>(i); }, 8);
    EXPECT_EQ(small, 28);  // a plain int: a helper would race on it
}

TEST(WorkerPool, APoolWithoutWorkersRunsTheTaskOnTheCallerAtOnce) {
    WorkerPool pool(0);
    Counted counted(1);
    CountedTask task{&counted, 0};
    WorkGroup group;
    pool.enqueue(group, &CountedTask::run, &task);
    EXPECT_EQ(counted.runs[0].load(), 1);  // before the wait
    EXPECT_EQ(counted.where[0], std::this_thread::get_id());
    pool.wait(group);
}

struct GateTask {
    Gate* gate;
    std::atomic<int>* done;
    // The count rises only after the gate is passed, so a zero shows that the task is still held.
    static void run(void* context) {
        auto* task = static_cast<GateTask*>(context);
        task->gate->pass();
        task->done->fetch_add(1);
    }
};

TEST(WorkerPool, AFullQueueRunsTheTaskOnTheCaller) {
    WorkerPool pool(1);
    Gate gate;
    std::atomic<int> done{0};
    GateTask blocker{&gate, &done};
    WorkGroup blocked;
    pool.enqueue(blocked, &GateTask::run, &blocker);
    gate.awaitWaiting(1);  // the only worker is busy: everything else stays queued

    constexpr std::size_t kTasks = 400;  // more than the ring holds
    Counted counted(kTasks);
    std::vector<CountedTask> tasks(kTasks);
    WorkGroup group;
    for (std::size_t i = 0; i < kTasks; ++i) {
        tasks[i] = CountedTask{&counted, i};
        pool.enqueue(group, &CountedTask::run, &tasks[i]);
    }
    // The worker is still held: whatever ran so far ran on this thread.
    std::size_t onCaller = 0;
    // Read before the release on purpose: once the worker is free, these counts no longer tell who
    // ran a task.
    for (std::size_t i = 0; i < kTasks; ++i)
        if (counted.runs[i].load() == 1) ++onCaller;
    EXPECT_GT(onCaller, 0u);
    // Together with the check above, this demands both overflow run on the caller and tasks still
    // queued.
    EXPECT_LT(onCaller, kTasks);
    // Has to precede the waits, since the blocker can't finish while the gate is shut.
    gate.release();
    pool.wait(group);
    pool.wait(blocked);
    for (std::size_t i = 0; i < kTasks; ++i) ASSERT_EQ(counted.runs[i].load(), 1) << i;
    EXPECT_EQ(done.load(), 1);
}

TEST(WorkerPool, AWaitReturnsForItsGroupWhileAnotherIsStillRunning) {
    WorkerPool pool(2);
    Gate gate;
    std::atomic<int> done{0};
    GateTask blocker{&gate, &done};
    WorkGroup slow, quick;
    pool.enqueue(slow, &GateTask::run, &blocker);
    // One of the two workers is now stuck in the gate, leaving the other for the quick group.
    gate.awaitWaiting(1);
    Counted counted(4);
    std::vector<CountedTask> tasks(4);
    for (std::size_t i = 0; i < tasks.size(); ++i) {
        tasks[i] = CountedTask{&counted, i};
        pool.enqueue(quick, &CountedTask::run, &tasks[i]);
    }
    pool.wait(quick);
    // Still zero, so the wait on the quick group didn't depend on the slow one.
    EXPECT_EQ(done.load(), 0);
    gate.release();
    pool.wait(slow);
    EXPECT_EQ(done.load(), 1);
}

// A job's helpers queued at once run once each, those beyond the ring's
// room at once on the caller.
TEST(WorkerPool, CopiesOfATaskRunOnceEach) {
    struct Tally {
        std::atomic<int> runs{0};
        // The copies share a single context, hence the atomic counter.
        static void run(void* context) { static_cast<Tally*>(context)->runs.fetch_add(1); }
    };
    for (const std::uint32_t workers : {0u, 1u, 3u})
        for (const std::uint32_t copies : {1u, 7u, 300u}) {
            WorkerPool pool(workers);
            Tally tally;
            WorkGroup group;
            pool.enqueueCopies(group, &Tally::run, &tally, copies);
            pool.wait(group);
            EXPECT_EQ(tally.runs.load(), static_cast<int>(copies)) << workers << " workers";
            EXPECT_EQ(group.pending, 0u);
        }
}

// The only worker busy elsewhere: the wait runs its group's queued tasks on
// the caller instead of waiting for the worker.
TEST(WorkerPool, AWaitRunsItsUnstartedTasksItself) {
    WorkerPool pool(1);
    Gate gate;
    std::atomic<int> done{0};
    GateTask blocker{&gate, &done};
    WorkGroup held, mine;
    pool.enqueue(held, &GateTask::run, &blocker);
    gate.awaitWaiting(1);
    Counted counted(5);
    std::vector<CountedTask> tasks(5);
    for (std::size_t i = 0; i < tasks.size(); ++i) {
        tasks[i] = CountedTask{&counted, i};
        pool.enqueue(mine, &CountedTask::run, &tasks[i]);
    }
    // The gate opens only further down, so a wait that relied on the worker would hang here.
    pool.wait(mine);
    for (std::size_t i = 0; i < tasks.size(); ++i) {
        EXPECT_EQ(counted.runs[i].load(), 1) << i;
        EXPECT_EQ(counted.where[i], std::this_thread::get_id()) << i;
    }
    EXPECT_EQ(done.load(), 0);
    gate.release();
    pool.wait(held);
    EXPECT_EQ(done.load(), 1);
}

TEST(WorkerPool, TheDestructorFinishesWhatIsQueued) {
    // Declared outside the block because the queued tasks write here through pointers while the
    // pool is being destroyed.
    Counted counted(50);
    std::vector<CountedTask> tasks(50);
    {
        WorkerPool pool(2);
        WorkGroup group;
        for (std::size_t i = 0; i < tasks.size(); ++i) {
            tasks[i] = CountedTask{&counted, i};
            pool.enqueue(group, &CountedTask::run, &tasks[i]);
        }
    }
    for (auto& runs : counted.runs) EXPECT_EQ(runs.load(), 1);
}

TEST(WorkerPool, TheDefaultSizeLeavesTheCallerOneOfAtMostSixteen) {
    const std::uint32_t processors = availableProcessors();
    EXPECT_GE(processors, 1u);
    // For example, 1 processor gives 0 workers, 4 give 3 and 32 give 15.
    EXPECT_EQ(defaultWorkerCount(), std::min(processors, 16u) - 1);
#if defined(__linux__)
    cpu_set_t mask;
    // A pid of 0 asks for the calling thread's mask.
    ASSERT_EQ(sched_getaffinity(0, sizeof(mask), &mask), 0);
    EXPECT_EQ(processors, static_cast<std::uint32_t>(CPU_COUNT(&mask)));
#endif
}

#if defined(__linux__)
TEST(WorkerPool, TheProcessorCountIsTheAffinityMaskNotTheMachine) {
    // A thread pinned to one processor counts one, as a process under taskset does.
    std::uint32_t counted = 0;
    // A thread of its own takes the pinning, so the test runner's affinity stays as it was.
    std::thread pinned([&] {
        cpu_set_t one;
        CPU_ZERO(&one);
        cpu_set_t current;
        sched_getaffinity(0, sizeof(current), &current);
        // Takes the first processor already allowed, as processor 0 may be outside the mask and
        // pinning to it could then fail.
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
            if (CPU_ISSET(cpu, &current)) {
                CPU_SET(cpu, &one);
                break;
            }
        // If pinning fails, the count stays 0 and the expectation after the join reports it.
        if (pthread_setaffinity_np(pthread_self(), sizeof(one), &one) == 0) counted = countAffinityProcessors();
    });
    pinned.join();
    EXPECT_EQ(counted, 1u);
}
#endif

}  // namespace
}  // namespace halvren::platform
