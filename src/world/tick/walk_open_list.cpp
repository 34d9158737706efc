/*
 * Keeps a search's open nodes in list order, the head leaving first. One list walks links in the
 * nodes; the other switches between buckets and a tree of blocks. An insert outside the bucket
 * window goes to insertOther, which slides the window or calls bucketsToTree, and pops from the
 * tree lead back through maybeTreeToBuckets. Just one form holds nodes at a time, and `blockOf`
 * changes meaning with it: a link in the buckets, a block id in the tree.
 */
#include "world/tick/walk_open_list.h"

#include <algorithm>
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
    // The scan stops at the first node not below f, even if lower ones follow: in 5, 9, 3 a new 7
    // goes between 5 and 9.
    std::uint32_t before = head_;
    while (nodes[before].next != kNoSearchNode && nodes[nodes[before].next].f < f) before = nodes[before].next;
    nodes[node].next = nodes[before].next;
    nodes[before].next = node;
}

namespace {

constexpr std::uint32_t kFirst = state::kOpenBlockFirst, kNodes = state::kOpenBlockNodes;
constexpr std::size_t kFirstOrderRoom = 64;

std::int32_t largestF(const state::OpenListBlock& block) {
    const std::int32_t* f = &block.f[block.begin];
    std::uint32_t i = 0;
    std::int32_t largest = std::numeric_limits<std::int32_t>::min();
#if defined(__SSE2__)
    // Four at a time: a split takes the largest of both halves.
    if (block.count >= 4) {
        __m128i most = _mm_loadu_si128(reinterpret_cast<const __m128i*>(f));
        for (i = 4; i + 4 <= block.count; i += 4) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(f + i));
            const __m128i above = _mm_cmpgt_epi32(v, most);
            most = _mm_or_si128(_mm_and_si128(above, v), _mm_andnot_si128(above, most));
        }
        alignas(16) std::int32_t lanes[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(lanes), most);
        largest = std::max(std::max(lanes[0], lanes[1]), std::max(lanes[2], lanes[3]));
    }
#endif
    for (; i < block.count; ++i) largest = std::max(largest, f[i]);
    return largest;
}

}  // namespace

PositionTreeOpenList::PositionTreeOpenList(state::OpenListBlocks& blocks) : blocks_(blocks) {
    heads_.fill(kNoSearchNode);
    // Whatever an earlier search left goes back to the spare blocks.
    blocks_.spare.clear();
    for (std::uint32_t id = 0; id < blocks_.pool.size(); ++id) blocks_.spare.push_back(id);
    if (blocks_.order.size() < kFirstOrderRoom) {
        blocks_.order.resize(kFirstOrderRoom);
        blocks_.orderMax.resize(kFirstOrderRoom + state::kOrderMaxRoom);
    }
    refresh();
}

// A vector that grows may move its data and leave these pointers stale, so this follows a resize
// of the order arrays or `blockOf`.
void PositionTreeOpenList::refresh() {
    pool_ = blocks_.pool.data();
    order_ = blocks_.order.data();
    bound_ = blocks_.orderMax.data();
    blockOf_ = blocks_.blockOf.data();
    nodeRoom_ = blocks_.blockOf.size();
    orderRoom_ = blocks_.order.size();
}

void PositionTreeOpenList::reserveNodes(std::size_t count) {
    if (blocks_.blockOf.size() < count) blocks_.blockOf.resize(std::max(count, blocks_.blockOf.size() * 2));
    refresh();
}

// Growing the pool may move the blocks, so a reference to a block taken before this call must be
// taken again after it.
std::uint32_t PositionTreeOpenList::newBlock() {
    std::uint32_t id;
    if (!blocks_.spare.empty()) {
        id = blocks_.spare.back();
        blocks_.spare.pop_back();
    } else {
        blocks_.pool.emplace_back();
        id = static_cast<std::uint32_t>(blocks_.pool.size() - 1);
        pool_ = blocks_.pool.data();
    }
    pool_[id].begin = kFirst;
    pool_[id].count = 0;
    return id;
}

void PositionTreeOpenList::dropFirstBlock() {
    blocks_.spare.push_back(order_[first_]);
    if (++first_ == end_) {
        first_ = end_ = 0;
        dropped_ = owed_ = 0;
        return;
    }
    maybeTreeToBuckets();
}

std::uint32_t PositionTreeOpenList::appendBlock(std::int32_t bound) {
    const std::uint32_t made = newBlock();
    const std::size_t at = openOrderPlace(end_);
    order_[at] = made;
    bound_[at] = bound;
    return made;
}

// With blocks at places 3 to 9 and `at` 4, one entry moves to place 2 and the answer is 3; with
// `at` 8, places 8 and 9 move back and the answer stays 8.
std::size_t PositionTreeOpenList::openOrderPlace(std::size_t at) {
    // The shorter side moves; the front only into the room a drop left.
    if (first_ > 0 && at - first_ < end_ - at) {
        std::memmove(order_ + first_ - 1, order_ + first_, (at - first_) * sizeof *order_);
        std::memmove(bound_ + first_ - 1, bound_ + first_, (at - first_) * sizeof *bound_);
        --first_;
        return at - 1;
    }
    // No room at the back: places freed by dropped blocks are reclaimed by sliding the live
    // entries to 0, and `at` shifts with them. The arrays double when the front has none.
    if (end_ == orderRoom_) {
        if (first_ > 0) {
            std::memmove(order_, order_ + first_, (end_ - first_) * sizeof *order_);
            std::memmove(bound_, bound_ + first_, (end_ - first_) * sizeof *bound_);
            at -= first_;
            end_ -= first_;
            first_ = 0;
        } else {
            blocks_.order.resize(orderRoom_ * 2);
            blocks_.orderMax.resize(orderRoom_ * 2 + state::kOrderMaxRoom);
            refresh();
        }
    }
    std::memmove(order_ + at + 1, order_ + at, (end_ - at) * sizeof *order_);
    std::memmove(bound_ + at + 1, bound_ + at, (end_ - at) * sizeof *bound_);
    ++end_;
    return at;
}

std::size_t PositionTreeOpenList::splitBlock(std::size_t at) {
    const std::uint32_t made = newBlock();
    // Opening the place may shift the block's own entry, so its index comes from the answer. The
    // references below are taken after newBlock, which may move the pool.
    at = openOrderPlace(at + 1) - 1;
    state::OpenListBlock& full = pool_[order_[at]];
    state::OpenListBlock& half = pool_[made];
    // A full block starts at the first place.
    constexpr std::uint32_t kept = kNodes / 2;
    half.count = full.count - kept;
    std::memcpy(&half.nodes[kFirst], &full.nodes[kFirst + kept], half.count * sizeof full.nodes[0]);
    std::memcpy(&half.f[kFirst], &full.f[kFirst + kept], half.count * sizeof full.f[0]);
    full.count = kept;
    // Moved nodes must name their new block, or a later `lowered` would search the wrong one; the
    // dropped mark stays with the node.
    for (std::uint32_t i = 0; i < half.count; ++i) {
        std::uint32_t& entry = blockOf_[half.nodes[kFirst + i]];
        entry = (entry & kDropped) | made;
    }
    order_[at + 1] = made;
    bound_[at + 1] = largestF(half);
    bound_[at] = largestF(full);
    return at;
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
    else copyOver<kNodes>(from, from + 1);
}

template <class T>
void moveDown(T* end, std::uint32_t count) {
    if (count <= 4) copyOver<4>(end - 4, end - 5);
    else if (count <= 8) copyOver<8>(end - 8, end - 9);
    else if (count <= 16) copyOver<16>(end - 16, end - 17);
    else copyOver<kNodes>(end - kNodes, end - kNodes - 1);
}

}  // namespace

inline void PositionTreeOpenList::put(std::size_t at, std::uint32_t place, std::uint32_t node, std::int32_t f) {
    if (pool_[order_[at]].count == kNodes) [[unlikely]] {
        at = splitBlock(at);
        // With halves of 16, place 20 becomes place 4 of the second block, while place 16 stays as
        // the end of the first, the same position in the list.
        if (place > kNodes / 2) {
            place -= kNodes / 2;
            ++at;
        }
    }
    const std::uint32_t id = order_[at];
    state::OpenListBlock& block = pool_[id];
    // Nodes stay within kFirst to kFirst + kNodes. The front moves only when `begin` is above
    // kFirst: a block that is not full and has no room after its nodes must have some before them.
    const bool roomAfter = block.begin + block.count < kFirst + kNodes;
    if (roomAfter && (block.begin == kFirst || place >= block.count / 2)) {
        const std::uint32_t from = block.begin + place, moved = block.count - place;
        moveUp(&block.nodes[from], moved);
        moveUp(&block.f[from], moved);
    } else {
        // The nodes before the place move one toward the front.
        moveDown(&block.nodes[block.begin + place], place);
        moveDown(&block.f[block.begin + place], place);
        --block.begin;
    }
    block.nodes[block.begin + place] = node;
    block.f[block.begin + place] = f;
    ++block.count;
    bound_[at] = std::max(bound_[at], f);
    blockOf_[node] = id;
}

// Callers come here when no open f reaches the new one, so f is the exact largest even if it is
// below the old `top_`, whose node has then left or dropped.
void PositionTreeOpenList::putLast(std::uint32_t node, std::int32_t f) {
    top_ = f;
    if (first_ == end_ || pool_[order_[end_ - 1]].count == kNodes) {
        appendBlock(f);
    } else if (state::OpenListBlock& last = pool_[order_[end_ - 1]]; last.begin + last.count == kFirst + kNodes) {
        // Back to the first place: the appends that follow need no move.
        std::memmove(&last.nodes[kFirst], &last.nodes[last.begin], last.count * sizeof last.nodes[0]);
        std::memmove(&last.f[kFirst], &last.f[last.begin], last.count * sizeof last.f[0]);
        last.begin = kFirst;
    }
    put(end_ - 1, pool_[order_[end_ - 1]].count, node, f);
}

void PositionTreeOpenList::insertInTree(std::uint32_t node, std::int32_t f) {
    // Above every f: the last place, without a scan.
    if (f > top_) return putLast(node, f);
    // A bound can be too high after a pop or a drop: with bound 90 over a block whose largest f is
    // now 70, a new 80 finds no place there, the bound becomes 70 and the scan goes on to the next
    // block.
    for (std::size_t at = firstNotBelow(bound_, first_, end_, f); at < end_;
         at = firstNotBelow(bound_, at + 1, end_, f)) {
        state::OpenListBlock& block = pool_[order_[at]];
        const std::uint32_t end = block.begin + block.count;
        const auto place = static_cast<std::uint32_t>(firstNotBelow(block.f.data(), block.begin, end, f));
        if (place < end) return put(at, place - block.begin, node, f);
        bound_[at] = largestF(block);
    }
    putLast(node, f);
}

void PositionTreeOpenList::insertOther(std::uint32_t node, std::int32_t f) {
    if (first_ != end_) return insertInTree(node, f);
    if (bits_ == 0) {
        low_ = f;
        return push(node, f);
    }
    // Below the head's f: the window must still hold the largest.
    const auto lowBucket = static_cast<int>(static_cast<std::uint32_t>(low_) & (kBuckets - 1));
    // Rotating puts the head's bucket at bit 0, so the top set bit is the distance from `low_` to
    // the largest open f. With 100 and 130 open, bits 36 and 2 become 0 and 30, and high is 130; a
    // new 70 still fits, a new 66 does not.
    const std::int64_t high = low_ + 63 - std::countl_zero(std::rotr(bits_, lowBucket));
    if (f < low_ && high - f < kBuckets) {
        low_ = f;
        return push(node, f);
    }
    bucketsToTree();
    insertInTree(node, f);
}

void PositionTreeOpenList::bucketsToTree() {
    // The buckets from the head's f up, each from its first node, are the
    // list in order; the blocks are left with room for inserts.
    constexpr std::uint32_t kFill = kNodes * 3 / 4;
    std::size_t moved = 0;
    state::OpenListBlock* block = nullptr;
    std::uint32_t id = 0;
    // The window spans 64 values, so a bucket holds a single f, and walking f upward from the head
    // meets the buckets in list order.
    for (std::int64_t f = low_; bits_ != 0; ++f) {
        const std::uint32_t bucket = static_cast<std::uint32_t>(f) & (kBuckets - 1);
        for (std::uint32_t node = heads_[bucket]; node != kNoSearchNode;) {
            // The entry is the bucket link until the node is placed and its block id afterwards,
            // so the link is read before it is overwritten.
            const std::uint32_t after = blockOf_[node];
            if (block == nullptr || block->count == kFill) {
                id = appendBlock(static_cast<std::int32_t>(f));
                block = &pool_[id];
            }
            block->nodes[kFirst + block->count] = node;
            block->f[kFirst + block->count] = static_cast<std::int32_t>(f);
            ++block->count;
            blockOf_[node] = id;
            bound_[end_ - 1] = static_cast<std::int32_t>(f);
            ++moved;
            node = after;
        }
        heads_[bucket] = kNoSearchNode;
        bits_ &= ~(std::uint64_t{1} << bucket);
        top_ = static_cast<std::int32_t>(f);
    }
    low_ = kNoLow;
    owed_ = moved;
}

// The head leaves by a step of `begin`, with no node moved and the bound left as it was. `owed_`
// falls before the checks below, so this pop counts toward the move back.
std::uint32_t PositionTreeOpenList::popFromTree() {
    state::OpenListBlock& block = pool_[order_[first_]];
    const std::uint32_t head = block.nodes[block.begin];
    ++block.begin;
    if (owed_ != 0) --owed_;
    const bool hadDropped = (blockOf_[head] & kDropped) != 0;
    if (hadDropped) --dropped_;
    // dropFirstBlock makes its own try at the buckets while blocks remain, so the return is tried
    // when a block empties or a dropped node leaves, not at each pop.
    if (--block.count == 0) dropFirstBlock();
    else if (hadDropped) maybeTreeToBuckets();
    return head;
}

void PositionTreeOpenList::maybeTreeToBuckets() {
    if (dropped_ != 0 || owed_ != 0 || first_ == end_) return;
    const state::OpenListBlock& head = pool_[order_[first_]];
    const state::OpenListBlock& last = pool_[order_[end_ - 1]];
    // With no dropped node left the list is sorted, so its first and last f enclose the rest. 100
    // to 163 fits the 64 buckets, 100 to 164 does not.
    const std::int32_t low = head.f[head.begin], high = last.f[last.begin + last.count - 1];
    if (std::int64_t{high} - low >= kBuckets) return;
    // Sorted now: pushed from the last node back, each bucket's first node
    // is the first of its f in the list.
    for (std::size_t at = end_; at-- > first_;) {
        const state::OpenListBlock& block = pool_[order_[at]];
        for (std::uint32_t i = block.begin + block.count; i-- > block.begin;) push(block.nodes[i], block.f[i]);
        blocks_.spare.push_back(order_[at]);
    }
    first_ = end_ = 0;
    // push does not set `low_`, and popHead finds the head's bucket through it, so it must take
    // the first node's f here.
    low_ = low;
}

}  // namespace halvren::world
