/*
 * Finds a way from an actor to a target over a grid of 8-unit cells and turns it into the actor's
 * route. findWalkRoute clears the old route, picks a goal cell and then a start cell, runs the
 * search and has fillRoute turn its steps into points before walking begins. The search expands
 * from the goal toward the start, so following parents from the start node gives the steps in
 * walking order. Searches share the world's buffers, where marks made from a generation counter
 * tell this search's cell entries from older ones.
 */
#include "world/walk_route.h"

#include "world/state/route_reset.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>

#include "base/memory_boundary.h"
#include "world/actor_anim.h"
#include "world/actor_orders.h"
#include "world/placement.h"
#include "world/state/recorded_effects.h"

namespace halvren::world {

namespace {

using script::runtime::ScriptObject;

constexpr std::uint8_t kWalkable = 1, kLinkSource = 2, kLinkDestination = 4;

// Outside the grid, and for a cell beyond the stored cells, the flags read 0, so neighbours and
// link ends can be tested without a bounds check first.
std::uint8_t cellFlags(const data::WalkMap& map, std::int64_t x, std::int64_t y) {
    if (x < 0 || y < 0 || x >= map.width || y >= map.height) return 0;
    const std::size_t index = static_cast<std::size_t>(y) * map.width + static_cast<std::size_t>(x);
    return index < map.cells.size() ? map.cells[index].flags : 0;
}

// Does no bounds check, so the cell must already be known to lie in the map. The stored value is
// read as signed 16 bits: 65535 gives a height of -1.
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

// The open list, over the buffers' blocks when it keeps any.
template <class OpenList>
OpenList makeOpenList(state::PathSearchBuffers& buffers) {
    if constexpr (std::is_constructible_v<OpenList, state::OpenListBlocks&>) return OpenList(buffers.open);
    else return OpenList();
}

// One search over one map. It keeps references into the shared buffers, which must outlive it.
// Nodes are named by index because nodes_ grows during the search and may move in memory.
template <class OpenList>
class PathSearch {
public:
    // The marks come from the generation: generation 5 uses 10 for open and 11 for closed, and
    // entries marked 8 or 9 count as unvisited. Links are copied in path order, because a link's
    // index is later stored as the path number.
    PathSearch(const data::WalkMap& map, const std::vector<data::LevelPath>& paths, WalkCellPos start,
               state::PathSearchBuffers& buffers)
        : map_(map),
          start_(start),
          cells_(buffers.cells.data()),
          open_(buffers.generation * 2),
          closed_(buffers.generation * 2 + 1),
          links_(buffers.links),
          nodes_(buffers.nodes),
          stack_(buffers.stack),
          list_(makeOpenList<OpenList>(buffers)) {
        links_.clear();
        for (const data::LevelPath& path : paths)
            links_.push_back({linkEnd(path.link[0]), linkEnd(path.link[1]), linkEnd(path.link[2]), linkEnd(path.link[3])});
        nodes_.clear();
        stack_.clear();
    }

    // The start node's index once reached; none when the open list runs dry.
    std::optional<std::uint32_t> run(WalkCellPos goal) {
        PathSearchNode first;
        first.x = static_cast<std::uint32_t>(goal.x);
        first.y = static_cast<std::uint32_t>(goal.y);
        first.h = heuristic(first.x, first.y);
        first.f = first.h;
        nodes_.push_back(first);
        cells_[cellIndex(0)] = {0, open_};
        list_.insert(nodes_, 0);
        while (!list_.empty()) {
            const std::uint32_t at = list_.popHead(nodes_);
            // Closing comes before the expansion, so a link or a relaxation that leads back here
            // finds the cell closed.
            cells_[cellIndex(at)] = {at, closed_};
            const std::int64_t x = nodes_[at].x, y = nodes_[at].y;
            if (x == start_.x && y == start_.y) {
                // The start node is not expanded, but steps still needs to know whether a walk
                // path ends at its cell.
                findPath(at, false);
                return at;
            }
            // Column offset, row offset and cost; 7 to 5 approximates a diagonal's length of about
            // 1.41 straight steps.
            static constexpr std::int32_t kSteps[8][3] = {{-1, -1, 7}, {0, -1, 5}, {1, -1, 7}, {1, 0, 5},
                                                          {1, 1, 7},   {0, 1, 5},  {-1, 1, 7}, {-1, 0, 5}};
            for (const auto& step : kSteps) {
                const std::int64_t nx = x + step[0], ny = y + step[1];
                if ((cellFlags(map_, nx, ny) & kWalkable) != 0) linkSearchCell(at, nx, ny, step[2]);
            }
            findPath(at, true);
        }
        return std::nullopt;
    }

    std::vector<RouteStep> steps(std::uint32_t startNode) const {
        std::vector<RouteStep> out;
        std::optional<std::uint16_t> lastPath;
        for (std::uint32_t at = startNode;; at = nodes_[at].parent) {
            const PathSearchNode& node = nodes_[at];
            out.push_back({RouteStep::Kind::cell, cellCentre(node.x), cellCentre(node.y), 0, 0});
            if (node.hasPath != 0) {
                // A path step needs the next node to carry the same path, or this node to be the
                // goal; merely crossing one end of a path does not take it. lastPath keeps the far
                // end from adding the same path again.
                const bool parentSame = node.parent == kNoSearchNode ||
                                        (nodes_[node.parent].hasPath != 0 && nodes_[node.parent].path == node.path);
                if (parentSame && lastPath != node.path) {
                    // A source flag on the entry cell means the path's points are walked forward,
                    // so reverse is 0; otherwise it is 1.
                    const bool source = (cellFlags(map_, node.x, node.y) & kLinkSource) != 0;
                    out.push_back({RouteStep::Kind::path, 0.0f, 0.0f, node.path, static_cast<std::uint8_t>(source ? 0 : 1)});
                    lastPath = node.path;
                }
            }
            if (node.parent == kNoSearchNode) break;
        }
        return out;
    }

private:
    std::size_t cellIndex(std::uint32_t node) const {
        return static_cast<std::size_t>(nodes_[node].y) * map_.width + nodes_[node].x;
    }

    // Truncated: far below the 5 and 7 a step costs, so it never overestimates.
    std::int32_t heuristic(std::int64_t x, std::int64_t y) const {
        const double dx = static_cast<double>(x - start_.x), dy = static_cast<double>(y - start_.y);
        return static_cast<std::int32_t>(std::sqrt(dx * dx + dy * dy));
    }

    bool isOpen(std::uint32_t node) const {
        const state::PathCellEntry& entry = cells_[cellIndex(node)];
        return entry.mark == open_ && entry.node == node;
    }

    // Takes the first free slot, which keeps the used slots at the front, as relax needs to stop
    // at the first empty one. When all are taken the neighbour is not recorded, and later
    // improvements do not spread to it from here.
    void addNeighbour(std::uint32_t node, std::uint32_t neighbour) {
        for (std::uint32_t& slot : nodes_[node].neighbours)
            if (slot == kNoSearchNode) {
                slot = neighbour;
                return;
            }
    }

    // h depends only on the cell, so f falls by as much as g: with h 10, lowering g from 20 to 15
    // takes f from 30 to 25.
    void lower(std::uint32_t node, std::int32_t g, std::uint32_t parent) {
        PathSearchNode& n = nodes_[node];
        n.g = g;
        n.f = n.h + g;
        n.parent = parent;
        if (isOpen(node)) list_.lowered(nodes_, node);
    }

    // Reaches a cell from node at the given cost. An unseen cell gets a new node, while an open or
    // closed one changes parent only for a smaller g. The cell must lie in the map, which the
    // callers ensure by testing its walkable flag.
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
                // The improved node stays closed and is not put back in the list; stack_ carries
                // the gain onward until no neighbour improves.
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
        made.h = heuristic(x, y);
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
            // Only a strictly smaller g is taken, which also ends the spread around a loop of
            // neighbours. With g 20 here, a neighbour at 21 stays and one at 30 becomes 21.
            if (nodes_[other].g <= reached) continue;
            lower(other, reached, node);
            stack_.push_back(other);
        }
    }

    // The last walk path (searched from the end) that ends at the node's
    // cell: as a destination, then as a source, which wins.
    void findPath(std::uint32_t node, bool link) {
        nodes_[node].hasPath = 0;
        const std::int64_t x = nodes_[node].x, y = nodes_[node].y;
        const std::uint8_t flags = cellFlags(map_, x, y);
        // A later write replaces an earlier one, so the source pass decides the stored path, yet
        // with link set both passes offer their far end to the search.
        for (const bool source : {false, true}) {
            if ((flags & (source ? kLinkSource : kLinkDestination)) == 0) continue;
            for (std::size_t i = links_.size(); i-- > 0;) {
                const LinkEnds& ends = links_[i];
                const std::int64_t hereX = source ? ends.sourceX : ends.destinationX;
                const std::int64_t hereY = source ? ends.sourceY : ends.destinationY;
                if (hereX != x || hereY != y) continue;
                const std::int64_t thereX = source ? ends.destinationX : ends.sourceX;
                const std::int64_t thereY = source ? ends.destinationY : ends.sourceY;
                // A link costs 5 like a straight step, whatever the distance between its ends, and
                // needs a walkable landing cell.
                if (link && (cellFlags(map_, thereX, thereY) & kWalkable) != 0) linkSearchCell(node, thereX, thereY, 5);
                // nodes_ is indexed anew here because linkSearchCell can add a node and move the
                // array.
                nodes_[node].path = static_cast<std::uint16_t>(i);
                nodes_[node].hasPath = 1;
                break;
            }
        }
    }

    const data::WalkMap& map_;
    WalkCellPos start_;
    // Taken once at construction, so the cell buffer must not be resized while the search lives.
    state::PathCellEntry* cells_;
    std::uint32_t open_, closed_;  // this search's two marks
    std::vector<LinkEnds>& links_;
    std::vector<PathSearchNode>& nodes_;
    std::vector<std::uint32_t>& stack_;
    OpenList list_;
};

template <class OpenList>
std::optional<std::vector<RouteStep>> searchWith(const data::WalkMap& map, const std::vector<data::LevelPath>& paths,
                                                 WalkCellPos start, WalkCellPos goal, state::PathSearchBuffers& buffers) {
    PathSearch<OpenList> search(map, paths, start, buffers);
    const std::optional<std::uint32_t> reached = search.run(goal);
    if (!reached) return std::nullopt;
    return search.steps(*reached);
}

// The goal: the target's cell when walkable, else the nearest walkable cell
// of the 11 x 11 window around it, the first in row order among equals.
std::optional<WalkCellPos> goalCell(const data::WalkMap& map, state::Vec2 target) {
    // Integer division truncates toward zero, so a target at -5 falls into cell 0, not -1.
    const std::int64_t tx = saturatingInt(target.x) / 8, ty = saturatingInt(target.y) / 8;
    if (isWalkableCell(map, tx, ty)) return WalkCellPos{tx, ty};
    std::optional<WalkCellPos> best;
    std::int64_t bestDistance = 0;
    const std::int64_t lastRow = static_cast<std::int64_t>(map.height) - 1, lastColumn = static_cast<std::int64_t>(map.width) - 1;
    // The window is cut to the map, so a target far outside leaves it empty and gives no goal.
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
    // The sign test is needed because -5 / 8 is 0, and an actor just outside the map would pass as
    // standing in cell 0.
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
            // Straight distance from the actor's cell plus straight distance to the goal, in
            // cells: an offset of (3, 4) with (6, 8) left to go scores 5 + 10 = 15.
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
    // With three points and two tags, one empty tag is added first, so the new point's tag lands
    // at index 3. Missing heights become NaN.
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
    // height carries over from point to point: a cell that is not walkable leaves it unchanged, so
    // the point takes the height last found.
    if (isWalkableCell(map, cx, cy)) height = cellHeight(map, cx, cy);
    appendRoutePoint(route, state::backgroundToWorldAt(world.projection, point.x, point.y, height), true, {}, true);
}

// The walk path's used points, then its destination cell's centre; the
// background point walking on from it starts at.
state::Vec2 appendPathPoints(const state::World& world, const data::WalkMap& map, state::WalkRoute& route,
                             const RouteStep& step) {
    const data::LevelPath& path = world.geometry.paths[step.path];
    // At most 16 points of a path are used, and the destination follows them as the element
    // numbered used.
    const auto used = static_cast<std::uint16_t>(std::min<std::size_t>(path.points.size(), 16));
    const state::Vec2 destination{cellCentre(linkEnd(path.link[2])), cellCentre(linkEnd(path.link[3]))};
    const auto element = [&](std::uint16_t i) {
        if (i == used) return walkCellToWorld(world, map, destination.x, destination.y);
        const data::LevelPathPoint& p = path.points[i];
        return state::backgroundToWorldAt(world.projection, p.x, p.y, p.z);
    };
    // One pass more than there are points, for the destination: three points give 0, 1, 2, 3
    // forward and 3, 2, 1, 0 in reverse. With no points only the destination is added.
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
    // The first height comes from the actor's own cell, else from the first walkable cell step,
    // else stays 0; points over unwalkable cells inherit it.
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
    // Only the first step may be split, since the actor can stand far from its start cell; later
    // cell steps add one point each.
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
            // A length of 20 gives ceil(2.5) = 3 parts, so neighbouring points lie at most 8
            // apart; the last has share 1 and falls on the step itself.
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
    // Without a level object the scale is 1; it applies to the look's speed and to an override's
    // alike.
    const float levelScale = world.level_object != nullptr ? script::runtime::speedScaleValue(*world.level_object) : 1.0f;
    route.walkAnim = "walk";
    route.walkSpeed = lookWalkSpeed(record) * levelScale;
    if (route.walkOverride.present != 0) {
        route.walkAnim = route.walkOverride.animation;
        // An override without a speed changes only the animation and keeps the look's speed.
        if (route.walkOverride.speedGiven != 0) route.walkSpeed = route.walkOverride.speed * levelScale;
    }
    route.pathWalk = 0;
    record.anim_blocking = 0;
    playActorAnim(world, actor, resolveAnimName(record, route.walkAnim), 1, 0);
}

}  // namespace

void clearRouteForWalk(state::WalkRoute& route) { state::clearWalkRoute(route); }

// An empty optional means no route, because an end is not walkable or the search ran dry; an error
// means the search could not be carried out. The buffers must not serve two searches at once.
Result<std::optional<std::vector<RouteStep>>> searchRouteSteps(const data::WalkMap& map,
                                                               const std::vector<data::LevelPath>& paths,
                                                               WalkCellPos start, WalkCellPos goal,
                                                               state::PathSearchBuffers& buffers, OpenListKind openList) {
    if (!isWalkableCell(map, start.x, start.y) || !isWalkableCell(map, goal.x, goal.y))
        return std::optional<std::vector<RouteStep>>{};
    const std::size_t cells = static_cast<std::size_t>(map.width) * map.height;
    // Dividing the product back shows whether it overflowed; the width test guards the division.
    if (map.width != 0 && cells / map.width != map.height) return Error::OutOfMemory;
    return withMemoryBoundary([&]() -> Result<std::optional<std::vector<RouteStep>>> {
        // A new generation's marks: every older entry reads as none. Only a
        // grown buffer or a wrapped generation is cleared.
        ++buffers.generation;
        if (buffers.cells.size() < cells) {
            // Emptying before the resize makes every entry a fresh one, so restarting at
            // generation 1 cannot meet marks from earlier searches.
            buffers.cells = {};
            buffers.cells.resize(cells);
            buffers.generation = 1;
        } else if (buffers.generation > 0x7FFFFFFFu) {
            std::fill(buffers.cells.begin(), buffers.cells.end(), state::PathCellEntry{});
            buffers.generation = 1;
        }
        if (openList == OpenListKind::sorted_list) return searchWith<SortedOpenList>(map, paths, start, goal, buffers);
        return searchWith<PositionTreeOpenList>(map, paths, start, goal, buffers);
    });
}

// An actor without an engine record is left alone and counts as success. Otherwise the old route
// is cleared before a new one is sought, so it is gone even when none is found.
Status findWalkRoute(state::World& world, ScriptObject& actor, state::Vec2 target, OpenListKind openList) {
    state::WorldObject* record = actor.engine;
    if (record == nullptr) return {};
    const state::Vec2 from = screenPosOf(world, actor);
    state::WalkRoute& route = record->walk_route;
    clearRouteForWalk(route);
    const data::LevelGeometry& geometry = world.geometry;
    const data::WalkMap& map =
        record->second_walk_grid != 0 && geometry.walkMap2.present ? geometry.walkMap2 : geometry.walkMap;
    return withMemoryBoundary([&]() -> Status {
        // Without a map the actor heads straight for the target: one point, with neither height
        // nor tag.
        if (!map.present) {
            appendRoutePoint(route, state::backgroundToWorldAt(world.projection, target.x, target.y, 0.0f), false, {},
                             false);
            startWalking(world, actor, *record);
            return {};
        }
        std::optional<std::vector<RouteStep>> steps;
        // The goal is chosen first because startCell may weigh its candidates by their distance to
        // it.
        if (const std::optional<WalkCellPos> goal = goalCell(map, target)) {
            if (const std::optional<WalkCellPos> start = startCell(map, from, *goal)) {
                HV_TRY_ASSIGN(steps, searchRouteSteps(map, geometry.paths, *start, *goal, world.path_search, openList));
            }
        }
        if (steps) fillRoute(world, map, route, *steps, from);
        // No goal, no start or no way between them leaves the route empty, and the actor's route
        // is reset instead of walking.
        if (route.points.empty()) {
            resetActorRoute(world, actor);
            return {};
        }
        startWalking(world, actor, *record);
        return {};
    });
}

}  // namespace halvren::world
