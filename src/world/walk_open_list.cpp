#include "world/walk_open_list.h"

#include <algorithm>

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

// Fixed per node, so that a search's tree shape never depends on a clock.
std::uint32_t treePriority(std::uint32_t node) {
    std::uint32_t x = node * 0x9E3779B9u + 0x7F4A7C15u;
    x ^= x >> 16;
    x *= 0x85EBCA6Bu;
    x ^= x >> 13;
    x *= 0xC2B2AE35u;
    x ^= x >> 16;
    return x;
}

}  // namespace

void PositionTreeOpenList::clear() { root_ = kNoSearchNode; }

void PositionTreeOpenList::refresh(const std::vector<PathSearchNode>& nodes, std::uint32_t at) {
    TreeLinks& links = links_[at];
    links.size = 1;
    links.maxF = nodes[at].f;
    for (const std::uint32_t child : {links.left, links.right}) {
        if (child == kNoSearchNode) continue;
        links_[child].up = at;
        links.size += links_[child].size;
        links.maxF = std::max(links.maxF, links_[child].maxF);
    }
}

void PositionTreeOpenList::split(const std::vector<PathSearchNode>& nodes, std::uint32_t at, std::uint32_t count,
                                 std::uint32_t& first, std::uint32_t& rest) {
    if (at == kNoSearchNode) {
        first = rest = kNoSearchNode;
        return;
    }
    const std::uint32_t leftSize = sizeOf(links_[at].left);
    if (leftSize >= count) {
        std::uint32_t keptLeft = kNoSearchNode;
        split(nodes, links_[at].left, count, first, keptLeft);
        links_[at].left = keptLeft;
        refresh(nodes, at);
        rest = at;
    } else {
        std::uint32_t keptRight = kNoSearchNode;
        split(nodes, links_[at].right, count - leftSize - 1, keptRight, rest);
        links_[at].right = keptRight;
        refresh(nodes, at);
        first = at;
    }
}

std::uint32_t PositionTreeOpenList::merge(const std::vector<PathSearchNode>& nodes, std::uint32_t a, std::uint32_t b) {
    if (a == kNoSearchNode) return b;
    if (b == kNoSearchNode) return a;
    if (links_[a].priority > links_[b].priority) {
        links_[a].right = merge(nodes, links_[a].right, b);
        refresh(nodes, a);
        return a;
    }
    links_[b].left = merge(nodes, a, links_[b].left);
    refresh(nodes, b);
    return b;
}

void PositionTreeOpenList::insert(std::vector<PathSearchNode>& nodes, std::uint32_t node) {
    const std::int32_t f = nodes[node].f;
    // The place before the first node in list order whose f is not below f.
    std::uint32_t place = sizeOf(root_);
    std::uint32_t offset = 0;
    for (std::uint32_t at = root_; at != kNoSearchNode;) {
        const std::uint32_t left = links_[at].left;
        if (left != kNoSearchNode && links_[left].maxF >= f) {
            at = left;
            continue;
        }
        if (nodes[at].f >= f) {
            place = offset + sizeOf(left);
            break;
        }
        offset += sizeOf(left) + 1;
        const std::uint32_t right = links_[at].right;
        at = right != kNoSearchNode && links_[right].maxF >= f ? right : kNoSearchNode;
    }
    if (links_.size() <= node) links_.resize(std::max<std::size_t>(node + 1, links_.size() * 2));
    links_[node] = TreeLinks{};
    links_[node].priority = treePriority(node);
    refresh(nodes, node);
    std::uint32_t first = kNoSearchNode, rest = kNoSearchNode;
    split(nodes, root_, place, first, rest);
    root_ = merge(nodes, merge(nodes, first, node), rest);
    links_[root_].up = kNoSearchNode;
}

std::uint32_t PositionTreeOpenList::popHead(std::vector<PathSearchNode>& nodes) {
    std::uint32_t head = root_;
    while (links_[head].left != kNoSearchNode) head = links_[head].left;
    // The leftmost node's right child takes its place; priorities stay a heap.
    const std::uint32_t right = links_[head].right;
    const std::uint32_t up = links_[head].up;
    if (right != kNoSearchNode) links_[right].up = up;
    if (up == kNoSearchNode) {
        root_ = right;
    } else {
        links_[up].left = right;
        for (std::uint32_t at = up; at != kNoSearchNode; at = links_[at].up) refresh(nodes, at);
    }
    return head;
}

void PositionTreeOpenList::lowered(std::vector<PathSearchNode>& nodes, std::uint32_t node) {
    // An f only falls: once a subtree's largest f stays, the ones above stay too.
    for (std::uint32_t at = node; at != kNoSearchNode; at = links_[at].up) {
        const std::int32_t before = links_[at].maxF;
        refresh(nodes, at);
        if (links_[at].maxF == before) break;
    }
}

}  // namespace halvren::world
