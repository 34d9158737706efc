#pragma once

// The route search's two open lists: the sorted linked list and a tree over the same order.

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "world/state/walk_search.h"

namespace halvren::world {

using state::kNoSearchNode;
using state::PathSearchNode;

// The order both lists keep: a new node goes before the first node with an
// `f` not below its own (else last), the head leaves first, and a node whose
// `f` drops keeps its place, so the order is not simply by `f`.
class SortedOpenList {
public:
    void clear() { head_ = kNoSearchNode; }
    bool empty() const { return head_ == kNoSearchNode; }
    std::uint32_t popHead(std::vector<PathSearchNode>& nodes);
    void insert(std::vector<PathSearchNode>& nodes, std::uint32_t node);

private:
    std::uint32_t head_ = kNoSearchNode;
};

// The same order, kept two ways. While no open node's `f` has dropped, the
// list is sorted by `f` with ties newest first, so it is a bucket per `f`
// (a stack, its links in `blockOf`) over a window of 64 values above the
// head's: an insert or a pop costs a few steps. A drop, or an `f` outside
// the window, moves the list into a two-level tree over list positions:
// blocks of up to 32 nodes in list order, each with a bound on its largest
// `f`; the insert place is in the first block holding an `f` not below the
// new one, and a full block splits in two. A bound is only made exact when
// an insert finds it too high, so a pop or a drop never rescans a block.
// Once the nodes whose `f` dropped have left, the list is sorted again (a
// node that never dropped is not below any node before it) and goes back
// into buckets, though only after as many pops as the move cost. Its
// storage is `blocks`, kept and reused; nodes are named by any index below
// 2^32 - 1.
class PositionTreeOpenList {
public:
    explicit PositionTreeOpenList(state::OpenListBlocks& blocks);
    bool empty() const { return bits_ == 0 && first_ == end_; }
    // Room for nodes below `count` without growing on an insert.
    void reserveNodes(std::size_t count);

    std::uint32_t popHead() {
        if (bits_ == 0) return popFromTree();
        const auto bucket = static_cast<std::uint32_t>(low_) & (kBuckets - 1);
        const std::uint32_t head = heads_[bucket], after = blockOf_[head];
        heads_[bucket] = after;
        if (after == kNoSearchNode) {
            bits_ &= ~(std::uint64_t{1} << bucket);
            // The next bucket up, round the window, holds the new head.
            low_ = bits_ == 0 ? kNoLow : low_ + std::countr_zero(std::rotr(bits_, static_cast<int>(bucket)));
        }
        return head;
    }

    void insert(std::uint32_t node, std::int32_t f) {
        if (node >= nodeRoom_) reserveNodes(static_cast<std::size_t>(node) + 1);
        // kNoLow (empty, or in the tree) puts every f out of the window.
        if (static_cast<std::uint64_t>(f - low_) < kBuckets) return push(node, f);
        insertOther(node, f);
    }

    // The node's `f` fell by `drop`; it keeps its place.
    void lowered(std::uint32_t node, std::int32_t drop) {
        if (drop == 0) return;
        if (bits_ != 0) bucketsToTree();
        const std::uint32_t entry = blockOf_[node];
        if ((entry & kDropped) == 0) {
            blockOf_[node] = entry | kDropped;
            ++dropped_;
        }
        state::OpenListBlock& block = pool_[entry & ~kDropped];
        std::uint32_t i = block.begin;
        const std::uint32_t end = block.begin + block.count;
#if defined(__SSE2__)
        // Eight places at a time (the nodes may be read past the end).
        const __m128i wanted = _mm_set1_epi32(static_cast<int>(node));
        for (; i < end; i += 8) {
            const auto chunk = [&](std::uint32_t at) {
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&block.nodes[at]));
                return static_cast<std::uint32_t>(_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(v, wanted))));
            };
            const std::uint32_t lanes = (chunk(i) | chunk(i + 4) << 4) & (end - i >= 8 ? 0xFFu : (1u << (end - i)) - 1);
            if (lanes != 0) {
                block.f[i + static_cast<std::uint32_t>(std::countr_zero(lanes))] -= drop;
                return;
            }
        }
#else
        for (; i < end; ++i)
            if (block.nodes[i] == node) {
                block.f[i] -= drop;
                return;
            }
#endif
    }

private:
    // The first index of [from, end) whose value is not below f, else end;
    // eight at a time, so that a run of smaller values costs one branch. The
    // values may be read up to 7 past `end`: both arrays scanned keep room.
    static std::size_t firstNotBelow(const std::int32_t* values, std::size_t from, std::size_t end, std::int32_t f) {
#if defined(__SSE2__)
        const __m128i bound = _mm_set1_epi32(f);
        const auto below = [&](std::size_t at) {
            const auto chunk = [&](std::size_t i) {
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(values + i));
                return static_cast<std::uint32_t>(_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpgt_epi32(bound, v))));
            };
            return chunk(at) | chunk(at + 4) << 4;
        };
        for (; from + 8 <= end; from += 8)
            if (const std::uint32_t lanes = below(from); lanes != 0xFFu)
                return from + static_cast<std::size_t>(std::countr_one(lanes));
        if (from < end) {
            // The places from `end` on count as not below.
            const std::uint32_t lanes = below(from) & ((1u << (end - from)) - 1);
            return from + static_cast<std::size_t>(std::countr_one(lanes));
        }
#else
        using Lanes = std::int32_t __attribute__((vector_size(16)));
        for (; from + 8 <= end; from += 8) {
            Lanes low, high;
            std::memcpy(&low, values + from, sizeof low);
            std::memcpy(&high, values + from + 4, sizeof high);
            const Lanes notBelow = (low >= f) | (high >= f);
            std::uint64_t words[2];
            std::memcpy(words, &notBelow, sizeof words);
            if ((words[0] | words[1]) != 0) break;
        }
#endif
        while (from < end && values[from] < f) ++from;
        return from;
    }

    static constexpr std::uint32_t kBuckets = 64;
    static constexpr std::int64_t kNoLow = std::numeric_limits<std::int64_t>::min() / 2;
    // In the tree, a node's block id carries this bit once its f dropped.
    static constexpr std::uint32_t kDropped = 0x80000000u;

    void push(std::uint32_t node, std::int32_t f) {
        const std::uint32_t bucket = static_cast<std::uint32_t>(f) & (kBuckets - 1);
        blockOf_[node] = heads_[bucket];
        heads_[bucket] = node;
        bits_ |= std::uint64_t{1} << bucket;
    }
    void insertOther(std::uint32_t node, std::int32_t f);
    std::uint32_t popFromTree();
    void bucketsToTree();
    // Back into buckets when the tree's list is sorted, fits the window and
    // has paid for its move.
    void maybeTreeToBuckets();
    void insertInTree(std::uint32_t node, std::int32_t f);
    std::uint32_t newBlock();
    // Appends an empty block at the end of the list.
    std::uint32_t appendBlock(std::int32_t bound);
    void dropFirstBlock();
    // Puts the node at list place `place` of the block at `at`
    // (splitting it when full), moving the shorter side of the block.
    void put(std::size_t at, std::uint32_t place, std::uint32_t node, std::int32_t f);
    void putLast(std::uint32_t node, std::int32_t f);
    // Splits the full block at `at`: its second half goes to a new block
    // after it. Answers the full block's place, which may have moved.
    std::size_t splitBlock(std::size_t at);
    // Opens a place in `order` before `at`; answers where it is.
    std::size_t openOrderPlace(std::size_t at);
    void refresh();

    state::OpenListBlocks& blocks_;
    // The storage's data, held so that a step reads no vector: renewed
    // whenever a vector grows.
    state::OpenListBlock* pool_ = nullptr;
    std::uint32_t* order_ = nullptr;
    std::int32_t* bound_ = nullptr;
    std::uint32_t* blockOf_ = nullptr;
    std::size_t nodeRoom_ = 0, orderRoom_ = 0;
    // The buckets: the head's f (kNoLow when empty or in the tree), the
    // set buckets as bits, each bucket's first node.
    std::int64_t low_ = kNoLow;
    std::uint64_t bits_ = 0;
    std::array<std::uint32_t, kBuckets> heads_;
    // The tree: its blocks in list order at order_[first_, end_), a bound
    // above every f in it, the open nodes whose f dropped, and the pops
    // still owed for the move into it.
    std::size_t first_ = 0, end_ = 0;
    std::int32_t top_ = std::numeric_limits<std::int32_t>::min();
    std::size_t dropped_ = 0, owed_ = 0;
};

}  // namespace halvren::world
