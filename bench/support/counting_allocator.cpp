/*
 * Replaces the plain and nothrow forms of the global operator new and delete, so that each block
 * they hand out carries its size in a header before it. Allocation adds to a running count and to
 * the bytes in use, and raises the peak; release reads the size back from the header. The totals
 * are atomics shared by all threads.
 */
#include "support/counting_allocator.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

std::atomic<long> gAllocations{0};
std::atomic<std::size_t> gInUse{0};
std::atomic<std::size_t> gPeak{0};
constexpr std::size_t kHeader = 16;  // holds the size and keeps malloc's alignment

// Not inlined into the replaced operators, so that g++ does not pair the
// malloc and free it sees inside them against new and delete at each call.
[[gnu::noinline]] void* counted(std::size_t size) {
    // A request for 24 bytes takes 40 from malloc, and the caller gets the address 16 bytes in. A
    // failed malloc is not counted.
    auto* block = static_cast<unsigned char*>(std::malloc(size + kHeader));
    if (block == nullptr) return nullptr;
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    std::memcpy(block, &size, sizeof size);
    const std::size_t now = gInUse.fetch_add(size, std::memory_order_relaxed) + size;
    std::size_t peak = gPeak.load(std::memory_order_relaxed);
    // A failed exchange reloads peak, so the loop ends once this thread has stored its value or
    // another has stored one at least as high.
    while (now > peak && !gPeak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
    }
    return block + kHeader;
}

// Takes only pointers that counted returned, since it steps back 16 bytes to find the size and the
// address malloc gave.
[[gnu::noinline]] void released(void* p) {
    if (p == nullptr) return;
    auto* block = static_cast<unsigned char*>(p) - kHeader;
    std::size_t size;
    std::memcpy(&size, block, sizeof size);
    gInUse.fetch_sub(size, std::memory_order_relaxed);
    std::free(block);
}

}  // namespace

namespace halvren::bench {

long heapAllocations() { return gAllocations.load(); }
std::size_t heapBytesInUse() { return gInUse.load(); }
std::size_t heapPeakBytes() { return gPeak.load(); }
void resetHeapPeak() { gPeak.store(gInUse.load()); }

}  // namespace halvren::bench

void* operator new(std::size_t size) {
    if (void* p = counted(size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return counted(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return counted(size); }
void operator delete(void* p) noexcept { released(p); }
void operator delete[](void* p) noexcept { released(p); }
// The size passed in is ignored, because the header already holds it.
void operator delete(void* p, std::size_t) noexcept { released(p); }
void operator delete[](void* p, std::size_t) noexcept { released(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { released(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { released(p); }
