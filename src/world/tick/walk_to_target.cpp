/*
 * Sends a hero to a clicked point or a named level target and brings the party along. The leader's
 * route is searched first, and a walk counts as accepted when that hero has a route or already
 * stands close to the point. After a click, a window of cells around the leader's destination is
 * flooded with reachable ground. The followers then go through that one window in turn, and each
 * that stays or picks a spot clears a disc from it, so the next one settles elsewhere. A named
 * target skips the window and routes the followers to the same point.
 */
#include "world/tick/walk_to_target.h"

#include <cmath>
#include <optional>

#include "base/program_random.h"
#include "base/text.h"
#include "core/abilities/fighter_setup.h"
#include "world/tick/actor_orders.h"
#include "world/interact/click_support.h"
#include "world/tick/placement.h"
#include "world/tick/walk_route.h"

namespace halvren::world {

using script::runtime::ScriptObject;

namespace {

constexpr float kCellPixels = 8.0f;
constexpr float kNearEnough = 40.0f;
constexpr std::int32_t kHalfWindow = kFollowWindow / 2;
// Bounds the random picking in follow, which would otherwise never end on a window with no free
// cell.
constexpr std::int32_t kPickTries = 1000;

const data::WalkMap& heroWalkMap(const state::World& world, const ScriptObject& hero) {
    const data::LevelGeometry& geometry = world.geometry;
    // The second grid needs both the hero's flag and a level that has one. The first grid may
    // itself be absent, so walkToTarget tests `present` before using cells.
    return hero.engine->second_walk_grid != 0 && geometry.walkMap2.present ? geometry.walkMap2 : geometry.walkMap;
}

bool walkable(const data::WalkMap& map, std::int64_t x, std::int64_t y) {
    // Cells off the map count as unwalkable. This test must come first, since the casts below
    // would turn a negative coordinate into a huge index.
    if (x < 0 || y < 0 || x >= map.width || y >= map.height) return false;
    return (map.cells[static_cast<std::size_t>(y) * map.width + static_cast<std::size_t>(x)].flags & 1u) != 0;
}

WalkCell cellOf(state::Vec2 point) {
    // Floor rather than a plain cast, which rounds toward zero: x = -3 gives -0.375 and so cell
    // -1, where a cast would give cell 0 on the map.
    return {static_cast<std::int64_t>(std::floor(point.x / kCellPixels)),
            static_cast<std::int64_t>(std::floor(point.y / kCellPixels))};
}

state::Vec2 centreOf(WalkCell cell) {
    return {(static_cast<float>(cell.x) + 0.5f) * kCellPixels, (static_cast<float>(cell.y) + 0.5f) * kCellPixels};
}

// The nearest walkable cell of the 8 × 8 block around an unwalkable one.
std::optional<WalkCell> snapCell(const data::WalkMap& map, WalkCell cell) {
    std::optional<WalkCell> best;
    std::int64_t bestDistance = 0;
    // The block is lopsided: it reaches four cells toward lower coordinates but only three toward
    // higher ones.
    for (std::int64_t dy = -4; dy <= 3; ++dy)
        for (std::int64_t dx = -4; dx <= 3; ++dx) {
            if (!walkable(map, cell.x + dx, cell.y + dy)) continue;
            const std::int64_t distance = dx * dx + dy * dy;
            // On equal distance the first cell found stays. With dy in the outer loop, (0, -1) is
            // met before (-1, 0) and wins.
            if (best && distance >= bestDistance) continue;
            best = WalkCell{cell.x + dx, cell.y + dy};
            bestDistance = distance;
        }
    return best;
}

bool hasRoute(const ScriptObject& hero) { return !hero.engine->walk_route.points.empty(); }

std::optional<std::size_t> windowIndex(WalkCell destination, WalkCell cell) {
    const std::int64_t dx = cell.x - destination.x, dy = cell.y - destination.y;
    // The upper bound is exclusive: offset (-15, -15) gives index 0, (14, 14) gives 29 × 30 + 29 =
    // 899, and 15 is already outside.
    if (dx < -kHalfWindow || dx >= kHalfWindow || dy < -kHalfWindow || dy >= kHalfWindow) return std::nullopt;
    return static_cast<std::size_t>((dy + kHalfWindow) * kFollowWindow + (dx + kHalfWindow));
}

// The walkable cells joined to D through straight steps, inside the map and the window.
void floodWindow(FollowWindow& window, const data::WalkMap& map, WalkCell destination) {
    std::vector<WalkCell> stack{destination};
    // The start is marked without a walkable test, so the caller makes that test. The window must
    // arrive zeroed, because a marked cell counts as visited.
    window[*windowIndex(destination, destination)] = 1;
    while (!stack.empty()) {
        const WalkCell at = stack.back();
        stack.pop_back();
        const WalkCell next[] = {{at.x + 1, at.y}, {at.x - 1, at.y}, {at.x, at.y + 1}, {at.x, at.y - 1}};
        for (const WalkCell& cell : next) {
            const std::optional<std::size_t> index = windowIndex(destination, cell);
            if (!index || window[*index] != 0 || !walkable(map, cell.x, cell.y)) continue;
            // Marked when pushed, not when popped, so a cell enters the stack only once and the
            // flood ends after at most 900 cells.
            window[*index] = 1;
            stack.push_back(cell);
        }
    }
}

// The leader's destination cell: the snapped cell when walkable, else the
// cell of its route's last point.
WalkCell destinationCell(const state::World& world, const data::WalkMap& map, const ScriptObject& hero, WalkCell snapped) {
    const state::WalkRoute& route = hero.engine->walk_route;
    // With no route to fall back on, the result can still be an unwalkable cell, so walkToTarget
    // tests it again before flooding.
    if (walkable(map, snapped.x, snapped.y) || route.points.empty()) return snapped;
    const state::WalkPoint& last = route.points.back();
    // The last height is used only when there is one per point and it is a number; otherwise the
    // point is projected at height 0.
    const float height = route.heights.size() == route.points.size() && !std::isnan(route.heights.back())
                             ? route.heights.back()
                             : 0.0f;
    return cellOf(state::projectToBackground(world.projection, {last.x, last.y, height}));
}

bool follows(const ScriptObject& hero, const ScriptObject& leader) {
    // The engine record is checked here because the lines below and follow itself read it without
    // a further test.
    if (&hero == &leader || hero.engine == nullptr) return false;
    if (hero.active == 0 || hero.engine->drawn == 0 || hero.engine->in_party == 0) return false;
    if (script::runtime::outsidePartyValue(const_cast<ScriptObject&>(hero)) != 0) return false;
    return !inWalkPath(hero);
}

// Unsigned, so the remainders taken from a draw cannot be negative; they serve as window indices
// and wait lengths.
std::uint32_t draw() { return static_cast<std::uint32_t>(programRandomDraw()); }

Status follow(state::World& world, ScriptObject& hero, FollowWindow& window, WalkCell destination) {
    state::WorldObject& record = *hero.engine;
    const WalkCell cell = cellOf(screenPosOf(world, hero));
    const double cx = static_cast<double>(cell.x - destination.x), cy = static_cast<double>(cell.y - destination.y);
    const double distance = std::sqrt(cx * cx + cy * cy);
    // A radius from 5 to 14 cells, drawn anew for each follower, so the party does not stop on one
    // sharp ring.
    const std::uint32_t radius = draw() % 10 + 5;
    const std::optional<std::size_t> at = windowIndex(destination, cell);
    // The hero stays put only on a cell that is still free. Its disc is then taken, so later
    // followers do not pick the same spot.
    if (at && distance <= radius && window[*at] != 0) {
        removeFormationDisc(window, destination, cell);
        return {};
    }
    std::optional<WalkCell> picked;
    // Each try draws a column and then a row: column 0 and row 29 mean offset (-15, 14). If no try
    // hits a free cell, the hero keeps its present orders and route.
    for (std::int32_t i = 0; i < kPickTries && !picked; ++i) {
        const std::uint32_t column = draw() % kFollowWindow;
        const std::uint32_t row = draw() % kFollowWindow;
        if (window[row * kFollowWindow + column] != 0)
            picked = WalkCell{destination.x - kHalfWindow + column, destination.y - kHalfWindow + row};
    }
    if (!picked) return {};
    removeFormationDisc(window, destination, *picked);
    const state::Vec2 target = centreOf(*picked);
    // Read before the queue and route are cleared, so it tells what the hero was doing when the
    // click came.
    const bool wasIdle = isActorIdle(record);
    record.order_queue.clear();
    if (record.walk_route.nextPoint < record.walk_route.points.size()) clearRouteForWalk(record.walk_route);
    // An idle hero within 15 cells first waits 15 to 49, so nearby heroes set off at different
    // times. The wait must be queued ahead of the walk.
    if (distance <= 15.0 && wasIdle) HV_TRY(appendActorOrder(record.order_queue, state::ActorOrder::wait(15 + draw() % 35)));
    HV_TRY(appendActorOrder(record.order_queue, state::ActorOrder::walk(target.x, target.y)));
    return runActorOrders(world, hero);
}

}  // namespace

bool standsNear(const state::World& world, ScriptObject& hero, state::Vec2 point) {
    const state::Vec2 at = screenPosOf(world, hero);
    const double dx = static_cast<double>(at.x) - point.x, dy = static_cast<double>(at.y) - point.y;
    // Strictly less: offsets of 24 and 32 give exactly 40, which is not near.
    return std::sqrt(dx * dx + dy * dy) < kNearEnough;
}

void removeFormationDisc(FollowWindow& window, WalkCell destination, WalkCell cell) {
    for (std::int64_t dy = -4; dy <= 4; ++dy)
        for (std::int64_t dx = -4; dx <= 4; ++dx) {
            // The squared radius is 16: (4, 0) and (2, 3) fall inside, while (3, 3) with 18 does
            // not. The centre may lie outside the window, as each cell is checked by itself.
            if (dx * dx + dy * dy > 16) continue;
            if (const std::optional<std::size_t> index = windowIndex(destination, {cell.x + dx, cell.y + dy}))
                window[*index] = 0;
        }
}

Result<bool> walkToTarget(state::World& world, ScriptObject& hero, state::Vec2 point) {
    if (hero.engine == nullptr) return false;
    const data::WalkMap& map = heroWalkMap(world, hero);
    WalkCell snapped = cellOf(point);
    if (map.present && !walkable(map, snapped.x, snapped.y)) {
        // When the block holds no walkable cell, the point goes on unchanged. When one is found,
        // the point moves too, so nearness is later measured to the snapped centre.
        if (const std::optional<WalkCell> found = snapCell(map, snapped)) {
            snapped = *found;
            point = centreOf(snapped);
        }
    }
    HV_TRY(findWalkRoute(world, hero, point));
    if (hasRoute(hero) || standsNear(world, hero, point)) {
        world.walk_target_valid = 1;
    } else {
        world.walk_target_valid = 0;
        return false;
    }
    // Without a map there are no cells to share out: the leader's walk is accepted and the
    // followers are left alone.
    if (!map.present) return true;
    const WalkCell destination = destinationCell(world, map, hero, snapped);
    FollowWindow window{};
    // An unwalkable destination leaves the window empty, so no follower can pick a cell and all
    // keep their orders.
    if (walkable(map, destination.x, destination.y)) floodWindow(window, map, destination);
    // Keeps followers off the leader's own spot. It has to follow the flood, which would mark
    // these cells free again.
    removeFormationDisc(window, destination, destination);
    for (ScriptObject* other : core::partyHeroes(world)) {
        if (!follows(*other, hero)) continue;
        HV_TRY(follow(world, *other, window, destination));
    }
    return true;
}

Result<bool> walkToUseTarget(state::World& world, ScriptObject& hero, state::Vec2 point) {
    if (hero.engine == nullptr) return false;
    HV_TRY(findWalkRoute(world, hero, point));
    // Nearness is measured to the point as given, since findWalkRoute takes its target by value
    // and its snapping does not show here.
    return hasRoute(hero) || standsNear(world, hero, point);
}

Status walkToPoint(state::World& world, ScriptObject& hero, std::string_view name) {
    if (hero.engine == nullptr) return {};
    const data::LevelPath* found = nullptr;
    // The first path whose name matches wins, whatever the letter case. An unknown name returns
    // before the walk-target-valid flag is touched.
    for (const data::LevelPath& path : world.geometry.paths)
        if (text::equalsNoCase(path.name, name)) {
            found = &path;
            break;
        }
    if (found == nullptr) return {};
    // The link's third and fourth values are taken as a cell, and the half step leads to its
    // centre: cell 10 gives 84 pixels.
    const state::Vec2 point{(found->link[2] + 0.5f) * kCellPixels, (found->link[3] + 0.5f) * kCellPixels};
    HV_TRY(findWalkRoute(world, hero, point));
    if (!hasRoute(hero) && !standsNear(world, hero, point)) {
        world.walk_target_valid = 0;
        return {};
    }
    world.walk_target_valid = 1;
    for (ScriptObject* other : core::partyHeroes(world)) {
        if (!follows(*other, hero)) continue;
        // Older orders are dropped so that none is left to run after the new walk.
        other->engine->order_queue.clear();
        HV_TRY(findWalkRoute(world, *other, point));
    }
    return {};
}

}  // namespace halvren::world
