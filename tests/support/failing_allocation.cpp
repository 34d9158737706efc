/*
 * Replaces the global allocation operators so that each allocation made through them is counted
 * and one chosen allocation can be made to fail. The state is per thread, so arming one thread
 * leaves the others unaffected.
 */
#include "support/failing_allocation.h"

#include <cstdint>
#include <cstdlib>
#include <new>

namespace {

// Negative means unarmed, 0 means the next allocation fails, and a positive value is how many may
// still succeed: armed with 2, the third one throws.
thread_local long gAllocationsLeft = -1;
thread_local bool gFailed = false;
thread_local std::uint64_t gAllocations = 0;

void* allocateOrFail(std::size_t size) {
    ++gAllocations;
    if (gAllocationsLeft == 0) {
        // Disarmed before the throw, so allocations made while the exception is handled go
        // through.
        gAllocationsLeft = -1;
        gFailed = true;
        throw std::bad_alloc();
    }
    if (gAllocationsLeft > 0) --gAllocationsLeft;
    // malloc(0) may return null, which would pass for a failure here, so a size of 0 asks for one
    // byte.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}

}  // namespace

// Plain operator new (malloc) unless armed. The nothrow forms fail alike, and
// every delete frees, so that a sanitizer build sees matching pairs.
void* operator new(std::size_t size) { return allocateOrFail(size); }
void* operator new[](std::size_t size) { return allocateOrFail(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return allocateOrFail(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace halvren::testing {

void armAllocationFailure(long allowed) {
    gFailed = false;
    gAllocationsLeft = allowed;
}

std::uint64_t allocationCount() { return gAllocations; }

bool disarmAllocationFailure() {
    gAllocationsLeft = -1;
    return gFailed;
}

}  // namespace halvren::testing
