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
            std::size_t blockSize = size + align > kBlockSize ? size + align : kBlockSize;
            current_ = static_cast<unsigned char*>(::operator new(blockSize));
            blocks_.push_back(current_);
            if (blocks_.size() == 1) firstSize_ = blockSize;
            blockSizes_.push_back(blockSize);
            capacity_ = blockSize;
            reserved_ += blockSize;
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
        auto* byte = static_cast<const unsigned char*>(p);
        for (std::size_t i = 0; i < blocks_.size(); ++i) {
            auto* start = static_cast<const unsigned char*>(blocks_[i]);
            std::size_t size = i == 0 ? firstSize_ : blockSizes_[i];
            if (byte >= start && byte < start + size) return true;
        }
        return false;
    }

    // Forgets every record but keeps the first block for reuse.
    void reset() {
        for (std::size_t i = 1; i < blocks_.size(); ++i) ::operator delete(blocks_[i]);
        if (blocks_.size() > 1) blocks_.resize(1);
        if (blockSizes_.size() > 1) blockSizes_.resize(1);
        current_ = blocks_.empty() ? nullptr : static_cast<unsigned char*>(blocks_[0]);
        capacity_ = blocks_.empty() ? 0 : firstSize_;
        reserved_ = capacity_;
        used_ = 0;
        bytes_ = 0;
    }

private:
    static constexpr std::size_t kBlockSize = 64 * 1024;
    std::vector<void*> blocks_;
    std::vector<std::size_t> blockSizes_;
    unsigned char* current_ = nullptr;
    std::size_t used_ = 0;
    std::size_t capacity_ = 0;
    std::size_t bytes_ = 0;
    std::size_t reserved_ = 0;
    std::size_t firstSize_ = 0;
};

}  // namespace halvren::script
