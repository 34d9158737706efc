#pragma once

// Clicks on the level's picture: the default and the other interaction at
// a background point, the verb popup, the click marker and the warning of a
// failed click.

#include <cstdint>
#include <optional>

#include "base/result.h"
#include "script/runtime/object.h"
#include "world/state/view/play_view.h"
#include "world/state/world.h"

namespace halvren::world {

// The battle's side of a click, which the battle's clicks fill; an empty
// entry does nothing.
struct BattleTile {
    std::int32_t x = 0, y = 0;
};
struct BattleClickHooks {
    std::optional<BattleTile> (*tileAtScreenPoint)(state::World& world, state::Vec2 point) = nullptr;
    Status (*clickBattleTile)(state::World& world, BattleTile tile, bool attackMode) = nullptr;
    // Answers the use's result kind; 2: carried out.
    Result<std::uint8_t> (*useMedicine)(state::World& world, script::runtime::ScriptObject& item, BattleTile tile) = nullptr;
};
inline constexpr std::uint8_t kMedicineUsed = 2;
BattleClickHooks& battleClickHooks();
void setBattleClickHooks(const BattleClickHooks& hooks);

// The left click on the world at a background point.
Status clickWorld(state::PlayView& view, state::World& world, state::Vec2 point);

// The default (verb 0) or the other (verb 1; 1 to 3 from the verb popup)
// interaction at a point; answers whether the click was handled.
Result<bool> clickWorldPoint(state::World& world, state::Vec2 point, std::uint8_t verb,
                             script::runtime::ScriptObject*& heldItem);

// Shows the click marker at the point and queues the walk sound.
void markClickPoint(state::PlayView& view, state::World& world, state::Vec2 point);

// "walk: <ErrorName>" when warnings are let through.
void logInteraction(Error error);

// The object's approach_x and approach_y; its screen position when both are 0.
state::Vec2 approachPoint(state::World& world, script::runtime::ScriptObject& object);

}  // namespace halvren::world
