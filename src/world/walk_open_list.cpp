/*
 * Keeps the open nodes of a route search in the order they are to be expanded. One list links the
 * nodes through their next fields; the other stores node and f pairs in blocks, read in the
 * sequence given by order. For the block version, order and orderMax stay parallel and blockOf
 * names the block holding each node. Each insert there ends in put, which splits a full block
 * first, and emptied blocks go to spare for reuse.
 */
#include "world/walk_open_list.h"

#include <algorithm>
#include <limits>

namespace halvren::world {

// The list must not be empty: head_ is used as an index without a check.
std::uint32_t SortedOpenList::popHead(std::vector<PathSearchNode>& nodes) {
    const std::uint32_t head = head_;
    head_ = nodes[head].next;
    nodes[head].next = kNoSearchNode;
    return head;
}

void SortedOpenList::insert(std::vector<PathSearchNode>& nodes, std::uint32_t node) {
    const std::int32_t f = nodes[node].f;
    // With equal f the newcomer goes in front, so the latest of equals is popped first.
    if (head_ == kNoSearchNode || nodes[head_].f >= f) {
        nodes[node].next = head_;
        head_ = node;
        return;
    }
    // The walk stops at the first successor not below f: with f values 3, 7, 5 a new 6 lands
    // between 3 and 7.
    std::uint32_t before = head_;
    while (nodes[before].next != kNoSearchNode && nodes[nodes[before].next].f < f) before = nodes[before].next;
    nodes[node].next = nodes[before].next;
    nodes[before].next = node;
}

namespace {

std::int32_t largestF(const state::OpenListBlock& block) {
    std::int32_t largest = std::numeric_limits<std::int32_t>::min();
    for (std::uint32_t i = block.begin; i < block.begin + block.count; ++i) largest = std::max(largest, block.f[i]);
    return largest;
}

}  // namespace

PositionTreeOpenList::PositionTreeOpenList(state::OpenListBlocks& blocks) : blocks_(blocks) {
    // Whatever an earlier search left goes back to the spare blocks.
    for (const std::uint32_t id : blocks_.order) blocks_.spare.push_back(id);
    blocks_.order.clear();
    // The zeros behind the bounds are reading room for the eight-wide scan, which may load values
    // past the last bound.
    blocks_.orderMax.assign(state::kOrderMaxRoom, 0);
}

void PositionTreeOpenList::reserveNodes(std::size_t count) {
    if (blocks_.blockOf.size() < count) blocks_.blockOf.resize(std::max(count, blocks_.blockOf.size() * 2));
}

std::uint32_t PositionTreeOpenList::newBlock() {
    if (!blocks_.spare.empty()) {
        const std::uint32_t id = blocks_.spare.back();
        blocks_.spare.pop_back();
        // A spare block may come back with an advanced begin, so both fields restart; its old
        // nodes stay but lie outside the count.
        blocks_.pool[id].begin = state::kOpenBlockFirst;
        blocks_.pool[id].count = 0;
        return id;
    }
    blocks_.pool.emplace_back();
    return static_cast<std::uint32_t>(blocks_.pool.size() - 1);
}

void PositionTreeOpenList::dropFirstBlock() {
    blocks_.spare.push_back(blocks_.order.front());
    blocks_.order.erase(blocks_.order.begin());
    blocks_.orderMax.erase(blocks_.orderMax.begin());
}

void PositionTreeOpenList::tightenBound(std::size_t orderIndex) {
    blocks_.orderMax[orderIndex] = largestF(blocks_.pool[blocks_.order[orderIndex]]);
}

void PositionTreeOpenList::putLast(std::uint32_t node, std::int32_t f) {
    if (blocks_.order.empty() || blocks_.pool[blocks_.order.back()].count == state::kOpenBlockNodes) {
        blocks_.order.push_back(newBlock());
        // The new bound goes before the trailing room, which keeps orderMax parallel to order.
        blocks_.orderMax.insert(blocks_.orderMax.end() - state::kOrderMaxRoom, f);
    }
    const std::size_t last = blocks_.order.size() - 1;
    put(last, blocks_.pool[blocks_.order[last]].count, node, f);
}

void PositionTreeOpenList::splitBlock(std::size_t orderIndex) {
    // newBlock can grow the pool and move its blocks, so it must run before the references below
    // are taken.
    const std::uint32_t made = newBlock();
    state::OpenListBlock& full = blocks_.pool[blocks_.order[orderIndex]];
    state::OpenListBlock& half = blocks_.pool[made];
    // A full block starts at the first place.
    constexpr std::uint32_t kept = state::kOpenBlockNodes / 2, first = state::kOpenBlockFirst;
    half.count = full.count - kept;
    std::memcpy(&half.nodes[first], &full.nodes[first + kept], half.count * sizeof full.nodes[0]);
    std::memcpy(&half.f[first], &full.f[first + kept], half.count * sizeof full.f[0]);
    full.count = kept;
    // lowered finds a node through blockOf, so each moved node must name its new block.
    for (std::uint32_t i = 0; i < half.count; ++i) blocks_.blockOf[half.nodes[first + i]] = made;
    const auto after = static_cast<std::ptrdiff_t>(orderIndex + 1);
    blocks_.order.insert(blocks_.order.begin() + after, made);
    blocks_.orderMax.insert(blocks_.orderMax.begin() + after, largestF(half));
    blocks_.orderMax[orderIndex] = largestF(full);
}

namespace {

// Moves the `count` values from `from` one place toward the end, or those
// before `end` one place toward the front, inline in one copy of a fixed
// size: a block's moves are short, below what a call costs. The copy takes
// free places beyond the moved values along; the arrays have room for it.
template <std::size_t N, class T>
void copyOver(T* from, T* to) {
    T chunk[N];
    std::memcpy(chunk, from, sizeof chunk);
    std::memcpy(to, chunk, sizeof chunk);
}

template <class T>
void moveUp(T* from, std::uint32_t count) {
    if (count <= 4) copyOver<4>(from, from + 1);
    else if (count <= 8) copyOver<8>(from, from + 1);
    else if (count <= 16) copyOver<16>(from, from + 1);
    else copyOver<state::kOpenBlockNodes>(from, from + 1);
}

template <class T>
void moveDown(T* end, std::uint32_t count) {
    if (count <= 4) copyOver<4>(end - 4, end - 5);
    else if (count <= 8) copyOver<8>(end - 8, end - 9);
    else if (count <= 16) copyOver<16>(end - 16, end - 17);
    else copyOver<state::kOpenBlockNodes>(end - state::kOpenBlockNodes, end - state::kOpenBlockNodes - 1);
}

}  // namespace

void PositionTreeOpenList::put(std::size_t orderIndex, std::uint32_t place, std::uint32_t node, std::int32_t f) {
    if (blocks_.pool[blocks_.order[orderIndex]].count == state::kOpenBlockNodes) {
        splitBlock(orderIndex);
        // Place 16 still fits at the end of the first half, while place 20 becomes place 4 of the
        // new block.
        if (place > state::kOpenBlockNodes / 2) {
            place -= state::kOpenBlockNodes / 2;
            ++orderIndex;
        }
    }
    const std::uint32_t id = blocks_.order[orderIndex];
    state::OpenListBlock& block = blocks_.pool[id];
    const bool roomAfter = block.begin + block.count < state::kOpenBlockFirst + state::kOpenBlockNodes;
    // A block beginning at the first place has no gap in front, so its tail moves; as it is not
    // full, there is room behind. Otherwise the shorter side moves, unless the back has no room.
    if (roomAfter && (block.begin == state::kOpenBlockFirst || place >= block.count / 2)) {
        const std::uint32_t at = block.begin + place, moved = block.count - place;
        moveUp(&block.nodes[at], moved);
        moveUp(&block.f[at], moved);
    } else {
        // The nodes before the place move one toward the front.
        moveDown(&block.nodes[block.begin + place], place);
        moveDown(&block.f[block.begin + place], place);
        --block.begin;
    }
    block.nodes[block.begin + place] = node;
    block.f[block.begin + place] = f;
    ++block.count;
    // The bound only rises here; pops and lowered values can leave it too high until it is next
    // computed.
    blocks_.orderMax[orderIndex] = std::max(blocks_.orderMax[orderIndex], f);
    blocks_.blockOf[node] = id;
}

}  // namespace halvren::world
