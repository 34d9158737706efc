#include "world/walk_open_list.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <limits>

namespace halvren::world {

std::uint32_t SortedOpenList::popHead(std::vector<PathSearchNode>& nodes) {
    const std::uint32_t head = head_;
    head_ = nodes[head].next;
    nodes[head].next = kNoSearchNode;
    return head;
}

void SortedOpenList::insert(std::vector<PathSearchNode>& nodes, std::uint32_t node) {
    const std::int32_t f = nodes[node].f;
    if (head_ == kNoSearchNode || nodes[head_].f >= f) {
        nodes[node].next = head_;
        head_ = node;
        return;
    }
    std::uint32_t before = head_;
    while (nodes[before].next != kNoSearchNode && nodes[nodes[before].next].f < f) before = nodes[before].next;
    nodes[node].next = nodes[before].next;
    nodes[before].next = node;
}

namespace {

std::int32_t largestF(const state::OpenListBlock& block) {
    std::int32_t largest = std::numeric_limits<std::int32_t>::min();
    for (std::uint32_t i = 0; i < block.count; ++i) largest = std::max(largest, block.f[i]);
    return largest;
}

// Opens a gap at `at` (or closes the one there) in both arrays.
void shiftUp(state::OpenListBlock& block, std::uint32_t at) {
    std::memmove(&block.nodes[at + 1], &block.nodes[at], (block.count - at) * sizeof block.nodes[0]);
    std::memmove(&block.f[at + 1], &block.f[at], (block.count - at) * sizeof block.f[0]);
}
void shiftDown(state::OpenListBlock& block, std::uint32_t at) {
    std::memmove(&block.nodes[at], &block.nodes[at + 1], (block.count - at - 1) * sizeof block.nodes[0]);
    std::memmove(&block.f[at], &block.f[at + 1], (block.count - at - 1) * sizeof block.f[0]);
}

}  // namespace

PositionTreeOpenList::PositionTreeOpenList(state::OpenListBlocks& blocks) : blocks_(blocks) {
    // Whatever an earlier search left goes back to the spare blocks.
    for (const std::uint32_t id : blocks_.order) blocks_.spare.push_back(id);
    blocks_.order.clear();
}

std::uint32_t PositionTreeOpenList::newBlock() {
    if (!blocks_.spare.empty()) {
        const std::uint32_t id = blocks_.spare.back();
        blocks_.spare.pop_back();
        blocks_.pool[id].count = 0;
        return id;
    }
    blocks_.pool.emplace_back();
    return static_cast<std::uint32_t>(blocks_.pool.size() - 1);
}

void PositionTreeOpenList::splitBlock(std::size_t orderIndex) {
    const std::uint32_t made = newBlock();
    state::OpenListBlock& full = blocks_.pool[blocks_.order[orderIndex]];
    state::OpenListBlock& half = blocks_.pool[made];
    constexpr std::uint32_t kept = state::kOpenBlockNodes / 2;
    half.count = full.count - kept;
    std::memcpy(half.nodes.data(), &full.nodes[kept], half.count * sizeof full.nodes[0]);
    std::memcpy(half.f.data(), &full.f[kept], half.count * sizeof full.f[0]);
    full.count = kept;
    full.maxF = largestF(full);
    half.maxF = largestF(half);
    for (std::uint32_t i = 0; i < half.count; ++i) blocks_.blockOf[half.nodes[i]] = made;
    blocks_.order.insert(blocks_.order.begin() + static_cast<std::ptrdiff_t>(orderIndex + 1), made);
}

void PositionTreeOpenList::insert(std::vector<PathSearchNode>& nodes, std::uint32_t node) {
    const std::int32_t f = nodes[node].f;
    if (blocks_.blockOf.size() <= node) blocks_.blockOf.resize(std::max<std::size_t>(node + 1, blocks_.blockOf.size() * 2));
    // The first block holding an f not below f; else the last block, at its end.
    std::size_t at = 0;
    while (at < blocks_.order.size() && blocks_.pool[blocks_.order[at]].maxF < f) ++at;
    std::uint32_t place = 0;
    if (at == blocks_.order.size()) {
        if (at == 0 || blocks_.pool[blocks_.order[at - 1]].count == state::kOpenBlockNodes) {
            blocks_.order.push_back(newBlock());
        } else {
            --at;
        }
        place = blocks_.pool[blocks_.order[at]].count;
    } else {
        const state::OpenListBlock& block = blocks_.pool[blocks_.order[at]];
        while (block.f[place] < f) ++place;
    }
    if (blocks_.pool[blocks_.order[at]].count == state::kOpenBlockNodes) {
        splitBlock(at);
        if (place > state::kOpenBlockNodes / 2) {
            place -= state::kOpenBlockNodes / 2;
            ++at;
        }
    }
    const std::uint32_t id = blocks_.order[at];
    state::OpenListBlock& block = blocks_.pool[id];
    shiftUp(block, place);
    block.nodes[place] = node;
    block.f[place] = f;
    block.maxF = block.count == 0 ? f : std::max(block.maxF, f);
    ++block.count;
    blocks_.blockOf[node] = id;
}

std::uint32_t PositionTreeOpenList::popHead(std::vector<PathSearchNode>&) {
    const std::uint32_t id = blocks_.order.front();
    state::OpenListBlock& block = blocks_.pool[id];
    const std::uint32_t head = block.nodes[0];
    const std::int32_t f = block.f[0];
    shiftDown(block, 0);
    --block.count;
    if (block.count == 0) {
        blocks_.order.erase(blocks_.order.begin());
        blocks_.spare.push_back(id);
    } else if (f == block.maxF) {
        block.maxF = largestF(block);
    }
    return head;
}

void PositionTreeOpenList::lowered(std::vector<PathSearchNode>& nodes, std::uint32_t node) {
    state::OpenListBlock& block = blocks_.pool[blocks_.blockOf[node]];
    for (std::uint32_t i = 0; i < block.count; ++i) {
        if (block.nodes[i] != node) continue;
        const std::int32_t before = block.f[i];
        block.f[i] = nodes[node].f;
        if (before == block.maxF) block.maxF = largestF(block);
        return;
    }
}

}  // namespace halvren::world
