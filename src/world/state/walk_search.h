#pragma once

// The route searches' nodes and per-cell maps, which the World keeps between
// searches so that a search of an unchanged map allocates nothing.

#include <array>
#include <cstdint>
#include <vector>

namespace halvren::world::state {

inline constexpr std::uint32_t kNoSearchNode = 0xFFFFFFFFu;

// The sorted list's node, as the search is written: its own costs, cell,
// parent, list link, the nodes it links to and its walk path.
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

// A block of the open list's two-level tree over list positions: up to 32
// nodes in list order and their f values, at [begin, begin + count), within
// the places kOpenBlockFirst to kOpenBlockFirst + 31. The room before and
// after them lets block moves copy a fixed size.
inline constexpr std::uint32_t kOpenBlockNodes = 32;
inline constexpr std::uint32_t kOpenBlockFirst = kOpenBlockNodes;
struct OpenListBlock {
    std::uint32_t begin = kOpenBlockFirst, count = 0;
    std::array<std::uint32_t, kOpenBlockFirst + kOpenBlockNodes * 2> nodes{};
    std::array<std::int32_t, kOpenBlockFirst + kOpenBlockNodes * 2> f{};
};
inline constexpr std::size_t kOrderMaxRoom = 8;
struct OpenListBlocks {
    std::vector<OpenListBlock> pool;
    // The blocks in list order, at places the list keeps (a first and an
    // end, so that the first block leaves without moving the others).
    std::vector<std::uint32_t> order;
    // Beside `order`: never below its block's largest f; then
    // kOrderMaxRoom places of room, so that a scan may read past the last.
    std::vector<std::int32_t> orderMax;
    std::vector<std::uint32_t> spare;    // emptied blocks of the pool
    // By node, while open: the next node of its bucket, or its tree block.
    std::vector<std::uint32_t> blockOf;
};

// One cell's entry in both maps: its node is open while `mark` is twice the
// search's generation, closed while it is one more; any other mark is an
// entry of an earlier search, which reads as none.
struct PathCellEntry {
    std::uint32_t node = 0;
    std::uint32_t mark = 0;
};

// The fast search's node, kept in its cell's place (the cell index names
// it): the open and closed mark as above and the cost so far; its parent's
// cell is in a map of its own, read only once the search ends.
struct RouteCell {
    std::uint32_t mark = 0;
    std::int32_t g = 0;
};

struct PathSearchBuffers {
    // One entry per cell of the searched walk map, for each search kind;
    // grown only when a map needs more, and cleared only when the shared
    // generation wraps.
    std::vector<PathCellEntry> cells;
    std::vector<RouteCell> routeCells;
    std::vector<std::uint32_t> routeParents;
    std::uint32_t generation = 0;
    std::vector<PathSearchNode> nodes;
    std::vector<std::uint32_t> stack;
    OpenListBlocks open;
    // A walk path's link ends as whole cells.
    struct LinkEnds {
        std::int32_t sourceX = 0, sourceY = 0, destinationX = 0, destinationY = 0;
    };
    std::vector<LinkEnds> links;
};

// Releases the node list, the stack and the open list; the cell maps stay.
inline void freeSearchNodes(PathSearchBuffers& buffers) {
    buffers.nodes = {};
    buffers.stack = {};
    buffers.open = {};
    buffers.links = {};
}

}  // namespace halvren::world::state
