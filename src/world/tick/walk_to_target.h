#pragma once

// The walks of the world clicks: the hero to a clicked point with the party
// following in a loose formation, the hero alone, and the party to a
// level's named walk target.

#include <array>
#include <cstdint>
#include <string_view>

#include "base/result.h"
#include "script/runtime/object.h"
#include "world/state/world.h"

namespace halvren::world {

// The free cells for followers around the leader's destination cell D: the
// cell D + (dx, dy) at (dy + 15) × 30 + (dx + 15), dx and dy from -15 to 14.
inline constexpr std::int32_t kFollowWindow = 30;
using FollowWindow = std::array<std::uint8_t, kFollowWindow * kFollowWindow>;

struct WalkCell {
    std::int64_t x = 0, y = 0;
};

// Whether the hero stands within 40 pixels of the point (a distance that is
// not a number is not near): the acceptance of a walk without a route.
bool standsNear(const state::World& world, script::runtime::ScriptObject& hero, state::Vec2 point);

// Marks every window cell within 4 cells of `cell` as taken.
void removeFormationDisc(FollowWindow& window, WalkCell destination, WalkCell cell);

// The walk of a world click: the point snapped to a walkable cell, the
// hero's route, and the other party heroes staying or walking to free
// spots near its destination. Accepted when the hero got a route or stands
// within 40 pixels; sets the World's walk-target-valid flag.
Result<bool> walkToTarget(state::World& world, script::runtime::ScriptObject& hero, state::Vec2 point);

// The hero alone, with no snap and no change of the walk-target-valid flag.
Result<bool> walkToUseTarget(state::World& world, script::runtime::ScriptObject& hero, state::Vec2 point);

// The party to the level's walk target of that name, all to one point; an
// unknown name does nothing.
Status walkToPoint(state::World& world, script::runtime::ScriptObject& hero, std::string_view name);

}  // namespace halvren::world
