#pragma once

// The route search's two open lists: the sorted linked list and a tree over the same order.

#include <cstdint>
#include <vector>

#include "world/state/walk_search.h"

namespace halvren::world {

using state::kNoSearchNode;
using state::PathSearchNode;

enum class OpenListKind : std::uint8_t { sorted_list, position_tree };

// The order both lists keep: a new node goes before the first node with an
// `f` not below its own (else last), the head leaves first, and a node whose
// `f` drops keeps its place, so the order is not simply by `f`.
class SortedOpenList {
public:
    void clear() { head_ = kNoSearchNode; }
    bool empty() const { return head_ == kNoSearchNode; }
    std::uint32_t popHead(std::vector<PathSearchNode>& nodes);
    void insert(std::vector<PathSearchNode>& nodes, std::uint32_t node);
    void lowered(std::vector<PathSearchNode>&, std::uint32_t) {}

private:
    std::uint32_t head_ = kNoSearchNode;
};

// The same order in a two-level tree over list positions: blocks of up to
// 64 nodes in list order, each with its largest `f`. The insert place is the
// first block whose largest `f` is not below the new one, then the place in
// it; a full block splits in two. Its storage is `blocks`, kept and reused.
class PositionTreeOpenList {
public:
    explicit PositionTreeOpenList(state::OpenListBlocks& blocks);
    bool empty() const { return blocks_.order.empty(); }
    std::uint32_t popHead(std::vector<PathSearchNode>& nodes);
    void insert(std::vector<PathSearchNode>& nodes, std::uint32_t node);
    // Call after the node's `f` fell.
    void lowered(std::vector<PathSearchNode>& nodes, std::uint32_t node);

private:
    std::uint32_t newBlock();
    // Splits a full block: its second half goes to a new block after it.
    void splitBlock(std::size_t orderIndex);

    state::OpenListBlocks& blocks_;
};

}  // namespace halvren::world
