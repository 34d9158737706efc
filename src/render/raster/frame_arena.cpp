/*
 * Hands out scratch memory by moving an offset through malloc'd blocks, going on to a later block
 * when the current one lacks room. A reset rewinds to the first block and keeps them all, so
 * memory handed out before it is overwritten by later allocations.
 */
#include "render/raster/frame_arena.h"

#include <algorithm>
#include <cstdlib>
#include <new>

namespace halvren::render::raster {

namespace {

constexpr std::size_t kFirstBlock = 64 * 1024;

// 13 at an alignment of 8 gives (13 + 7) / 8 * 8 = 16.
std::size_t alignUp(std::size_t value, std::size_t align) { return (value + align - 1) / align * align; }

}  // namespace

FrameArena::~FrameArena() {
    for (const Block& block : blocks_) std::free(block.data);
}

void* FrameArena::allocate(std::size_t bytes, std::size_t align) {
    // Offsets are aligned from the block's start, which malloc aligns no further than max_align_t.
    if (align == 0 || (align & (align - 1)) != 0 || align > alignof(std::max_align_t)) return nullptr;
    if (bytes == 0) bytes = 1;
    // The min gives 0 bytes left, not a wrapped difference, when setLimit drops below used_.
    if (bytes > limit_ - std::min(limit_, used_)) return nullptr;
    // The current block, then any later kept block that fits.
    for (; current_ < blocks_.size(); ++current_, offset_ = 0) {
        const Block& block = blocks_[current_];
        const std::size_t at = alignUp(offset_, align);
        if (at <= block.size && bytes <= block.size - at) {
            offset_ = at + bytes;
            used_ += bytes;
            return block.data + at;
        }
    }
    // Blocks double; a limit keeps them within it.
    const std::size_t size = std::max(bytes, std::min(std::max(kFirstBlock, reserved_), limit_));
    auto* data = static_cast<unsigned char*>(std::malloc(size));
    if (data == nullptr) return nullptr;
    try {
        blocks_.push_back(Block{data, size});
    } catch (const std::bad_alloc&) {
        std::free(data);
        return nullptr;
    }
    // The running total sizes the next block: 64, 64, 128, 256 KiB.
    reserved_ += size;
    current_ = blocks_.size() - 1;
    offset_ = bytes;
    used_ += bytes;
    return data;
}

void FrameArena::reset() {
    current_ = 0;
    offset_ = 0;
    used_ = 0;
}

}  // namespace halvren::render::raster
