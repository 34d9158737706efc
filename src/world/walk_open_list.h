#pragma once

// The route search's nodes and its two open lists: the sorted linked list and a tree over the same order.

#include <array>
#include <cstdint>
#include <vector>

namespace halvren::world {

inline constexpr std::uint32_t kNoSearchNode = 0xFFFFFFFFu;

struct PathSearchNode {
    std::int32_t f = 0, h = 0, g = 0;
    std::uint32_t x = 0, y = 0;
    std::uint32_t parent = kNoSearchNode;
    std::uint32_t next = kNoSearchNode;  // the sorted list's link
    std::array<std::uint32_t, 9> neighbours{kNoSearchNode, kNoSearchNode, kNoSearchNode, kNoSearchNode, kNoSearchNode,
                                            kNoSearchNode, kNoSearchNode, kNoSearchNode, kNoSearchNode};
    std::uint16_t path = 0;
    std::uint8_t hasPath = 0;
};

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

// The same order in a treap keyed by list position, each subtree holding its
// largest `f`: the insert place is found by one descent, O(log n).
class PositionTreeOpenList {
public:
    void clear();
    bool empty() const { return root_ == kNoSearchNode; }
    std::uint32_t popHead(std::vector<PathSearchNode>& nodes);
    void insert(std::vector<PathSearchNode>& nodes, std::uint32_t node);
    // Call after the node's `f` fell.
    void lowered(std::vector<PathSearchNode>& nodes, std::uint32_t node);

private:
    struct TreeLinks {
        std::uint32_t left = kNoSearchNode, right = kNoSearchNode, up = kNoSearchNode;
        std::uint32_t size = 1;
        std::uint32_t priority = 0;
        std::int32_t maxF = 0;
    };
    void refresh(const std::vector<PathSearchNode>& nodes, std::uint32_t at);
    std::uint32_t sizeOf(std::uint32_t at) const { return at == kNoSearchNode ? 0 : links_[at].size; }
    // The first `count` of the subtree in order, and the rest.
    void split(const std::vector<PathSearchNode>& nodes, std::uint32_t at, std::uint32_t count, std::uint32_t& first,
               std::uint32_t& rest);
    std::uint32_t merge(const std::vector<PathSearchNode>& nodes, std::uint32_t a, std::uint32_t b);

    std::vector<TreeLinks> links_;
    std::uint32_t root_ = kNoSearchNode;
};

}  // namespace halvren::world
