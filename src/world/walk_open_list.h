#pragma once

// The route search's two open lists: the sorted linked list and a tree over the same order.

#include <bit>
#include <cstdint>
#include <cstring>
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

// The same order in a two-level tree over list positions: blocks of up to
// 32 nodes in list order, each with a bound on its largest `f`. The insert
// place is in the first block holding an `f` not below the new one; a full
// block splits in two. A bound is only made exact when an insert finds it
// too high, so a pop or a drop never rescans a block. Its storage is
// `blocks`, kept and reused; nodes are named by any index below 2^32 - 1.
class PositionTreeOpenList {
public:
    explicit PositionTreeOpenList(state::OpenListBlocks& blocks);
    bool empty() const { return blocks_.order.empty(); }
    // Room for nodes below `count` without growing on an insert.
    void reserveNodes(std::size_t count);

    std::uint32_t popHead() {
        state::OpenListBlock& block = blocks_.pool[blocks_.order.front()];
        const std::uint32_t head = block.nodes[block.begin];
        ++block.begin;
        if (--block.count == 0) dropFirstBlock();
        return head;
    }

    void insert(std::uint32_t node, std::int32_t f) {
        if (blocks_.blockOf.size() <= node) reserveNodes(static_cast<std::size_t>(node) + 1);
        const std::size_t blocks = blocks_.order.size();
        for (std::size_t at = firstNotBelow(blocks_.orderMax.data(), 0, blocks, f, true); at < blocks;
             at = firstNotBelow(blocks_.orderMax.data(), at + 1, blocks, f, true)) {
            const state::OpenListBlock& block = blocks_.pool[blocks_.order[at]];
            const std::uint32_t end = block.begin + block.count;
            const auto place = static_cast<std::uint32_t>(firstNotBelow(block.f.data(), block.begin, end, f, true));
            if (place < end) return put(at, place - block.begin, node, f);
            tightenBound(at);
        }
        putLast(node, f);
    }

    // The node's `f` fell by `drop`; it keeps its place.
    void lowered(std::uint32_t node, std::int32_t drop) {
        state::OpenListBlock& block = blocks_.pool[blocks_.blockOf[node]];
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
    // eight at a time, so that a run of smaller values costs one branch.
    // `readPast`: the values may be read up to 7 past `end`.
    static std::size_t firstNotBelow(const std::int32_t* values, std::size_t from, std::size_t end, std::int32_t f,
                                     bool readPast = false) {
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
        if (readPast && from < end) {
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
        (void)readPast;
#endif
        while (from < end && values[from] < f) ++from;
        return from;
    }

    std::uint32_t newBlock();
    void dropFirstBlock();
    void tightenBound(std::size_t orderIndex);
    void putLast(std::uint32_t node, std::int32_t f);
    // Puts the node at list place `place` of the block at `orderIndex`
    // (splitting it when full), moving the shorter side of the block.
    void put(std::size_t orderIndex, std::uint32_t place, std::uint32_t node, std::int32_t f);
    // Splits a full block: its second half goes to a new block after it.
    void splitBlock(std::size_t orderIndex);

    state::OpenListBlocks& blocks_;
};

}  // namespace halvren::world
