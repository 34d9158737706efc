/*
 * Supplies a stateless allocator over the aligned global heap, its context pointer left null.
 */
#include "world/state/level_view.h"

#include <new>

namespace halvren::world::state {

namespace {

void* heapAllocate(void*, std::uint64_t bytes, std::uint64_t align) {
    // Zero or oversized requests give null, as does a failed nothrow allocation.
    if (bytes == 0 || bytes > static_cast<std::uint64_t>(PTRDIFF_MAX)) return nullptr;
    return ::operator new(static_cast<std::size_t>(bytes), std::align_val_t{static_cast<std::size_t>(align)},
                          std::nothrow);
}

// The alignment must equal the one used to allocate.
void heapRelease(void*, void* pointer, std::uint64_t, std::uint64_t align) {
    ::operator delete(pointer, std::align_val_t{static_cast<std::size_t>(align)});
}

}  // namespace

ViewAllocator heapAllocator() { return ViewAllocator{&heapAllocate, &heapRelease, nullptr}; }

}  // namespace halvren::world::state
