/*
 * Plans one fighter's turn in a battle. planEnemyTurn passes the request to the installed planner
 * or, without one, to planTurn, which gathers weights, opponents, weapons and maps in a PlanState,
 * lets searchMoves work on it and copies out state.plan. The large arrays belong to the battle and
 * are reused between plans, so they are sized and cleared before the search. The order matters:
 * the threat map uses the scratch buffer first, then BlockGuard keeps the fighter's saved grid
 * cells there until planTurn returns.
 */
#include "combat/ai/enemy_plan.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <type_traits>

#include "base/log.h"
#include "base/text.h"
#include "battle/immunity/fighter_vars.h"
#include "battle/immunity/protection.h"
#include "battle/rules/attack_zone.h"
#include "battle/rules/weapon_class.h"
#include "combat/ai/aim_tiles.h"
#include "combat/ai/fighter_facts.h"
#include "combat/ai/move_search.h"
#include "combat/ai/plan_state.h"
#include "combat/ai/profiles.h"
#include "combat/ai/reach.h"
#include "combat/ai/walk_budget.h"
#include "combat/strike_lookups.h"
#include "core/item_queries.h"
#include "script/runtime/object.h"
#include "script/runtime/runtime.h"
#include "script/runtime/trait_calls.h"
#include "world/state/world.h"

namespace halvren::combat::ai {

namespace {

using battle::state::BattleState;
using battle::state::FighterSlot;
using battle::state::kFreeTile;
using script::ScriptValue;
using script::runtime::ScriptObject;
using script::runtime::VarSlot;

// While this is null, planEnemyTurn runs planTurn itself.
EnemyPlanner gPlanner = nullptr;

// Used for the opponents' reach in the threat map only; buildNearMap charges 1.5 for its
// diagonals.
constexpr float kThreatDiagonal = 1.51f;
constexpr std::int32_t kGuardMode = 3;

// The method set is read as 64-bit words: bit 70 is position 6 of word 1.
bool hasBit(const ScriptObject& object, std::uint32_t bit) { return ((object.methodSet[bit / 64] >> (bit % 64)) & 1u) != 0; }
bool hasName(const ScriptObject& object, script::runtime::TraitHookCache& cache, std::string_view name) {
    return hasBit(object, script::runtime::hookBit(cache, name));
}

// Script integers are 64-bit, so values beyond the 32-bit range are held at its ends instead of
// wrapping to the other sign.
std::int32_t intVar(ScriptObject& object, script::runtime::VarNameCache& cell, std::string_view name) {
    const std::int64_t value = battle::immunity::slotAsInt(script::runtime::cachedObjectVariable(object, cell, name));
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
}

std::int32_t hpOf(ScriptObject& fighter) {
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(battle::immunity::slotAsInt(battle::immunity::hpSlot(fighter)), INT32_MIN, INT32_MAX));
}
std::int32_t maxHpOf(ScriptObject& fighter) {
    static script::runtime::VarNameCache cell;
    return intVar(fighter, cell, "max_hp");
}

// The resistance a damage kind meets.
bool resistanceOf(std::int64_t kind, std::uint8_t& resistance) {
    // Pairs of damage kind and resistance: kind 2 gives 5, for example. A kind outside the table,
    // such as 4, answers false and leaves the output untouched, so callers must test the answer
    // before they read it.
    constexpr std::pair<std::int64_t, std::uint8_t> kKinds[] = {{1, 1}, {2, 5}, {3, 2},  {5, 7},
                                                                 {9, 6}, {11, 4}, {12, 3}, {14, 8}};
    for (const auto& [k, r] : kKinds)
        if (k == kind) {
            resistance = r;
            return true;
        }
    return false;
}

// With `planned` false, as for opponents in the threat map, range and can_aim keep their defaults,
// so neither may be relied on there. The entry only points at the weapon, and its pattern can be
// null, which buildThreatMap checks before use.
WeaponEntry weaponEntry(script::runtime::ScriptRuntime& runtime, ScriptObject& fighter, ScriptObject& weapon, bool planned) {
    WeaponEntry entry;
    entry.weapon = &weapon;
    entry.pattern = battle::immunity::attackZoneValue(weapon);
    entry.max_damage = core::maxDamageValue(weapon);
    entry.weapon_class = battle::immunity::classValue(weapon);
    entry.secondary = secondaryValue(weapon) != 0;
    entry.has_resistance = resistanceOf(core::damageKindValue(weapon), entry.resistance);
    if (planned) {
        if (const rules::MonsterAttackRow* row = findMonsterAttackRow(runtime, fighter, weapon)) entry.range = row->range;
        static script::runtime::TraitHookCache canAim;
        entry.can_aim = hasName(weapon, canAim, "CanAim");
    }
    return entry;
}

// A slot without an object yields a default record, so the info array can be filled for every slot
// without a test at the call.
FighterInfo fighterInfo(script::runtime::ScriptRuntime& runtime, const FighterSlot& slot) {
    FighterInfo info;
    if (slot.object == nullptr) return info;
    ScriptObject& fighter = *slot.object;
    const script::runtime::ObjectIdentity who = script::runtime::objectIdentity(runtime, fighter);
    // As the strike keys what the party learns: both names empty outside a project.
    info.identity = {who.className, who.name, who.classicId};
    info.hp = hpOf(fighter);
    info.classic_id = script::runtime::classicIdValue(fighter);
    static script::runtime::TraitHookCache monitor;
    info.monitor = hasName(fighter, monitor, "Monitor");
    if (slot.weapon != nullptr) {
        const battle::immunity::WeaponClass cls = battle::immunity::lookupWeaponClass(battle::immunity::classValue(*slot.weapon));
        // The first effect of the class's list wins; the single effect is used only when that list
        // is empty. With neither, has_effect stays at its default.
        if (cls.effects.count != 0) {
            info.effect = cls.effects[0];
            info.has_effect = true;
        } else if (cls.effect) {
            info.effect = *cls.effect;
            info.has_effect = true;
        }
    }
    return info;
}

// Makes the buffers for a grid of that many tiles; on failure frees them all.
Status sizeBuffers(AiBuffers& buffers, std::size_t tiles) {
    // Buffers that already fit keep the contents of the previous plan. That is why planTurn clears
    // the distances, options and mark counts itself, and buildThreatMap clears the threat and
    // scratch cells.
    if (buffers.tiles == tiles && buffers.threat_map.size() == tiles) return {};
    freeAiBuffers(buffers);
    if (tiles == 0) return {};
    try {
        buffers.threat_map.resize(tiles);
        buffers.distances.resize(kDistanceCaches * tiles);
        buffers.done.resize(tiles);
        buffers.queue.resize(tiles * 8 + 1);
        buffers.scratch.resize(tiles);
        buffers.reach.resize(tiles);
        buffers.options.resize(tiles);
        buffers.marks.resize(tiles * kSearchMarksPerTile);
        buffers.mark_counts.resize(tiles);
    } catch (const std::bad_alloc&) {
        freeAiBuffers(buffers);
        return Error::OutOfMemory;
    }
    // Recorded only after every resize has succeeded, so the size test at the top cannot take a
    // partly built set for a finished one.
    buffers.tiles = tiles;
    return {};
}

// Frees the planning fighter's block for the plan and puts every cell back
// as it was, whatever way the plan ends.
class BlockGuard {
public:
    // `saved` must be left alone for as long as the guard lives, because the destructor reads the
    // old cells back from it. planTurn passes the scratch buffer, which is why the threat map has
    // to be finished before the guard is made.
    BlockGuard(battle::state::BattleGrid& grid, std::span<std::uint16_t> saved, std::int32_t x, std::int32_t y,
               std::uint32_t n)
        : grid_(grid), saved_(saved), x_(x), y_(y), n_(n) {
        each([&](std::uint16_t& cell, std::size_t i) {
            saved_[i] = cell;
            cell = kFreeTile;
        });
    }
    ~BlockGuard() {
        each([&](std::uint16_t& cell, std::size_t i) { cell = saved_[i]; });
    }
    BlockGuard(const BlockGuard&) = delete;
    BlockGuard& operator=(const BlockGuard&) = delete;

private:
    // Constructor and destructor walk the same cells in the same order, so index i names the same
    // cell both times; the grid's size and the block must not change in between. Cells off the
    // grid are skipped without using an index: a block of 2 at (-1, 0) visits only (0, 0) and (0,
    // 1). A block of 0 visits nothing.
    template <class Visit>
    void each(Visit&& visit) {
        std::size_t i = 0;
        for (std::int64_t r = y_; r < std::int64_t(y_) + n_; ++r) {
            if (r < 0 || r >= std::int64_t(grid_.height)) continue;
            for (std::int64_t c = x_; c < std::int64_t(x_) + n_; ++c) {
                if (c < 0 || c >= std::int64_t(grid_.width) || i == saved_.size()) continue;
                visit(grid_.cells[std::size_t(r) * grid_.width + std::size_t(c)], i++);
            }
        }
    }
    battle::state::BattleGrid& grid_;
    std::span<std::uint16_t> saved_;
    std::int32_t x_, y_;
    std::uint32_t n_;
};

// Step 14: the most damage each opponent can deal to each tile this turn, summed.
void buildThreatMap(PlanState& state, AiBuffers& buffers) {
    std::fill(state.threat.begin(), state.threat.end(), std::uint16_t{0});
    script::runtime::ScriptRuntime& runtime = *state.world->runtime;
    const GridView& grid = state.grid;
    for (std::size_t o = 0; o < state.opponent_count; ++o) {
        const std::uint16_t index = state.opponents[o];
        const FighterSlot& opponent = state.battle->fighters[index];
        // The scratch cells hold one opponent's best hit per tile and start from zero for each
        // opponent. If one can deal 30 or 50 to a tile and another 20, the tile's threat is 50 +
        // 20 = 70, not 100.
        std::fill(buffers.scratch.begin(), buffers.scratch.end(), std::uint16_t{0});
        // These weapons do not pass through the keep rule or the CanUse hook that chooseWeapons
        // applies to the planning fighter's own.
        const HeldWeapons held = weaponsOfOwner(runtime, opponent.object->name);
        std::array<WeaponEntry, kPlanWeaponRoom> weapons{};
        for (std::size_t w = 0; w < held.size(); ++w) weapons[w] = weaponEntry(runtime, *opponent.object, *held.items[w], false);
        fillReach(grid, buffers.reach, opponent.tileX, opponent.tileY, opponent.footprint, index,
                  static_cast<float>(walkRangeThisTurn(opponent)), kThreatDiagonal);
        for (std::int64_t ty = 0; ty < std::int64_t(grid.height); ++ty)
            for (std::int64_t tx = 0; tx < std::int64_t(grid.width); ++tx) {
                // The negated test skips NaN as well as negative reach values; a plain `< 0` would
                // let NaN through.
                if (!(buffers.reach[grid.at(tx, ty)] >= 0.0f)) continue;
                for (std::size_t w = 0; w < held.size(); ++w) {
                    const WeaponEntry& weapon = weapons[w];
                    if (weapon.pattern == nullptr) continue;
                    // Stopping at fighters is off here, so a ray's threat also covers the tiles
                    // behind a fighter standing in its way. Second tiles of wide zones are not
                    // listed as separate aims.
                    const std::size_t count =
                        listAimTiles(grid, *weapon.pattern, static_cast<std::int32_t>(tx), static_cast<std::int32_t>(ty),
                                     index, false, false, state.aims.data(), state.aims.size());
                    for (std::size_t a = 0; a < count; ++a) {
                        const battle::state::AimTile& aim = state.aims[a];
                        // The aim's variant picks the hit shape. One above 3 must not be used as
                        // an index, and a shape without offsets hits nothing.
                        if (aim.variant > 3 || weapon.pattern->zones[aim.variant].count == 0) continue;
                        // The cells are 16 bits wide, so the damage is limited to 0..65535 before
                        // the cast; a negative result counts as no damage.
                        const std::int64_t damage = std::clamp<std::int64_t>(
                            mulScore(aim.percent, weapon.max_damage) / 100, 0, 65535);
                        std::size_t hits = 0;
                        for (const rules::PatternOffset& offset : weapon.pattern->zones[aim.variant]) {
                            // Only open tiles use up the room, since the count rises after the
                            // test below; offsets past the limit are ignored.
                            if (hits == kHitTileRoom) break;
                            const std::int64_t hx = std::int64_t(aim.x) + offset.dx, hy = std::int64_t(aim.y) + offset.dy;
                            if (!grid.open(hx, hy)) continue;
                            ++hits;
                            std::uint16_t& cell = buffers.scratch[grid.at(hx, hy)];
                            if (damage > cell) cell = static_cast<std::uint16_t>(damage);
                        }
                    }
                }
            }
        // Added in 32 bits and capped, so a tile threatened with 60000 and 10000 reads 65535
        // instead of wrapping to 4464.
        for (std::size_t i = 0; i < state.threat.size(); ++i)
            state.threat[i] = static_cast<std::uint16_t>(std::min<std::uint32_t>(std::uint32_t(state.threat[i]) + buffers.scratch[i], 65535));
    }
}

// Step 16: the distance map around the `near` fighter, relaxed sweep by sweep.
void buildNearMap(PlanState& state, const FighterSlot& near) {
    // Tiles the sweeps never reach stay infinite, and an infinite tile passes nothing on to its
    // neighbours.
    std::span<float> map = state.cache(kNearCache);
    std::fill(map.begin(), map.end(), std::numeric_limits<float>::infinity());
    const GridView& grid = state.grid;
    const std::int64_t n = state.footprint;
    const std::int64_t nx = near.tileX, ny = near.tileY, nf = near.footprint;
    const auto fits = [&](std::int64_t x, std::int64_t y) { return n == 0 || grid.blockFits(x, y, state.footprint, state.mover); };
    for (std::int64_t y = 0; y < std::int64_t(grid.height); ++y)
        for (std::int64_t x = 0; x < std::int64_t(grid.width); ++x) {
            // For a mover with a footprint, the seeds are the fitting positions where its block
            // overlaps or touches the other block, corners included. With both footprints 1 and
            // the fighter at x = 5, columns 4 to 6 qualify and start at 0; a mover of 2 starts at
            // 1 on columns 3 to 6.
            if (n == 0) {
                if (x >= nx && x <= nx + nf && y >= ny && y <= ny + nf) map[grid.at(x, y)] = -1.0f;
            } else if (x + n >= nx && x <= nx + nf && y + n >= ny && y <= ny + nf && fits(x, y)) {
                map[grid.at(x, y)] = static_cast<float>(n - 1);
            }
        }
    constexpr struct {
        std::int32_t dx, dy;
        float cost;
    } kSteps[] = {{-1, -1, 1.5f}, {0, -1, 1.0f}, {1, -1, 1.5f}, {1, 0, 1.0f},
                  {1, 1, 1.5f},   {0, 1, 1.0f},  {-1, 1, 1.5f}, {-1, 0, 1.0f}};
    // Values are updated in place, so a single sweep can carry a distance far to the right and
    // down, while other directions may need more sweeps. The loop ends after a full sweep without
    // an improvement.
    for (bool changed = true; changed;) {
        changed = false;
        for (std::int64_t y = 0; y < std::int64_t(grid.height); ++y)
            for (std::int64_t x = 0; x < std::int64_t(grid.width); ++x) {
                const float v = map[grid.at(x, y)];
                if (!std::isfinite(v)) continue;
                for (const auto& step : kSteps) {
                    const std::int64_t tx = x + step.dx, ty = y + step.dy;
                    // The grid test must come first, because a mover with footprint 0 fits
                    // everywhere and `at` would otherwise be asked for a tile outside the map.
                    if (!grid.inside(tx, ty) || !fits(tx, ty)) continue;
                    float& there = map[grid.at(tx, ty)];
                    // The small margin keeps float rounding from counting as an improvement and
                    // causing further sweeps.
                    if (v + step.cost < there - 0.0001f) {
                        there = v + step.cost;
                        changed = true;
                    }
                }
            }
    }
}

// Step 12: the weapons the profile's keep lets the fighter plan with.
void chooseWeapons(PlanState& state) {
    script::runtime::ScriptRuntime& runtime = *state.world->runtime;
    ScriptObject& fighter = *state.self.object;
    const HeldWeapons held = listHeldWeapons(*state.world, state.self);
    const rules::ScoringKeep keep = state.profile->scoring.keep;
    static script::runtime::TraitHookCache canUse;
    const script::TraitMethod& method = script::runtime::hookMethod(canUse, "Fighter.CanUse");
    // Compared in 64 bits, so doubling a large hp cannot overflow. Exactly half counts as healthy:
    // 50 of 100 does, 49 does not.
    const bool healthy = std::int64_t(hpOf(fighter)) * 2 >= maxHpOf(fighter);
    for (ScriptObject* weapon : held) {
        // A healthy fighter skips its secondary weapons, and one below half skips all the others.
        if (keep == rules::ScoringKeep::by_health && (secondaryValue(*weapon) != 0) == healthy) continue;
        ScriptObject* hosts[] = {&fighter};
        ScriptValue args[] = {script::runtime::referenceTo(*weapon)};
        auto answer = script::runtime::callTraitMethod(runtime, hosts, 1, method, args, 1);
        // Only an answered, false result rejects the weapon. A failed call or a fighter without an
        // answer keeps it, so an error in this hook does not end the plan.
        if (answer && answer->answered && !script::truthOfValue(answer->value)) continue;
        state.weapons[state.weapon_count++] = weaponEntry(runtime, fighter, *weapon, true);
        // Placed after the CanUse test, so `first` means the first weapon accepted, not the first
        // one held.
        if (keep == rules::ScoringKeep::first) break;
    }
}

// A weight present in the profile wins even when it is 0; the fighter's variable is read only when
// the profile leaves the weight out.
std::int32_t weightOf(const rules::OptInt& given, ScriptObject& fighter, script::runtime::VarNameCache& cell,
                      std::string_view name) {
    return given.present ? given.value : intVar(fighter, cell, name);
}

}  // namespace

void setEnemyPlanner(EnemyPlanner planner) { gPlanner = planner; }
EnemyPlanner enemyPlanner() { return gPlanner; }

// The index is checked before an installed planner is called, so that planner receives only
// indices within the fighter list. An index out of range is a success with an empty plan.
Status planEnemyTurn(battle::state::AiPlan& plan, BattleState& battle, world::state::World& world, std::uint16_t fighter) {
    plan = battle::state::AiPlan{};
    if (fighter >= battle.fighters.size()) return {};
    if (gPlanner != nullptr) return gPlanner(plan, battle, world, fighter);
    return planTurn(plan, battle, world, fighter);
}

// The caller's plan is emptied first and filled only at the very end, so every early exit, error
// or not, leaves it empty and the counters at zero. An empty slot or a world without a runtime is
// no error. Failures come from sizing the buffers and from the PreferTarget call.
Status planTurn(battle::state::AiPlan& plan, BattleState& battle, world::state::World& world, std::uint16_t fighter,
                MoveSearch search, PlanCounters* counters) {
    plan = battle::state::AiPlan{};
    if (counters != nullptr) *counters = {};
    if (fighter >= battle.fighters.size() || battle.fighters[fighter].object == nullptr || !world.runtime) return {};
    script::runtime::ScriptRuntime& runtime = *world.runtime;

    // 1-2: the slot, the buffers.
    PlanState state;
    state.self = battle.fighters[fighter];
    state.battle = &battle;
    state.world = &world;
    state.mover = fighter;
    state.footprint = state.self.footprint;
    ScriptObject& self = *state.self.object;
    state.grid = gridViewOf(battle.grid);
    const std::size_t tiles = state.grid.tiles();
    AiBuffers& buffers = battle.ai_buffers;
    // The buffers need their final size before the state takes them over below, since a later
    // resize could move their storage.
    HV_TRY(sizeBuffers(buffers, tiles));
    clearDistanceCache(buffers.distances);
    state.threat = buffers.threat_map;
    state.distances = buffers.distances;
    state.queue = buffers.queue;
    state.done = buffers.done;
    state.options = buffers.options;

    // 3-4: the profile and the weights.
    const bool enemy = state.self.side == battle::state::kEnemySide;
    const PlanProfile profile = resolveAiProfile(world, self, enemy);
    state.profile = &profile;
    const rules::AiProfileRow& values = profile.values;
    static script::runtime::VarNameCache attackCell, threatCell, opponentCell, guardCell;
    state.attack_weight = weightOf(values.attackWeight, self, attackCell, "ai_attack_weight");
    state.threat_weight = weightOf(values.threatWeight, self, threatCell, "ai_threat_weight");
    state.opponent_weight = weightOf(values.opponentDistanceWeight, self, opponentCell, "ai_opponent_distance_weight");
    state.guard_weight = weightOf(values.guardDistanceWeight, self, guardCell, "ai_guard_distance_weight");
    std::int32_t mode = values.mode.present ? values.mode.value : aiModeValue(self);
    // The guard weight is not part of the test but is replaced too: with only a guard weight of 50
    // the fighter gets 10, 2, 100 and 100. Mode becomes 0, so the guard point below is not read
    // even if the profile asked for guard mode.
    if (state.attack_weight == 0 && state.threat_weight == 0 && state.opponent_weight == 0) {
        state.attack_weight = 10;
        state.threat_weight = 2;
        state.opponent_weight = 100;
        state.guard_weight = 100;
        mode = 0;
    }
    state.mode = static_cast<AiMode>(mode);

    // 5-6: the flags, the guard point.
    state.can_move = canMoveThisTurn(state.self);
    // This is not final: a decoy recorded further down withdraws the permission again.
    state.may_strike = attackLockedValue(self) == 0 && state.self.sleepTurns <= 0 && state.self.freezeTurns <= 0;
    if (mode == kGuardMode && self.engine != nullptr) {
        state.guard_x = self.engine->guard_point.x;
        state.guard_y = self.engine->guard_point.y;
        state.has_guard = self.engine->guard_point.flag != 0;
    }

    // 7-8: the opponents, the forced target.
    const std::string_view targetName =
        mode == static_cast<std::int32_t>(AiMode::target) && self.engine != nullptr ? std::string_view(self.engine->forcedTarget)
                                                                                    : std::string_view();
    for (std::size_t i = 0; i < battle.fighters.size(); ++i) {
        const FighterSlot& slot = battle.fighters[i];
        // Sides are compared with the planning fighter's own, so the same loop serves a fighter of
        // either side, and neutrals are never opponents.
        if (slot.side == state.self.side || slot.side == battle::state::kNeutralSide) continue;
        if (slot.gone || slot.dead || slot.object == nullptr) continue;
        // Opponents past the limit do not exist for this plan: they add no threat and cannot
        // become the forced target. The flag lives in the battle, so the warning is logged once
        // and not on every turn.
        if (state.opponent_count == kOpponentRoom) {
            if (!battle.ai_opponent_room_warned) {
                battle.ai_opponent_room_warned = true;
                logWarningf("battle AI: more than ", kOpponentRoom, " opponents; the first ",
                            kOpponentRoom, " in slot order count");
            }
            break;
        }
        const std::size_t at = state.opponent_count++;
        state.opponents[at] = static_cast<std::uint16_t>(i);
        state.opponent_x[at] = slot.tileX;
        state.opponent_y[at] = slot.tileY;
        // The loop goes on after a match, so among opponents sharing the name the one in the
        // latest slot is forced.
        if (!targetName.empty() && text::equalsNoCase(slot.object->name, targetName)) {
            state.forced = static_cast<std::uint16_t>(i);
            state.has_forced = true;
        }
    }
    const auto isOpponent = [&](std::uint16_t index) {
        for (std::size_t i = 0; i < state.opponent_count; ++i)
            if (state.opponents[i] == index) return true;
        return false;
    };
    // The last attacker is the second choice, after a named target. It must be in the list just
    // built, which rules out one that has since died, left or fallen past the limit.
    if (!state.has_forced && state.self.lastAttacker.flags[0] != 0 && isOpponent(state.self.lastAttacker.slot)) {
        state.forced = state.self.lastAttacker.slot;
        state.has_forced = true;
    }

    // 9: the preferred target.
    static script::runtime::TraitHookCache preferBit, preferMethod;
    // The hook is asked last, only when no target is forced yet.
    if (!state.has_forced && hasName(self, preferBit, "PreferTarget")) {
        ScriptObject* hosts[] = {&self};
        // A failing hook ends the plan here. The fighter's block has not been freed yet at this
        // point, so there is nothing on the grid to restore.
        HV_TRY_ASSIGN(const script::runtime::CallResult answer,
                      script::runtime::callTraitMethod(runtime, hosts, 1,
                                                       script::runtime::hookMethod(preferMethod, "Enemy.PreferTarget"),
                                                       nullptr, 0));
        const ScriptObject* chosen = answer.answered ? script::runtime::objectOfValue(answer.value) : nullptr;
        // The answer counts only if it is the very object of a listed opponent; a null, an ally or
        // a dead fighter leaves the plan without a forced target.
        for (std::size_t i = 0; chosen != nullptr && i < state.opponent_count; ++i) {
            const FighterSlot& slot = battle.fighters[state.opponents[i]];
            if (slot.object != chosen) continue;
            state.forced = state.opponents[i];
            state.has_forced = true;
            if (battle.log) battle.log->line("  PreferTarget ", self.name, ": ", slot.object->name);
            break;
        }
    }

    // 10-13: the hooks, the option cache, the weapons, every slot's facts.
    static script::runtime::TraitHookCache scoreTargetBit, scoreTileBit;
    state.has_score_target = hasName(self, scoreTargetBit, "ScoreTarget");
    // ScoreTile is honoured for the enemy side only, whereas ScoreTarget applies to a fighter of
    // either side.
    state.has_score_tile = enemy && hasName(self, scoreTileBit, "ScoreTile");
    std::fill(buffers.options.begin(), buffers.options.end(), StrikeOption{});
    chooseWeapons(state);
    // Indexed by battle slot, not by position in the opponent list, and filled for allies and the
    // planning fighter as well.
    for (std::size_t i = 0; i < battle.fighters.size() && i < state.info.size(); ++i)
        state.info[i] = fighterInfo(runtime, battle.fighters[i]);

    // 14: the threat map.
    buildThreatMap(state, buffers);

    // 15: the fighter's own tiles read free until the plan is made.
    const BlockGuard block(battle.grid, buffers.scratch, state.self.tileX, state.self.tileY, state.footprint);

    // 16: the `near` fighter.
    if (!profile.scoring.near.empty())
        for (const FighterSlot& slot : battle.fighters)
            if (!slot.gone && slot.object != nullptr && text::equalsNoCase(slot.object->name, profile.scoring.near)) {
                // The first match in slot order wins, whatever its side.
                buildNearMap(state, slot);
                state.has_near = true;
                break;
            }

    // 17: decoys pull an enemy that does not resist attract.
    if (enemy && values.decoys.value && battle.phase == battle::state::BattlePhase::enemy &&
        !battle::immunity::resistRowValue(*world.protection, fighterInfo(runtime, state.self).identity,
                                          rules::Resistance::attract)) {
        for (const battle::state::PlacedDevice& decoy : battle.decoys) {
            // Decoys past the room are ignored, in the order the battle lists them.
            if (state.decoy_count == kDecoyRoom) break;
            state.decoy_x[state.decoy_count] = decoy.x;
            state.decoy_y[state.decoy_count] = decoy.y;
            ++state.decoy_count;
        }
        // A single recorded decoy is enough to turn striking off, and this has to happen before
        // the search reads the state.
        if (state.decoy_count != 0) state.may_strike = false;
    }

    // 18: the search.
    const float budget = walkBudget(world, state.self);
    // A NaN, infinite or negative budget, or a fighter standing off the grid, skips the search and
    // still returns success with the default plan. A budget of exactly 0 is searched.
    const bool searchable = std::isfinite(budget) && budget >= 0.0f && state.grid.inside(state.self.tileX, state.self.tileY);
    // Only the pruned search is given marks. Their counts persist in the battle between plans and
    // must restart at zero; the marks themselves are not cleared.
    if (search == MoveSearch::pruned) {
        state.marks = buffers.marks;
        state.mark_counts = buffers.mark_counts;
        std::fill(buffers.mark_counts.begin(), buffers.mark_counts.end(), std::uint8_t{0});
    }
    if (searchable) {
        searchMoves(state, 0, state.self.tileX, state.self.tileY, budget, StrikeOption{});
        // 19: the nearest opponent from the fighter's tile.
        double nearest = 10000.0;
        for (std::size_t i = 0; i < state.opponent_count; ++i) {
            const double d = pathDistance(state.grid, state.footprint, state.queue, state.done, state.cache(i),
                                          state.opponent_x[i], state.opponent_y[i], state.self.tileX, state.self.tileY);
            // A negative distance means no path and counts as 100, so distances of 7 and -1 give
            // 7, and -1 alone gives 100. Without opponents the starting 10000 remains.
            nearest = std::min(nearest, d < 0 ? 100.0 : d);
        }
        // Measured from the tile the fighter stands on now, not from the end of the planned path,
        // and stored only when the plan has a path.
        if (state.plan.path_length != 0) state.plan.foe_distance = nearest;
    }

    // 20: the hot points' counts.
    if (battle.log) {
        if (state.score_target_calls > 0) battle.log->line("  ScoreTarget ", self.name, ": ", state.score_target_calls, " calls");
        if (state.can_aim_calls > 0) battle.log->line("  CanAim ", self.name, ": ", state.can_aim_calls, " calls");
    }
    if (counters != nullptr) *counters = {state.tile_scorings, state.score_target_calls, state.can_aim_calls};
    // 21: the block goes back with the guard.
    plan = state.plan;
    return {};
}

}  // namespace halvren::combat::ai
