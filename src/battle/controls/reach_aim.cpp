/*
 * Rebuilds what the selected fighter can walk to and aim at. buildReachAndAim empties the old
 * results first, so each early return leaves an empty preview rather than a stale one. It then
 * fills the reach map, settles which weapon the slot holds, lists the tiles of that weapon's
 * attack zone and lets the weapon's CanAim hook thin them out. The results are left in the battle
 * state, and slot.weapon may change on the way.
 */
#include "battle/controls/reach_aim.h"

#include <algorithm>

#include "battle/immunity/fighter_vars.h"
#include "battle/rules/attack_zone.h"
#include "battle/strike/hook_calls.h"
#include "battle/attack/weapon_choice.h"
#include "combat/ai/aim_tiles.h"
#include "combat/ai/fighter_facts.h"
#include "combat/ai/reach.h"
#include "combat/tile_value.h"
#include "core/item_queries.h"
#include "script/runtime/runtime.h"
#include "world/state/world.h"

namespace halvren::battle {

namespace {

using script::runtime::ScriptObject;

// The player's preview costs a diagonal a little more than the side
// runner's 1.5, so that two diagonals never tie with three straight steps.
constexpr float kPreviewDiagonal = 1.51f;

// An enemy's or neutral's weapon stays while it is recharged and its
// ammunition, when it needs any, is at hand.
bool keepsWeapon(world::state::World& world, const state::FighterSlot& slot) {
    // A hero's weapon is never kept here, so it is chosen afresh on each rebuild. The caller has
    // already checked slot.object and world.runtime, which the ammunition count below
    // dereferences.
    if (slot.side == state::kHeroSide || slot.weapon == nullptr) return false;
    ScriptObject& weapon = *slot.weapon;
    if (weapon.engine != nullptr && weapon.engine->recharge_counter > 0) return false;
    static script::runtime::VarNameCache ammoName;
    const std::int64_t ammo = immunity::slotAsInt(script::runtime::cachedObjectVariable(weapon, ammoName, "ammo"));
    // Ammunition of -1 or 0 means that none is needed.
    if (ammo == -1 || ammo == 0) return true;
    return core::countHeldItemsOf(world.runtime->objects, slot.object->name, static_cast<std::int32_t>(ammo)) >= 1;
}

// Drops the candidates Weapon.CanAim answers false for; a failing call or
// no answer keeps one. A tile value that cannot be made ends the asking,
// and the candidates not yet asked stay.
void filterByCanAim(state::BattleState& battle, world::state::World& world, ScriptObject& fighter, ScriptObject& weapon,
                    std::size_t& count) {
    static strike::Hook canAim{"Weapon.CanAim", "CanAim", {}, {}};
    if (!strike::defines(weapon, canAim)) return;
    const script::TraitMethod& method = script::runtime::hookMethod(canAim.method, canAim.full);
    std::size_t kept = 0;
    std::size_t asked = 0;
    // The index outlives the loop so that the copy after it can go on from the tile where asking
    // stopped. With 5 candidates, the second refused and no value for the fourth, the first and
    // third are kept, then the fourth and fifth are copied unasked, and the count becomes 4.
    for (; asked < count; ++asked) {
        const state::AimTile tile = battle.aim_candidates[asked];
        auto value = combat::tileValue(world, tile.x, tile.y);
        if (!value) break;
        ScriptObject* hosts[] = {&weapon};
        script::ScriptValue args[] = {strike::refOf(&fighter), *value};
        auto answer = script::runtime::callTraitMethod(*world.runtime, hosts, 1, method, args, 2);
        // A refusal takes all three: the call succeeded, the hook answered, and the answer is
        // false.
        const bool refused = answer && answer->answered && !script::truthOfValue(answer->value);
        // Compacting in place works because kept never passes asked, so no candidate is
        // overwritten before it is read.
        if (!refused) battle.aim_candidates[kept++] = tile;
    }
    for (; asked < count; ++asked) battle.aim_candidates[kept++] = battle.aim_candidates[asked];
    count = kept;
}

}  // namespace

void buildReachAndAim(state::BattleState& battle, world::state::World& world) {
    // This also sizes the map to the current grid, before any check can return.
    battle.reachMap.assign(std::size_t{battle.grid.width} * battle.grid.height, -1.0f);
    battle.aim_candidates.clear();
    battle.aim_candidate_count = 0;
    if (battle.phase != state::BattlePhase::player && battle.phase != state::BattlePhase::counter) return;
    if (!battle.selection.set || battle.selection.fighter >= battle.fighters.size() || !world.runtime) return;
    const std::uint16_t index = battle.selection.fighter;
    state::FighterSlot& slot = battle.fighters[index];
    if (slot.object == nullptr || slot.gone || slot.freezeTurns > 0 || slot.sleepTurns > 0) return;
    ScriptObject& fighter = *slot.object;

    static script::runtime::TraitHookCache immobile;
    // Immobile stops the reach alone; the fighter can still aim. In the counter phase the map
    // stays at -1 throughout.
    if (battle.phase == state::BattlePhase::player && !strike::definesName(fighter, immobile, "Immobile"))
        combat::ai::fillReach(battle.reachMap, battle.grid, slot.tileX, slot.tileY, slot.footprint, index,
                              walkBudget(world, slot), kPreviewDiagonal);
    // A fighter that has acted keeps the reach just filled but gets no aim tiles.
    if (slot.done) return;

    if (!keepsWeapon(world, slot)) slot.weapon = fighterWeapon(world, slot);
    if (slot.weapon == nullptr) return;
    ScriptObject& weapon = *slot.weapon;
    const rules::PatternRow* zone = immunity::attackZoneValue(weapon);
    if (zone == nullptr) return;
    // The list is opened to its full room because listAimTiles writes through the raw pointer. It
    // is cut to the filtered count afterwards, and aim_candidate_count must match that size.
    battle.aim_candidates.resize(state::kAimTileRoom);
    std::size_t count = combat::ai::listAimTiles(battle.grid, *zone, slot.tileX, slot.tileY, index, true, false,
                                                  battle.aim_candidates.data(), state::kAimTileRoom);
    filterByCanAim(battle, world, fighter, weapon, count);
    battle.aim_candidates.resize(count);
    battle.aim_candidate_count = count;
}

}  // namespace halvren::battle
