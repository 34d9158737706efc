#include "world/tick/walk_route.h"

#include "world/state/route_reset.h"

#include <algorithm>
#include <cmath>
#include <array>
#include <limits>

#include "base/memory_boundary.h"
#include "world/tick/actor_anim.h"
#include "world/tick/actor_orders.h"
#include "world/tick/placement.h"
#include "world/state/effects/recorded_effects.h"
#include "world/tick/walk_open_list.h"

namespace halvren::world {

namespace {

using script::runtime::ScriptObject;

constexpr std::uint8_t kWalkable = 1, kLinkSource = 2, kLinkDestination = 4;

std::uint8_t cellFlags(const data::WalkMap& map, std::int64_t x, std::int64_t y) {
    if (x < 0 || y < 0 || x >= map.width || y >= map.height) return 0;
    const std::size_t index = static_cast<std::size_t>(y) * map.width + static_cast<std::size_t>(x);
    return index < map.cells.size() ? map.cells[index].flags : 0;
}

float cellHeight(const data::WalkMap& map, std::int64_t x, std::int64_t y) {
    const std::size_t index = static_cast<std::size_t>(y) * map.width + static_cast<std::size_t>(x);
    return static_cast<float>(static_cast<std::int16_t>(map.cells[index].value));
}

using LinkEnds = state::PathSearchBuffers::LinkEnds;

std::int32_t linkEnd(float value) {
    const std::int64_t whole = saturatingInt(value);
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(whole, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

float cellCentre(std::int64_t cell) { return (static_cast<float>(cell) + 0.5f) * 8.0f; }

// The eight neighbours in the order they are tried, with their step costs.
struct Step {
    std::int32_t dx, dy, cost;
};
constexpr std::array<Step, 8> kSteps{{{-1, -1, 7}, {0, -1, 5}, {1, -1, 7}, {1, 0, 5},
                                      {1, 1, 7}, {0, 1, 5}, {-1, 1, 7}, {-1, 0, 5}}};

void copyLinkEnds(const std::vector<data::LevelPath>& paths, std::vector<LinkEnds>& links) {
    links.clear();
    for (const data::LevelPath& path : paths)
        links.push_back({linkEnd(path.link[0]), linkEnd(path.link[1]), linkEnd(path.link[2]), linkEnd(path.link[3])});
}

// The last walk path (searched from the end) with an end of the given side
// at the cell.
std::optional<std::size_t> linkAt(const std::vector<LinkEnds>& links, std::int64_t x, std::int64_t y, bool source) {
    for (std::size_t i = links.size(); i-- > 0;) {
        const LinkEnds& ends = links[i];
        if ((source ? ends.sourceX : ends.destinationX) == x && (source ? ends.sourceY : ends.destinationY) == y) return i;
    }
    return std::nullopt;
}

WalkCellPos farEnd(const LinkEnds& ends, bool source) {
    return source ? WalkCellPos{ends.destinationX, ends.destinationY} : WalkCellPos{ends.sourceX, ends.sourceY};
}

// A cell's walk path: the link found as a destination end, then as a source
// end, which wins.
std::optional<std::uint16_t> cellPath(const std::vector<LinkEnds>& links, std::int64_t x, std::int64_t y,
                                      std::uint8_t flags) {
    std::optional<std::uint16_t> path;
    for (const bool source : {false, true}) {
        if ((flags & (source ? kLinkSource : kLinkDestination)) == 0) continue;
        if (const std::optional<std::size_t> i = linkAt(links, x, y, source)) path = static_cast<std::uint16_t>(*i);
    }
    return path;
}

// Truncated: far below the 5 and 7 a step costs, so it never overestimates.
std::int32_t heuristic(std::int64_t x, std::int64_t y, WalkCellPos start) {
    return cellDistance(x - start.x, y - start.y);
}
std::int32_t nearHeuristic(std::int64_t x, std::int64_t y, WalkCellPos start) {
    return nearCellDistance(x - start.x, y - start.y);
}

// The route from the start node along the parents to the goal: each node's
// cell centre, then its walk path's points when it arrived on that path (or
// is the goal) and they were not the step before.
template <class Node>
std::vector<RouteStep> routeSteps(const data::WalkMap& map, std::uint32_t startNode, Node node) {
    std::vector<RouteStep> out;
    std::optional<std::uint16_t> lastPath;
    for (std::uint32_t at = startNode;; at = node.parent(at)) {
        const WalkCellPos cell = node.cell(at);
        out.push_back({RouteStep::Kind::cell, cellCentre(cell.x), cellCentre(cell.y), 0, 0});
        const std::uint32_t parent = node.parent(at);
        if (const std::optional<std::uint16_t> path = node.path(at)) {
            const bool parentSame = parent == kNoSearchNode || node.path(parent) == path;
            if (parentSame && lastPath != path) {
                const bool source = (cellFlags(map, cell.x, cell.y) & kLinkSource) != 0;
                out.push_back({RouteStep::Kind::path, 0.0f, 0.0f, *path, static_cast<std::uint8_t>(source ? 0 : 1)});
                lastPath = path;
            }
        }
        if (parent == kNoSearchNode) break;
    }
    return out;
}

// The search as it is written: a node list, a node per cell found through
// the two cell maps, each node's links to its neighbours kept in it, and the
// sorted linked open list. The reference the fast search must match.
class ListPathSearch {
public:
    ListPathSearch(const data::WalkMap& map, const std::vector<data::LevelPath>& paths, WalkCellPos start,
                   state::PathSearchBuffers& buffers)
        : map_(map),
          start_(start),
          cells_(buffers.cells.data()),
          open_(buffers.generation * 2),
          closed_(buffers.generation * 2 + 1),
          links_(buffers.links),
          nodes_(buffers.nodes),
          stack_(buffers.stack) {
        copyLinkEnds(paths, links_);
        nodes_.clear();
        stack_.clear();
    }

    // The start node's index once reached; none when the open list runs dry.
    std::optional<std::uint32_t> run(WalkCellPos goal) {
        PathSearchNode first;
        first.x = static_cast<std::uint32_t>(goal.x);
        first.y = static_cast<std::uint32_t>(goal.y);
        first.h = heuristic(first.x, first.y, start_);
        first.f = first.h;
        nodes_.push_back(first);
        cells_[cellIndex(0)] = {0, open_};
        list_.insert(nodes_, 0);
        while (!list_.empty()) {
            const std::uint32_t at = list_.popHead(nodes_);
            cells_[cellIndex(at)] = {at, closed_};
            const std::int64_t x = nodes_[at].x, y = nodes_[at].y;
            if (x == start_.x && y == start_.y) {
                findPath(at, false);
                return at;
            }
            for (const auto& step : kSteps) {
                const std::int64_t nx = x + step.dx, ny = y + step.dy;
                if ((cellFlags(map_, nx, ny) & kWalkable) != 0) linkSearchCell(at, nx, ny, step.cost);
            }
            findPath(at, true);
        }
        return std::nullopt;
    }

    std::vector<RouteStep> steps(std::uint32_t startNode) const {
        struct View {
            const std::vector<PathSearchNode>& nodes;
            std::uint32_t parent(std::uint32_t at) const { return nodes[at].parent; }
            WalkCellPos cell(std::uint32_t at) const { return {nodes[at].x, nodes[at].y}; }
            std::optional<std::uint16_t> path(std::uint32_t at) const {
                return nodes[at].hasPath != 0 ? std::optional<std::uint16_t>(nodes[at].path) : std::nullopt;
            }
        };
        return routeSteps(map_, startNode, View{nodes_});
    }

private:
    std::size_t cellIndex(std::uint32_t node) const {
        return static_cast<std::size_t>(nodes_[node].y) * map_.width + nodes_[node].x;
    }

    void addNeighbour(std::uint32_t node, std::uint32_t neighbour) {
        for (std::uint32_t& slot : nodes_[node].neighbours)
            if (slot == kNoSearchNode) {
                slot = neighbour;
                return;
            }
    }

    void lower(std::uint32_t node, std::int32_t g, std::uint32_t parent) {
        PathSearchNode& n = nodes_[node];
        n.g = g;
        n.f = n.h + g;
        n.parent = parent;
    }

    void linkSearchCell(std::uint32_t node, std::int64_t x, std::int64_t y, std::int32_t cost) {
        const std::int32_t reached = nodes_[node].g + cost;
        const std::size_t cell = static_cast<std::size_t>(y) * map_.width + static_cast<std::size_t>(x);
        const state::PathCellEntry entry = cells_[cell];
        if (entry.mark == open_) {
            addNeighbour(node, entry.node);
            // An open node keeps its place in the list.
            if (reached < nodes_[entry.node].g) lower(entry.node, reached, node);
            return;
        }
        if (entry.mark == closed_) {
            const std::uint32_t other = entry.node;
            addNeighbour(node, other);
            if (reached < nodes_[other].g) {
                lower(other, reached, node);
                relax(other);
                while (!stack_.empty()) {
                    const std::uint32_t next = stack_.back();
                    stack_.pop_back();
                    relax(next);
                }
            }
            return;
        }
        PathSearchNode made;
        made.x = static_cast<std::uint32_t>(x);
        made.y = static_cast<std::uint32_t>(y);
        made.h = heuristic(x, y, start_);
        made.g = reached;
        made.f = made.g + made.h;
        made.parent = node;
        const auto index = static_cast<std::uint32_t>(nodes_.size());
        nodes_.push_back(made);
        cells_[cell] = {index, open_};
        list_.insert(nodes_, index);
        addNeighbour(node, index);
    }

    // An improvement spreads at a step cost of 1 to the nodes it links to.
    void relax(std::uint32_t node) {
        const std::int32_t reached = nodes_[node].g + 1;
        for (std::size_t i = 0; i < nodes_[node].neighbours.size(); ++i) {
            const std::uint32_t other = nodes_[node].neighbours[i];
            if (other == kNoSearchNode) break;
            if (nodes_[other].g <= reached) continue;
            lower(other, reached, node);
            stack_.push_back(other);
        }
    }

    // Sets the node's walk path and, when expanding, links the far ends.
    void findPath(std::uint32_t node, bool link) {
        nodes_[node].hasPath = 0;
        const std::int64_t x = nodes_[node].x, y = nodes_[node].y;
        const std::uint8_t flags = cellFlags(map_, x, y);
        for (const bool source : {false, true}) {
            if ((flags & (source ? kLinkSource : kLinkDestination)) == 0) continue;
            const std::optional<std::size_t> i = linkAt(links_, x, y, source);
            if (!i) continue;
            const WalkCellPos there = farEnd(links_[*i], source);
            if (link && (cellFlags(map_, there.x, there.y) & kWalkable) != 0) linkSearchCell(node, there.x, there.y, 5);
            nodes_[node].path = static_cast<std::uint16_t>(*i);
            nodes_[node].hasPath = 1;
        }
    }

    const data::WalkMap& map_;
    WalkCellPos start_;
    state::PathCellEntry* cells_;
    std::uint32_t open_, closed_;  // this search's two marks
    std::vector<LinkEnds>& links_;
    std::vector<PathSearchNode>& nodes_;
    std::vector<std::uint32_t>& stack_;
    SortedOpenList list_;
};

// The same search, step for step, over one compact record per cell: a node
// is named by its cell's index, and the nodes it links to are not stored but
// found again from the grid when an improvement spreads from it (an expanded
// node's links are its walkable neighbours in step order, then its link
// ends' far cells, at most nine). Needs the grid's cells all present.
class CellPathSearch {
public:
    CellPathSearch(const data::WalkMap& map, const std::vector<data::LevelPath>& paths, WalkCellPos start,
                   state::PathSearchBuffers& buffers)
        : map_(map),
          grid_(map.cells.data()),
          width_(map.width),
          height_(map.height),
          start_(start),
          cells_(buffers.routeCells.data()),
          parents_(buffers.routeParents.data()),
          open_(buffers.generation * 2),
          closed_(buffers.generation * 2 + 1),
          links_(buffers.links),
          stack_(buffers.stack),
          list_(buffers.open) {
        copyLinkEnds(paths, links_);
        stack_.clear();
        list_.reserveNodes(static_cast<std::size_t>(width_) * height_);
        const auto w = static_cast<std::ptrdiff_t>(width_);
        for (std::size_t i = 0; i < kSteps.size(); ++i) offsets_[i] = kSteps[i].dy * w + kSteps[i].dx;
        if (width_ > 1) inverseWidth_ = ~std::uint64_t{0} / width_ + 1;
        nearGrid_ = width_ <= (1u << 22) && height_ <= (1u << 22);
    }

    std::optional<std::uint32_t> run(WalkCellPos goal) {
        const auto first = static_cast<std::uint32_t>(goal.y * width_ + goal.x);
        const std::int32_t h = heuristic(goal.x, goal.y, start_);
        cells_[first] = {open_, 0};
        parents_[first] = kNoSearchNode;
        list_.insert(first, h);
        const auto startIndex = static_cast<std::uint32_t>(start_.y * width_ + start_.x);
        while (!list_.empty()) {
            const std::uint32_t at = list_.popHead();
            cells_[at].mark = closed_;
            if (at == startIndex) return at;
            const std::uint32_t y = rowOf(at), x = at - y * width_;
            const std::int32_t g = cells_[at].g;
            // Away from the edge no neighbour needs a bounds check; the eight
            // steps are spelled out, each with its own constant cost.
            if (x - 1 < width_ - 2 && y - 1 < height_ - 2) {
                const std::uint32_t up = at - width_, down = at + width_;
                tryStep<0>(at, g, up - 1, x, y);
                tryStep<1>(at, g, up, x, y);
                tryStep<2>(at, g, up + 1, x, y);
                tryStep<3>(at, g, at + 1, x, y);
                tryStep<4>(at, g, down + 1, x, y);
                tryStep<5>(at, g, down, x, y);
                tryStep<6>(at, g, down - 1, x, y);
                tryStep<7>(at, g, at - 1, x, y);
            } else {
                for (std::size_t i = 0; i < kSteps.size(); ++i) {
                    const std::int64_t nx = std::int64_t{x} + kSteps[i].dx, ny = std::int64_t{y} + kSteps[i].dy;
                    if ((cellFlags(map_, nx, ny) & kWalkable) != 0)
                        linkSearchCell(at, g, static_cast<std::uint32_t>(at + offsets_[i]), nx, ny, kSteps[i].cost);
                }
            }
            if ((grid_[at].flags & (kLinkSource | kLinkDestination)) != 0) linkFarEnds(at, x, y);
        }
        return std::nullopt;
    }

    std::vector<RouteStep> steps(std::uint32_t startNode) const {
        struct View {
            const CellPathSearch& search;
            std::uint32_t parent(std::uint32_t at) const { return search.parents_[at]; }
            WalkCellPos cell(std::uint32_t at) const { return search.cellOf(at); }
            std::optional<std::uint16_t> path(std::uint32_t at) const {
                const std::uint8_t flags = search.grid_[at].flags;
                if ((flags & (kLinkSource | kLinkDestination)) == 0) return std::nullopt;
                const WalkCellPos c = search.cellOf(at);
                return cellPath(search.links_, c.x, c.y, flags);
            }
        };
        return routeSteps(map_, startNode, View{*this});
    }

private:
    // The division by the width as a multiply by its inverse (exact for
    // every 32-bit index): it is on the path from each pop to the next.
    std::uint32_t rowOf(std::uint32_t at) const {
        if (width_ == 1) return at;
        __extension__ using Wide = unsigned __int128;
        return static_cast<std::uint32_t>((static_cast<Wide>(inverseWidth_) * at) >> 64);
    }
    WalkCellPos cellOf(std::uint32_t at) const {
        const std::uint32_t y = rowOf(at);
        return {at - y * width_, y};
    }

    // One step of an inner cell's expansion, inlined with its constants: the
    // expansion is the search's cost, and most steps end at a wall or at a
    // node the step does not improve.
    template <std::size_t I>
    [[gnu::always_inline]] void tryStep(std::uint32_t node, std::int32_t g, std::uint32_t cell, std::uint32_t x,
                                        std::uint32_t y) {
        constexpr Step step = kSteps[I];
        if ((grid_[cell].flags & kWalkable) == 0) return;
        linkSearchCell(node, g, cell, std::int64_t{x} + step.dx, std::int64_t{y} + step.dy, step.cost);
    }

    [[gnu::always_inline]] void linkSearchCell(std::uint32_t node, std::int32_t g, std::uint32_t cell, std::int64_t x,
                                               std::int64_t y, std::int32_t cost) {
        const std::int32_t reached = g + cost;
        const state::RouteCell entry = cells_[cell];
        if (entry.mark - open_ <= 1) {  // open or closed
            if (reached < entry.g) [[unlikely]] improve(node, cell, reached);
            return;
        }
        open(node, cell, reached, x, y);
    }

    [[gnu::always_inline]] void open(std::uint32_t node, std::uint32_t cell, std::int32_t reached, std::int64_t x,
                                     std::int64_t y) {
        cells_[cell] = {open_, reached};
        parents_[cell] = node;
        list_.insert(cell, reached + (nearGrid_ ? nearHeuristic(x, y, start_) : heuristic(x, y, start_)));
    }

    // An open node keeps its place in the list; a closed one spreads the
    // improvement.
    [[gnu::noinline]] void improve(std::uint32_t node, std::uint32_t cell, std::int32_t reached) {
        state::RouteCell& entry = cells_[cell];
        if (entry.mark == open_) list_.lowered(cell, entry.g - reached);
        entry.g = reached;
        parents_[cell] = node;
        if (entry.mark == closed_) spread(cell);
    }

    // The far ends of the cell's links, destination side first.
    void linkFarEnds(std::uint32_t at, std::int64_t x, std::int64_t y) {
        forWalkableFarEnds(at, x, y, [&](WalkCellPos there) {
            const auto cell = static_cast<std::uint32_t>(there.y * width_ + there.x);
            linkSearchCell(at, cells_[at].g, cell, there.x, there.y, 5);
            return true;
        });
    }

    // Each walkable far end of the cell's links, destination side first,
    // until `visit` answers false.
    template <class Visit>
    void forWalkableFarEnds(std::uint32_t at, std::int64_t x, std::int64_t y, Visit&& visit) const {
        const std::uint8_t flags = grid_[at].flags;
        for (const bool source : {false, true}) {
            if ((flags & (source ? kLinkSource : kLinkDestination)) == 0) continue;
            const std::optional<std::size_t> i = linkAt(links_, x, y, source);
            if (!i) continue;
            const WalkCellPos there = farEnd(links_[*i], source);
            if ((cellFlags(map_, there.x, there.y) & kWalkable) == 0) continue;
            if (!visit(there)) return;
        }
    }

    // An improvement spreads at a step cost of 1 along the links, depth first
    // through the stack.
    [[gnu::noinline]] void spread(std::uint32_t from) {
        relax(from);
        while (!stack_.empty()) {
            const std::uint32_t next = stack_.back();
            stack_.pop_back();
            relax(next);
        }
    }

    // Only a closed node was expanded, so only it has links.
    void relax(std::uint32_t node) {
        if (cells_[node].mark != closed_) return;
        const std::int32_t reached = cells_[node].g + 1;
        std::uint32_t slots = 0;
        const auto visit = [&](std::uint32_t other) {
            ++slots;
            state::RouteCell& entry = cells_[other];
            if (entry.g <= reached) return;
            if (entry.mark == open_) list_.lowered(other, entry.g - reached);
            entry.g = reached;
            parents_[other] = node;
            stack_.push_back(other);
        };
        const WalkCellPos at = cellOf(node);
        for (std::size_t i = 0; i < kSteps.size(); ++i)
            if ((cellFlags(map_, at.x + kSteps[i].dx, at.y + kSteps[i].dy) & kWalkable) != 0)
                visit(static_cast<std::uint32_t>(node + offsets_[i]));
        forWalkableFarEnds(node, at.x, at.y, [&](WalkCellPos there) {
            // A node keeps at most nine links.
            if (slots == 9) return false;
            visit(static_cast<std::uint32_t>(there.y * width_ + there.x));
            return true;
        });
    }

    const data::WalkMap& map_;
    const data::WalkCell* grid_;
    std::uint32_t width_, height_;
    WalkCellPos start_;
    state::RouteCell* cells_;
    std::uint32_t* parents_;
    std::uint32_t open_, closed_;  // this search's two marks
    std::vector<LinkEnds>& links_;
    std::vector<std::uint32_t>& stack_;
    PositionTreeOpenList list_;
    std::array<std::ptrdiff_t, 8> offsets_{};  // the steps as index offsets
    std::uint64_t inverseWidth_ = 0;           // ceil(2^64 / width)
    bool nearGrid_ = false;                    // no distance in it reaches 2^22
};

// A cell map grows into a new buffer only when the grid needs more room.
template <class Entry>
void growCellMap(std::vector<Entry>& map, std::size_t cells) {
    if (map.size() >= cells) return;
    map = {};
    map.resize(cells);
}

template <class Search>
std::optional<std::vector<RouteStep>> searchWith(const data::WalkMap& map, const std::vector<data::LevelPath>& paths,
                                                 WalkCellPos start, WalkCellPos goal, state::PathSearchBuffers& buffers) {
    Search search(map, paths, start, buffers);
    const std::optional<std::uint32_t> reached = search.run(goal);
    if (!reached) return std::nullopt;
    return search.steps(*reached);
}

// The goal: the target's cell when walkable, else the nearest walkable cell
// of the 11 x 11 window around it, the first in row order among equals.
std::optional<WalkCellPos> goalCell(const data::WalkMap& map, state::Vec2 target) {
    const std::int64_t tx = saturatingInt(target.x) / 8, ty = saturatingInt(target.y) / 8;
    if (isWalkableCell(map, tx, ty)) return WalkCellPos{tx, ty};
    std::optional<WalkCellPos> best;
    std::int64_t bestDistance = 0;
    const std::int64_t lastRow = static_cast<std::int64_t>(map.height) - 1, lastColumn = static_cast<std::int64_t>(map.width) - 1;
    for (std::int64_t y = std::max<std::int64_t>(ty - 5, 0); y <= std::min(lastRow, ty + 5); ++y)
        for (std::int64_t x = std::max<std::int64_t>(tx - 5, 0); x <= std::min(lastColumn, tx + 5); ++x) {
            if (!isWalkableCell(map, x, y)) continue;
            const std::int64_t distance = (tx - x) * (tx - x) + (ty - y) * (ty - y);
            if (best && distance >= bestDistance) continue;
            best = WalkCellPos{x, y};
            bestDistance = distance;
        }
    return best;
}

// The start: the actor's own cell when walkable, else the nearest walkable
// cell around its floored cell, else the cell of the 33 x 33 window with the
// shortest way through it to the goal.
std::optional<WalkCellPos> startCell(const data::WalkMap& map, state::Vec2 at, WalkCellPos goal) {
    const std::int64_t ix = saturatingInt(at.x), iy = saturatingInt(at.y);
    if (ix >= 0 && iy >= 0 && isWalkableCell(map, ix / 8, iy / 8)) return WalkCellPos{ix / 8, iy / 8};
    const WalkCellPos floored{floorCell(at.x), floorCell(at.y)};
    if (std::optional<WalkCellPos> near = nearestWalkableCell(map, floored)) return near;
    std::optional<WalkCellPos> best;
    float bestSum = 0.0f;
    for (std::int64_t dy = -16; dy <= 16; ++dy)
        for (std::int64_t dx = -16; dx <= 16; ++dx) {
            const std::int64_t x = floored.x + dx, y = floored.y + dy;
            if (!isWalkableCell(map, x, y)) continue;
            const auto gx = static_cast<float>(goal.x - x), gy = static_cast<float>(goal.y - y);
            const float sum = std::sqrt(static_cast<float>(dx * dx + dy * dy)) + std::sqrt(gx * gx + gy * gy);
            if (best && !(sum < bestSum)) continue;
            best = WalkCellPos{x, y};
            bestSum = sum;
        }
    return best;
}

// Keeps the three lists parallel: tags and heights are padded to the point
// count before the point goes in.
void appendRoutePoint(state::WalkRoute& route, state::Vec3 point, bool withHeight, state::PathNodeTag tag, bool withTag) {
    const std::size_t count = route.points.size();
    if (route.linkTags.size() < count) route.linkTags.resize(count);
    if (route.heights.size() < count) route.heights.resize(count, std::numeric_limits<float>::quiet_NaN());
    route.points.push_back({point.x, point.y});
    if (withTag) route.linkTags.push_back(tag);
    if (withHeight) route.heights.push_back(point.z);
}

void appendCellPoint(const state::World& world, const data::WalkMap& map, state::WalkRoute& route, state::Vec2 point,
                     float& height) {
    const std::int64_t cx = floorCell(point.x), cy = floorCell(point.y);
    if (isWalkableCell(map, cx, cy)) height = cellHeight(map, cx, cy);
    appendRoutePoint(route, state::backgroundToWorldAt(world.projection, point.x, point.y, height), true, {}, true);
}

// The walk path's used points, then its destination cell's centre; the
// background point walking on from it starts at.
state::Vec2 appendPathPoints(const state::World& world, const data::WalkMap& map, state::WalkRoute& route,
                             const RouteStep& step) {
    const data::LevelPath& path = world.geometry.paths[step.path];
    const auto used = static_cast<std::uint16_t>(std::min<std::size_t>(path.points.size(), 16));
    const state::Vec2 destination{cellCentre(linkEnd(path.link[2])), cellCentre(linkEnd(path.link[3]))};
    const auto element = [&](std::uint16_t i) {
        if (i == used) return walkCellToWorld(world, map, destination.x, destination.y);
        const data::LevelPathPoint& p = path.points[i];
        return state::backgroundToWorldAt(world.projection, p.x, p.y, p.z);
    };
    for (std::uint16_t k = 0; k <= used; ++k) {
        const std::uint16_t i = step.reverse != 0 ? static_cast<std::uint16_t>(used - k) : k;
        const state::PathNodeTag tag{step.path, i, static_cast<std::uint8_t>(step.reverse != 0 ? 0 : 1), 0, 1};
        appendRoutePoint(route, element(i), true, tag, true);
    }
    if (step.reverse != 0 && used > 0) return {path.points[0].x, path.points[0].y};
    return destination;
}

void fillRoute(const state::World& world, const data::WalkMap& map, state::WalkRoute& route,
               const std::vector<RouteStep>& steps, state::Vec2 from) {
    float height = 0.0f;
    if (const std::int64_t cx = floorCell(from.x), cy = floorCell(from.y); isWalkableCell(map, cx, cy)) {
        height = cellHeight(map, cx, cy);
    } else {
        for (const RouteStep& step : steps) {
            const std::int64_t sx = floorCell(step.x), sy = floorCell(step.y);
            if (step.kind != RouteStep::Kind::cell || !isWalkableCell(map, sx, sy)) continue;
            height = cellHeight(map, sx, sy);
            break;
        }
    }
    state::Vec2 prev = from;
    bool split = true;
    for (const RouteStep& step : steps) {
        if (step.kind == RouteStep::Kind::path) {
            prev = appendPathPoints(world, map, route, step);
            split = false;
            continue;
        }
        const float dx = step.x - prev.x, dy = step.y - prev.y;
        const double length = std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy);
        if (split && length > 8.0) {
            const auto parts = static_cast<std::uint64_t>(std::ceil(length * 0.125));
            for (std::uint64_t i = 1; i <= parts; ++i) {
                const float share = static_cast<float>(i) / static_cast<float>(parts);
                appendCellPoint(world, map, route, {prev.x + dx * share, prev.y + dy * share}, height);
            }
        } else {
            appendCellPoint(world, map, route, {step.x, step.y}, height);
        }
        prev = {step.x, step.y};
        split = false;
    }
}

void startWalking(state::World& world, ScriptObject& actor, state::WorldObject& record) {
    state::WalkRoute& route = record.walk_route;
    const float levelScale = world.level_object != nullptr ? script::runtime::speedScaleValue(*world.level_object) : 1.0f;
    route.walkAnim = "walk";
    route.walkSpeed = lookWalkSpeed(record) * levelScale;
    if (route.walkOverride.present != 0) {
        route.walkAnim = route.walkOverride.animation;
        if (route.walkOverride.speedGiven != 0) route.walkSpeed = route.walkOverride.speed * levelScale;
    }
    route.pathWalk = 0;
    record.anim_blocking = 0;
    // A hold left from an earlier walk would freeze this one in its next blocking animation.
    record.walk_held = 0;
    playActorAnim(world, actor, resolveAnimName(record, route.walkAnim), 1, 0);
}

}  // namespace

void clearRouteForWalk(state::WalkRoute& route) { state::clearWalkRoute(route); }

std::int32_t cellDistance(std::int64_t dx, std::int64_t dy) {
    const auto x = static_cast<double>(dx), y = static_cast<double>(dy);
    return static_cast<std::int32_t>(std::sqrt(x * x + y * y));
}

// A float root is within one of the integer root while the squared distance
// is below 2^45, and the double root truncates to the integer root there.
// Below 2^24 the square is exact as a float and its root stays more than
// half a float step below the next integer, so it truncates exactly.
std::int32_t nearCellDistance(std::int64_t dx, std::int64_t dy) {
    const std::int64_t squared = dx * dx + dy * dy;
    const float near = std::sqrt(static_cast<float>(squared));
    if (squared < (std::int64_t{1} << 24)) return static_cast<std::int32_t>(near);
    auto root = static_cast<std::int64_t>(near);
    if (root * root > squared) --root;
    else if ((root + 1) * (root + 1) <= squared) ++root;
    return static_cast<std::int32_t>(root);
}

Result<std::optional<std::vector<RouteStep>>> searchRouteSteps(const data::WalkMap& map,
                                                               const std::vector<data::LevelPath>& paths,
                                                               WalkCellPos start, WalkCellPos goal,
                                                               state::PathSearchBuffers& buffers, RouteSearchKind kind) {
    if (!isWalkableCell(map, start.x, start.y) || !isWalkableCell(map, goal.x, goal.y))
        return std::optional<std::vector<RouteStep>>{};
    const std::size_t cells = static_cast<std::size_t>(map.width) * map.height;
    if (map.width != 0 && cells / map.width != map.height) return Error::OutOfMemory;
    // The fast search names nodes by 32-bit cell indices and reads the grid
    // unchecked; a map it cannot take is searched the written way.
    const bool fast = kind == RouteSearchKind::fast && map.cells.size() >= cells && cells < kNoSearchNode;
    return withMemoryBoundary([&]() -> Result<std::optional<std::vector<RouteStep>>> {
        // A new generation's marks: every older entry of either map reads as
        // none (a new map's zero marks too). Only a grown map or a wrapped
        // generation is cleared.
        if (++buffers.generation > 0x7FFFFFFFu) {
            std::fill(buffers.cells.begin(), buffers.cells.end(), state::PathCellEntry{});
            std::fill(buffers.routeCells.begin(), buffers.routeCells.end(), state::RouteCell{});
            buffers.generation = 1;
        }
        if (fast) {
            growCellMap(buffers.routeCells, cells);
            growCellMap(buffers.routeParents, cells);
            return searchWith<CellPathSearch>(map, paths, start, goal, buffers);
        }
        growCellMap(buffers.cells, cells);
        return searchWith<ListPathSearch>(map, paths, start, goal, buffers);
    });
}

Status findWalkRoute(state::World& world, ScriptObject& actor, state::Vec2 target, RouteSearchKind kind) {
    state::WorldObject* record = actor.engine;
    if (record == nullptr) return {};
    const state::Vec2 from = screenPosOf(world, actor);
    state::WalkRoute& route = record->walk_route;
    clearRouteForWalk(route);
    const data::LevelGeometry& geometry = world.geometry;
    const data::WalkMap& map =
        record->second_walk_grid != 0 && geometry.walkMap2.present ? geometry.walkMap2 : geometry.walkMap;
    return withMemoryBoundary([&]() -> Status {
        if (!map.present) {
            appendRoutePoint(route, state::backgroundToWorldAt(world.projection, target.x, target.y, 0.0f), false, {},
                             false);
            startWalking(world, actor, *record);
            return {};
        }
        std::optional<std::vector<RouteStep>> steps;
        if (const std::optional<WalkCellPos> goal = goalCell(map, target)) {
            if (const std::optional<WalkCellPos> start = startCell(map, from, *goal)) {
                HV_TRY_ASSIGN(steps, searchRouteSteps(map, geometry.paths, *start, *goal, world.path_search, kind));
            }
        }
        if (steps) fillRoute(world, map, route, *steps, from);
        if (route.points.empty()) {
            resetActorRoute(world, actor);
            return {};
        }
        startWalking(world, actor, *record);
        return {};
    });
}

}  // namespace halvren::world
