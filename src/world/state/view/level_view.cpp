#include "world/state/view/level_view.h"

#include <cstdint>
#include <cstdlib>

namespace halvren::world::state {

namespace {

// A buffer past a tebibyte is refused before the heap is asked: no machine
// gives one, and some heaps abort instead of answering null.
constexpr std::uint64_t kLargestBuffer = std::uint64_t{1} << 40;

// Zeroed buffers come from calloc, whose fresh pages are zero already.
void* heapAllocate(void*, std::uint64_t bytes, std::uint64_t align, bool zeroed) {
    if (bytes == 0 || align == 0 || bytes > kLargestBuffer || align > kLargestBuffer) return nullptr;
    const auto size = static_cast<std::size_t>((bytes + align - 1) / align * align);
    if (zeroed && align <= alignof(std::max_align_t)) return std::calloc(1, size);
    return std::aligned_alloc(static_cast<std::size_t>(align), size);
}

void heapRelease(void*, void* pointer, std::uint64_t, std::uint64_t) { std::free(pointer); }

}  // namespace

ViewAllocator heapAllocator() { return ViewAllocator{&heapAllocate, &heapRelease, nullptr}; }

}  // namespace halvren::world::state
