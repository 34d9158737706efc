#pragma once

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

// Bump allocator for parse trees: records are never freed one by one, the
// arena goes whole. Only trivially destructible records may live in it.
// Allocation failure throws std::bad_alloc, which the parse entry turns into
// OutOfMemory.
class Arena {
public:
    Arena() = default;
    Arena(const Arena&) = delete;
    Arena& operator=(const Arena&) = delete;
    ~Arena() {
        for (void* block : blocks_) ::operator delete(block);
    }

    void* allocate(std::size_t size, std::size_t align) {
        std::size_t offset = (used_ + align - 1) & ~(align - 1);
        if (current_ == nullptr || offset + size > capacity_) {
            const std::size_t next = current_ == nullptr ? 0 : index_ + 1;
            if (next < blocks_.size() && blockSizes_[next] >= size + align) {
                // A block kept by reset() is used again.
                index_ = next;
            } else {
                std::size_t blockSize = size + align > kBlockSize ? size + align : kBlockSize;
                void* block = ::operator new(blockSize);
                blocks_.insert(blocks_.begin() + static_cast<std::ptrdiff_t>(next), block);
                blockSizes_.insert(blockSizes_.begin() + static_cast<std::ptrdiff_t>(next), blockSize);
                reserved_ += blockSize;
                index_ = next;
            }
            current_ = static_cast<unsigned char*>(blocks_[index_]);
            capacity_ = blockSizes_[index_];
            offset = (reinterpret_cast<std::uintptr_t>(current_) % align) == 0 ? 0 : align - reinterpret_cast<std::uintptr_t>(current_) % align;
        }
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
    Span<T> copySpan(const std::vector<T>& items) {
        static_assert(std::is_trivially_destructible_v<T>);
        Span<T> span;
        if (items.empty()) return span;
        span.data = static_cast<T*>(allocate(sizeof(T) * items.size(), alignof(T)));
        for (std::size_t i = 0; i < items.size(); ++i) new (span.data + i) T(items[i]);
        span.count = static_cast<std::uint32_t>(items.size());
        return span;
    }

    std::string_view copyText(std::string_view text) {
        if (text.empty()) return {};
        char* out = static_cast<char*>(allocate(text.size(), 1));
        std::copy_n(text.data(), text.size(), out);
        return {out, text.size()};
    }

    std::size_t bytesUsed() const { return bytes_; }
    // Bytes held from the system, whether used or not.
    std::size_t bytesReserved() const { return reserved_; }

    bool owns(const void* p) const {
        const auto at = reinterpret_cast<std::uintptr_t>(p);
        for (std::size_t i = 0; i < blocks_.size(); ++i) {
            const auto start = reinterpret_cast<std::uintptr_t>(blocks_[i]);
            if (at >= start && at < start + blockSizes_[i]) return true;
        }
        return false;
    }

    // Forgets every record; keeps blocks for reuse up to a few megabytes.
    void reset() {
        std::size_t kept = 0;
        std::size_t keep = 0;
        while (keep < blocks_.size() && kept + blockSizes_[keep] <= kKeepOnReset) kept += blockSizes_[keep++];
        if (keep == 0 && !blocks_.empty()) kept = blockSizes_[keep++];
        for (std::size_t i = keep; i < blocks_.size(); ++i) ::operator delete(blocks_[i]);
        blocks_.resize(keep);
        blockSizes_.resize(keep);
        reserved_ = kept;
        current_ = nullptr;
        index_ = 0;
        capacity_ = 0;
        used_ = 0;
        bytes_ = 0;
    }

private:
    static constexpr std::size_t kBlockSize = 64 * 1024;
    static constexpr std::size_t kKeepOnReset = 16 * 1024 * 1024;
    std::vector<void*> blocks_;
    std::vector<std::size_t> blockSizes_;
    unsigned char* current_ = nullptr;
    std::size_t used_ = 0;
    std::size_t capacity_ = 0;
    std::size_t bytes_ = 0;
    std::size_t reserved_ = 0;
    std::size_t index_ = 0;
};

}  // namespace halvren::script
