#pragma once

// The arena that script texts and trees live in.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <string_view>
#include <type_traits>
#include <vector>

namespace halvren::script {

// A run of records held by pointer and count; the records live in an Arena.
template <class T>
struct Span {
    T* data = nullptr;
    std::uint32_t count = 0;

    T* begin() const { return data; }
    T* end() const { return data + count; }
    T& operator[](std::uint32_t i) const { return data[i]; }
    bool empty() const { return count == 0; }
};

// Blocks of freed arenas wait here for the next arena, so that parsing one
// project after another does not fault fresh pages in each time. Bounded;
// emptied with the program state.
void* takePooledArenaBlock(std::size_t size);
// False when the pool is full: the caller frees the block itself.
bool poolArenaBlock(void* block, std::size_t size);

// Bump allocator for parse trees: records are never freed one by one, the
// arena goes whole. Only trivially destructible records may live in it.
// Allocation failure throws std::bad_alloc, which the parse entry turns into
// OutOfMemory. Blocks grow geometrically, so a big tree costs few blocks.
class Arena {
public:
    Arena() = default;
    Arena(const Arena&) = delete;
    Arena& operator=(const Arena&) = delete;
    ~Arena() {
        for (const Block& block : blocks_) release(block);
    }

    void* allocate(std::size_t size, std::size_t align) {
        std::size_t offset = (used_ + align - 1) & ~(align - 1);
        if (current_ == nullptr || offset + size > capacity_) return allocateSlow(size, align);
        used_ = offset + size;
        bytes_ += size;
        return current_ + offset;
    }

    template <class T, class... Args>
    T* make(Args&&... args) {
        static_assert(std::is_trivially_destructible_v<T>);
        return new (allocate(sizeof(T), alignof(T))) T{static_cast<Args&&>(args)...};
    }

    template <class T>
    Span<T> copySpan(const T* items, std::size_t count) {
        static_assert(std::is_trivially_destructible_v<T>);
        Span<T> span;
        if (count == 0) return span;
        span.data = static_cast<T*>(allocate(sizeof(T) * count, alignof(T)));
        if constexpr (std::is_trivially_copyable_v<T>) {
            std::memcpy(static_cast<void*>(span.data), items, sizeof(T) * count);
        } else {
            for (std::size_t i = 0; i < count; ++i) new (span.data + i) T(items[i]);
        }
        span.count = static_cast<std::uint32_t>(count);
        return span;
    }

    template <class T>
    Span<T> copySpan(const std::vector<T>& items) {
        return copySpan(items.data(), items.size());
    }

    std::string_view copyText(std::string_view text) {
        if (text.empty()) return {};
        char* out = static_cast<char*>(allocate(text.size(), 1));
        std::copy_n(text.data(), text.size(), out);
        return {out, text.size()};
    }

    // Takes back the latest record, when `p` is it, for the next one to use;
    // anything else stays as it is.
    void giveBack(const void* p, std::size_t size) {
        if (current_ == nullptr || used_ < size || p != current_ + used_ - size) return;
        used_ -= size;
        bytes_ -= size;
    }

    std::size_t bytesUsed() const { return bytes_; }
    // Bytes held from the system, whether used or not.
    std::size_t bytesReserved() const { return reserved_; }

    bool owns(const void* p) const {
        const auto at = reinterpret_cast<std::uintptr_t>(p);
        for (const Block& block : blocks_) {
            const auto start = reinterpret_cast<std::uintptr_t>(block.data);
            if (at >= start && at < start + block.size) return true;
        }
        return false;
    }

    // Forgets every record; keeps blocks for reuse up to a few megabytes.
    void reset() {
        std::size_t kept = 0;
        std::size_t keep = 0;
        while (keep < blocks_.size() && kept + blocks_[keep].size <= kKeepOnReset) kept += blocks_[keep++].size;
        if (keep == 0 && !blocks_.empty()) kept = blocks_[keep++].size;
        for (std::size_t i = keep; i < blocks_.size(); ++i) release(blocks_[i]);
        blocks_.resize(keep);
        reserved_ = kept;
        current_ = nullptr;
        index_ = 0;
        capacity_ = 0;
        used_ = 0;
        bytes_ = 0;
    }

private:
    struct Block {
        void* data;
        std::size_t size;
    };

    static void release(const Block& block) {
        if (!poolArenaBlock(block.data, block.size)) ::operator delete(block.data);
    }

    void* allocateSlow(std::size_t size, std::size_t align) {
        const std::size_t next = current_ == nullptr ? 0 : index_ + 1;
        if (next < blocks_.size() && blocks_[next].size >= size + align) {
            // A block kept by reset() is used again.
            index_ = next;
        } else {
            std::size_t grown = blocks_.empty() ? kBlockSize : std::min(blocks_.back().size * 2, kMaxGrownBlock);
            if (grown < kBlockSize) grown = kBlockSize;
            const std::size_t blockSize = size + align > grown ? size + align : grown;
            // Room in the list first: a block the list cannot take would leak.
            if (blocks_.size() == blocks_.capacity()) blocks_.reserve(blocks_.empty() ? 8 : blocks_.size() * 2);
            void* block = takePooledArenaBlock(blockSize);
            if (block == nullptr) block = ::operator new(blockSize);
            blocks_.insert(blocks_.begin() + static_cast<std::ptrdiff_t>(next), Block{block, blockSize});
            reserved_ += blockSize;
            index_ = next;
        }
        current_ = static_cast<unsigned char*>(blocks_[index_].data);
        capacity_ = blocks_[index_].size;
        const auto misalign = reinterpret_cast<std::uintptr_t>(current_) % align;
        const std::size_t offset = misalign == 0 ? 0 : align - misalign;
        used_ = offset + size;
        bytes_ += size;
        return current_ + offset;
    }

    static constexpr std::size_t kBlockSize = 64 * 1024;
    static constexpr std::size_t kMaxGrownBlock = 1024 * 1024;
    static constexpr std::size_t kKeepOnReset = 16 * 1024 * 1024;
    std::vector<Block> blocks_;
    unsigned char* current_ = nullptr;
    std::size_t used_ = 0;
    std::size_t capacity_ = 0;
    std::size_t bytes_ = 0;
    std::size_t reserved_ = 0;
    std::size_t index_ = 0;
};

}  // namespace halvren::script
