/*
 * Turns the player's clicks on battle tiles into facing, selecting, walking, taking, attacking and
 * pushing. clickBattleTile decides in a fixed order: an armed aim first, then the counter phase,
 * then who stands on the tile, and last an attack or a walk. tryAttack and walkToTile check the
 * request and hand it to startAttack and startBattleWalk, while pushClick is an entry of its own
 * that fills battle.action itself. A click that does not apply returns an empty Status and changes
 * nothing. The steps share the BattleState's phase, selection, reach map and aim candidates, and
 * the fighters' done and walked fields.
 */
#include "battle/controls/battle_clicks.h"

#include <array>
#include <cmath>
#include <string>

#include "base/memory_boundary.h"
#include "battle/attack/attack_start.h"
#include "battle/controls/battle_walk.h"
#include "battle/texts/combat_texts.h"
#include "battle/attack/facing.h"
#include "battle/immunity/fighter_vars.h"
#include "battle/controls/reach_aim.h"
#include "battle/strike/hook_calls.h"
#include "battle/controls/tile_placement.h"
#include "battle/turns/turn_services.h"
#include "battle/controls/walk_search.h"
#include "classic/classic_texts.h"
#include "combat/ai/fighter_facts.h"
#include "core/hooks/engine_services.h"
#include "rules/rows/extra_store.h"
#include "rules/rows/ui_rows.h"
#include "script/runtime/item_places.h"
#include "script/runtime/trait_calls.h"
#include "world/state/world.h"
#include "core/item_queries.h"

namespace halvren::battle {

namespace {

using script::runtime::ScriptObject;

// The largest number of cells walkToTile will search. The test there is greater-than, so a 64 by
// 32 grid, exactly 2048 cells, still passes.
constexpr std::uint64_t kWalkGridLimit = 2048;
using script::runtime::kHandPlace;
constexpr std::uint32_t kTwoHandedPushDelay = 110;
constexpr std::uint32_t kOneHandedPushDelay = 47;
constexpr std::int32_t kRechargingText = 525;
constexpr std::int32_t kNoAmmoText = 513;

// Row by row index: with a width of 20, tile (3, 2) is cell 43. Nothing is checked here, so the
// tile must already be known to lie in the grid.
std::size_t cellOf(const state::BattleGrid& grid, std::int64_t x, std::int64_t y) {
    return static_cast<std::size_t>(y) * grid.width + static_cast<std::size_t>(x);
}


// The done flag is left out on purpose of the callers' own tests: a fighter that has acted may
// still walk.
bool ableToAct(const state::FighterSlot& slot) { return !slot.gone && slot.freezeTurns <= 0 && slot.sleepTurns <= 0; }

// The cache belongs to one variable name, so each caller passes a static cache of its own.
std::int64_t intVar(ScriptObject& object, script::runtime::VarNameCache& cache, std::string_view name) {
    return immunity::slotAsInt(script::runtime::cachedObjectVariable(object, cache, name));
}

// A row field left empty counts as not set and gives the built-in name, just like a missing row.
std::string_view uiSound(std::string_view rules::UiSoundsRow::*field, std::string_view builtin) {
    const rules::UiSoundsRow* row = rules::currentExtraRow<rules::UiSoundsRow>();
    return row != nullptr && !(row->*field).empty() ? row->*field : builtin;
}

// Sounds are best effort: a failed append drops the sound.
void queueSound(world::state::World& world, std::string_view name) {
    (void)withMemoryBoundary([&]() -> Status {
        world.sound_queue.push_back({std::string(name)});
        return {};
    });
}

// Matches the candidate's own tile only. aimAtOccupant is the wider search, which accepts a
// candidate on another tile that the same fighter covers.
std::optional<state::AimTile> candidateAt(const state::BattleState& battle, std::int32_t x, std::int32_t y) {
    for (const state::AimTile& aim : battle.aim_candidates)
        if (aim.x == x && aim.y == y) return aim;
    return std::nullopt;
}

// The walk the player may take to an empty tile of its reach.
Status walkIfReached(state::BattleState& battle, world::state::World& world, std::uint16_t fighter, std::int32_t x,
                     std::int32_t y, std::uint16_t occupant) {
    const state::FighterSlot& slot = battle.fighters[fighter];
    // The grid test must come before cellOf, where a negative coordinate would be cast to a huge
    // index.
    if (occupant != state::kFreeTile || !tileInGrid(battle.grid, x, y)) return {};
    const std::size_t at = cellOf(battle.grid, x, y);
    // A negative entry marks a tile out of reach; pushClick fills the whole map with -1 for that
    // reason. The size test also covers a map that has not been built.
    if (at >= battle.reachMap.size() || battle.reachMap[at] < 0.0f) return {};
    if (x == slot.tileX && y == slot.tileY) return {};
    return walkToTile(battle, world, fighter, x, y);
}

Status takeFromNeighbour(state::BattleState& battle, world::state::World& world, std::uint16_t fighter,
                         std::uint16_t occupant) {
    state::FighterSlot& slot = battle.fighters[fighter];
    const state::FighterSlot& other = battle.fighters[occupant];
    turnTowardTile(world, slot, other.tileX, other.tileY);
    const core::EngineServices& services = core::engineServices();
    if (services.takeItem != nullptr) HV_TRY(services.takeItem(world, other.object, slot.object));
    // If a loot screen is open after the take, nothing more is started. Otherwise a container with
    // a nonzero action flag gets the box-opening countdown, and the pending mark is set with it.
    if (world.loot_screen.open != 0 || other.object == nullptr) return {};
    if (services.containerActionFlag != nullptr && services.containerActionFlag(*other.object) != 0) {
        world.box_opening = {other.object, slot.object, world::state::kBoxOpeningCountdown};
        world.box_opening_pending = 1;
    }
    return {};
}

}  // namespace

Status clickBattleTile(state::BattleState& battle, world::state::World& world, std::int32_t x, std::int32_t y,
                       bool attackMode) {
    if (battle.phase != state::BattlePhase::player && battle.phase != state::BattlePhase::counter) return {};
    if (battle.busy()) return {};
    const std::uint16_t occupant = state::occupantAt(battle.grid, x, y);
    // An index past the fighters' list does not count as an occupant, yet it is not kFreeTile
    // either, so walkIfReached still refuses the tile.
    const bool hasOccupant = occupant != state::kFreeTile && occupant < battle.fighters.size();
    const bool selected = battle.selection.set && battle.selection.fighter < battle.fighters.size();

    // While the aim is armed it takes the click whole: a click off the facing tiles does nothing
    // and leaves the aim armed.
    if (battle.aim_armed) {
        if (!selected) return {};
        for (const FacingTile& tile : selectedFighterTile(battle)) {
            if (!tile.valid || tile.x != x || tile.y != y) continue;
            faceTile(world, battle.fighters[battle.selection.fighter], x, y);
            // Disarmed before the rebuild and the focus call, so both see the battle with its aim
            // already settled.
            battle.aim_armed = false;
            buildReachAndAim(battle, world);
            if (core::engineServices().focusFighter != nullptr)
                core::engineServices().focusFighter(battle, world, battle.selection.fighter, true);
            return {};
        }
        return {};
    }

    // In the counter phase the selected fighter can only strike. A click on a fighter needs no
    // attack mode, a click on a bare candidate tile does, and no branch here walks or selects.
    if (battle.phase == state::BattlePhase::counter) {
        if (!selected) return {};
        std::optional<state::AimTile> aim;
        if (hasOccupant) aim = aimAtOccupant(battle, occupant);
        if (!aim && attackMode) aim = candidateAt(battle, x, y);
        if (!aim) return {};
        const std::uint16_t fighter = battle.selection.fighter;
        return tryAttack(battle, world, fighter, battle.fighters[fighter].weapon, *aim);
    }

    if (hasOccupant) {
        // This test has to come before the hero-side one below, or a click on the selected hero
        // would select it again instead of arming the aim.
        const state::FighterSlot& there = battle.fighters[occupant];
        // The selected fighter unable to act is a hero like any other: selected again.
        if (selected && occupant == battle.selection.fighter && ableToAct(there)) {
            battle.aim_armed = true;
            return {};
        }
        // Returns even when nothing can be selected, so in the player's phase a hero's tile does
        // not reach the take and attack branches.
        if (there.side == state::kHeroSide) {
            if (auto select = turnServices().selectBattleFighter; select != nullptr && there.object != nullptr)
                select(battle, world, *there.object);
            return {};
        }
    }

    if (!selected) return {};
    const std::uint16_t fighter = battle.selection.fighter;
    const state::FighterSlot& slot = battle.fighters[fighter];
    if (!ableToAct(slot)) return {};
    // A fighter that has acted may still use up the walk left in the reach map; attack mode makes
    // no difference then.
    if (slot.done) return walkIfReached(battle, world, fighter, x, y, occupant);
    if (hasOccupant) {
        // Taking goes before attacking, so a neutral neighbour with an action is opened even in
        // attack mode.
        if (isTakeableNeighbour(battle, occupant)) return takeFromNeighbour(battle, world, fighter, occupant);
        if (!attackMode) return {};
        const std::optional<state::AimTile> aim = candidateAt(battle, x, y);
        return aim ? tryAttack(battle, world, fighter, slot.weapon, *aim) : Status{};
    }
    // In attack mode an empty tile that is no aim candidate does nothing; it does not fall back to
    // a walk.
    if (attackMode) {
        const std::optional<state::AimTile> aim = candidateAt(battle, x, y);
        return aim ? tryAttack(battle, world, fighter, slot.weapon, *aim) : Status{};
    }
    return walkIfReached(battle, world, fighter, x, y, occupant);
}

bool isTakeableNeighbour(const state::BattleState& battle, std::uint16_t occupant) {
    if (battle.phase != state::BattlePhase::player || !battle.selection.set) return false;
    if (battle.selection.fighter >= battle.fighters.size() || occupant >= battle.fighters.size()) return false;
    const state::FighterSlot& self = battle.fighters[battle.selection.fighter];
    const state::FighterSlot& other = battle.fighters[occupant];
    if (self.done || other.side != state::kNeutralSide || other.object == nullptr) return false;
    static script::runtime::VarNameCache action;
    // An action of 0 or less means there is nothing to take from this fighter.
    if (intVar(*other.object, action, "action") <= 0) return false;
    // Widened to 64 bits first, so the subtraction cannot overflow. Diagonals count as beside: (5,
    // 5) against (6, 4) gives -1 and 1 and passes.
    const std::int64_t dx = std::int64_t{self.tileX} - other.tileX, dy = std::int64_t{self.tileY} - other.tileY;
    return dx >= -1 && dx <= 1 && dy >= -1 && dy <= 1;
}

std::optional<state::AimTile> aimAtOccupant(const state::BattleState& battle, std::uint16_t occupant) {
    for (const state::AimTile& aim : battle.aim_candidates) {
        // Candidates may lie outside the grid, so they are dropped before the occupant is looked
        // up.
        if (!tileInGrid(battle.grid, aim.x, aim.y)) continue;
        if (state::occupantAt(battle.grid, aim.x, aim.y) == occupant) return aim;
    }
    return std::nullopt;
}

void turnTowardTile(world::state::World& world, const state::FighterSlot& slot, std::int32_t x, std::int32_t y) {
    if (slot.object == nullptr) return;
    // No angle, for instance when there is no battle grid, leaves the fighter facing as it was.
    const std::optional<float> toward = angleTowardTile(world, slot, x, y);
    if (!toward) return;
    const float angle = *toward;
    script::runtime::VarSlot* facing = script::runtime::angleSlot(*slot.object);
    if (facing == nullptr) return;
    // The variable keeps its declared kind: an integer one gets an integer value, any other gets
    // the float.
    if (facing->kind == script::VarKind::int_)
        facing->value = script::ScriptValue::ofInt(strike::truncFloat32(angle));
    else
        facing->value = script::ScriptValue::ofFloat(angle);
}

Status tryAttack(state::BattleState& battle, world::state::World& world, std::uint16_t fighter, ScriptObject* weapon,
                 const state::AimTile& aim) {
    if (fighter >= battle.fighters.size()) return {};
    state::FighterSlot& slot = battle.fighters[fighter];
    std::string_view message;
    // Recharging is tested first, so a weapon that is both recharging and out of ammunition shows
    // only the recharging text. A null weapon passes both tests and goes on to startAttack.
    if (weapon != nullptr && weapon->engine != nullptr && weapon->engine->recharge_counter >= 1) {
        message = classic::textById(kRechargingText, "Recharging");
    } else if (weapon != nullptr && slot.object != nullptr) {
        static script::runtime::VarNameCache ammoName;
        const std::int64_t ammo = intVar(*weapon, ammoName, "ammo");
        // Values -1 and 0 skip the count. Any other value is looked for among the items the
        // fighter holds, and finding none refuses the attack.
        if (ammo != -1 && ammo != 0 &&
            core::countHeldItemsOf(world.runtime->objects, slot.object->name, static_cast<std::int32_t>(ammo)) <= 0)
            message = classic::textById(kNoAmmoText, "No ammo");
    }
    // An empty message is the go-ahead. A refusal returns before startAttack and leaves the slot's
    // done and walked fields alone.
    if (!message.empty()) {
        if (slot.object != nullptr) HV_TRY(showCombatText(battle, *slot.object, message, CombatTextKind::out_of_range));
        queueSound(world, uiSound(&rules::UiSoundsRow::noAmmo, "battle_noammo"));
        return {};
    }
    return startAttack(battle, world, fighter, weapon, aim);
}

Status walkToTile(state::BattleState& battle, world::state::World& world, std::uint16_t fighter, std::int32_t x,
                  std::int32_t y) {
    if (fighter >= battle.fighters.size()) return {};
    state::FighterSlot& slot = battle.fighters[fighter];
    const state::BattleGrid& grid = battle.grid;
    if (!tileInGrid(grid, slot.tileX, slot.tileY) || !tileInGrid(grid, x, y)) return {};
    // The width is widened before multiplying, so the product cannot wrap round below the limit.
    if (std::uint64_t{grid.width} * grid.height > kWalkGridLimit) return {};
    const std::int64_t range = walkRangeWithBonus(world, slot);
    // The budget is what earlier walks this turn have left: a range of 10 with 3 walked leaves 7.
    const float budget = static_cast<float>(range) - slot.walked;
    if (tileBlocked(grid, x, y) || state::occupantAt(grid, x, y) != state::kFreeTile) return {};
    const WalkSearchResult found = searchWalkPath(grid, {slot.tileX, slot.tileY}, {x, y}, budget);
    // A path holds its starting tile too, so fewer than two entries means there is no step to
    // take. Returning here keeps walked unchanged.
    if (found.path.size() < 2) return {};
    // Stored as the total for the turn, not as this walk alone. With range 10, a budget of 7 and 3
    // left over, walked becomes 7.
    slot.walked = static_cast<float>(range) - found.budgetLeft;
    return startBattleWalk(battle, world, fighter, found.path.data(), found.path.size());
}

// All refusals come before the first change to the battle, so an answer of false leaves the
// fighters, the grid and the action as they were.
Result<bool> pushClick(state::BattleState& battle, world::state::World& world, std::int32_t x, std::int32_t y) {
    if (battle.phase != state::BattlePhase::player || battle.busy() || !battle.selection.set) return false;
    if (battle.selection.fighter >= battle.fighters.size() || !world.runtime) return false;
    const std::uint16_t pusherIndex = battle.selection.fighter;
    state::FighterSlot& pusher = battle.fighters[pusherIndex];
    if (pusher.done || !ableToAct(pusher) || pusher.footprint != 1 || pusher.object == nullptr) return false;
    HV_TRY_ASSIGN(const bool canPush, script::runtime::fighterCanPush(*world.runtime, *pusher.object));
    static script::runtime::VarNameCache gender;
    // The same gender test greys out the push button in battleButtonEnabled; the two have to
    // agree.
    if (!canPush || intVar(*pusher.object, gender, "gender") == 1) return false;

    const state::BattleGrid& grid = battle.grid;
    if (!tileInGrid(grid, x, y)) return false;
    const std::uint16_t pushedIndex = state::occupantAt(grid, x, y);
    if (pushedIndex == state::kFreeTile || pushedIndex >= battle.fighters.size()) return false;
    state::FighterSlot& pushed = battle.fighters[pushedIndex];
    if (pushed.movable == 0 || pushed.gone) return false;
    const std::int64_t dx = std::int64_t{x} - pusher.tileX, dy = std::int64_t{y} - pusher.tileY;
    // The clicked tile must be one step away along a row or column, so a diagonal, with a sum of
    // 2, is refused. The step is also the direction of the push.
    if (std::llabs(dx) + std::llabs(dy) != 1) return false;
    const std::int64_t toX = pushed.tileX + dx, toY = pushed.tileY + dy;
    // Each tile of the new square must be open, or held by the pushed fighter itself. A size 2
    // fighter at (5, 3), clicked at (5, 4) from (4, 4), moves to (6, 3); it already covers (6, 3)
    // and (6, 4), so without the pushedIndex test it would block itself.
    for (std::int64_t j = 0; j < pushed.footprint; ++j)
        for (std::int64_t i = 0; i < pushed.footprint; ++i) {
            const std::int64_t tx = toX + i, ty = toY + j;
            if (!tileInGrid(grid, tx, ty) || tileBlocked(grid, tx, ty)) return false;
            const std::uint16_t there = state::occupantAt(grid, tx, ty);
            if (there != state::kFreeTile && there != pushedIndex) return false;
        }

    std::uint32_t soundDelay = kOneHandedPushDelay;
    // An empty hand, or something in it that is not a weapon, keeps the one-handed delay.
    if (ScriptObject* hand = core::findItemAt(world.runtime->objects, *pusher.object, kHandPlace);
        hand != nullptr && hand->engine != nullptr && hand->engine->kind == world::state::ObjectKind::weapon &&
        twoHandedValue(*hand) != 0)
        soundDelay = kTwoHandedPushDelay;

    faceTile(world, pusher, x, y);
    // Only the grid square is given up here. The fighter's tileX and tileY are not touched in this
    // function; the new place travels in the push payload.
    state::clearGridSquare(battle.grid, pushed.tileX, pushed.tileY, pushed.footprint);
    pusher.done = true;
    if (pusher.rageTurns > 0) --pusher.rageTurns;
    // Setting walked to the full range spends the rest of the walk, so a push ends the pusher's
    // movement as well as its action.
    pusher.walked = static_cast<float>(walkRangeThisTurn(pusher));
    // The old reach and aim belong to a turn that is now spent. With -1 in each cell and no
    // candidates, a later click cannot start a walk or an attack from them.
    battle.reachMap.assign(std::size_t{grid.width} * grid.height, -1.0f);
    battle.aim_candidates.clear();
    battle.aim_candidate_count = 0;

    // The sound name is a string that may have to allocate, so the payload is filled inside the
    // boundary and a failure comes back as an error.
    HV_TRY(withMemoryBoundary([&]() -> Status {
        battle.action.set(state::BattleActionKind::push);
        state::PushPayload& push = battle.action.push;
        push.pusher = pusherIndex;
        push.pushed = pushedIndex;
        push.x = static_cast<std::int32_t>(toX);
        push.y = static_cast<std::int32_t>(toY);
        push.sound = std::string(pushed.explodable != 0 ? uiSound(&rules::UiSoundsRow::pushBarrel, "pull_barell")
                                                        : uiSound(&rules::UiSoundsRow::pushBox, "pull_wood_box"));
        push.sound_delay = soundDelay;
        push.stage = 0;
        return {};
    }));
    world.acting_hero = pusher.object;
    queueSound(world, uiSound(&rules::UiSoundsRow::selectHero, "selecthero"));
    writePushLine(battle.log ? &*battle.log : nullptr, battle.turn, pusher.object->name,
                  pushed.object != nullptr ? std::string_view(pushed.object->name) : std::string_view());
    return true;
}

void writePushLine(state::BattleLogWriter* log, std::int32_t turn, std::string_view pusher, std::string_view pushed) {
    if (log != nullptr) log->line("turn ", turn, ": ", pusher, " pushes ", pushed);
}

}  // namespace halvren::battle
