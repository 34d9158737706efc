#pragma once

// Allocation failure injection for the test binary: once armed on a thread,
// the allowed+1-th allocation there throws std::bad_alloc. Unarmed, plain
// operator new (malloc, freed by the matching operator delete).

namespace halvren::testing {

void armAllocationFailure(long allowed);
// Disarms; whether an allocation failed since the arming.
bool disarmAllocationFailure();

// Fails the allocation after `allowed` more; returns whether it did fail.
template <class Work>
bool runFailingAfter(long allowed, Work&& work) {
    armAllocationFailure(allowed);
    work();
    return disarmAllocationFailure();
}

}  // namespace halvren::testing
