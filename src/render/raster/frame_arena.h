#pragma once

// The scratch allocator of a frame: records are bumped out of blocks and go
// all at once when the frame's arena is reset.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <vector>

namespace halvren::render::raster {

// Blocks are kept across resets, so that a steady frame allocates nothing.
// Only trivially destructible records live here. A null answer is running
// out of memory, or past the arena's limit.
class FrameArena {
public:
    explicit FrameArena(std::size_t limit = std::numeric_limits<std::size_t>::max()) : limit_(limit) {}
    ~FrameArena();
    FrameArena(const FrameArena&) = delete;
    FrameArena& operator=(const FrameArena&) = delete;

    void* allocate(std::size_t bytes, std::size_t align);
    // `count` records, uninitialised; null on failure (also when the byte count overflows).
    template <class T>
    T* array(std::size_t count) {
        static_assert(std::is_trivially_destructible_v<T>);
        if (count > std::numeric_limits<std::size_t>::max() / sizeof(T)) return nullptr;
        return static_cast<T*>(allocate(count * sizeof(T), alignof(T)));
    }
    // Everything allocated so far goes.
    void reset();
    std::size_t used() const { return used_; }
    // Allocations past `limit` bytes in all fail from now on (for the out-of-memory paths).
    void setLimit(std::size_t limit) { limit_ = limit; }

private:
    struct Block {
        unsigned char* data = nullptr;
        std::size_t size = 0;
    };
    std::vector<Block> blocks_;
    std::size_t current_ = 0;  // the block being filled
    std::size_t offset_ = 0;   // in it
    std::size_t used_ = 0, reserved_ = 0;
    std::size_t limit_;
};

}  // namespace halvren::render::raster
