#pragma once

#include <cstdint>
#include <utility>

namespace halvren::testing {

// Allocation failure injection for the test binary, which replaces operator
// new: once armed on a thread, the allocation after `allowed` more there
// throws std::bad_alloc, once. Unarmed, allocation is plain malloc.
void armAllocationFailure(long allowed);
// Disarms; whether the armed allocation did fail.
bool disarmAllocationFailure();

// The allocations made on this thread so far, armed or not.
std::uint64_t allocationCount();

// Runs `work` with the allocation after `allowed` more failing; answers
// whether it did fail.
template <class Work>
bool runFailingAfter(long allowed, Work&& work) {
    // Disarmed on the way out even when `work` throws.
    struct Disarm {
        bool done = false;
        ~Disarm() {
            if (!done) disarmAllocationFailure();
        }
    } disarm;
    armAllocationFailure(allowed);
    std::forward<Work>(work)();
    disarm.done = true;
    return disarmAllocationFailure();
}

}  // namespace halvren::testing
