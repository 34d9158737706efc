/*
 * Walks the fighter's possible paths depth first, scores each tile it stops to look at, and keeps
 * the best result in the plan held by PlanState. For a tile, the search places the fighter in the
 * live grid, finds the best strike from there, carries the better of that and the strike already
 * found along the path, and then adjusts the total for threat, decoys and distances. Strikes are
 * cached per tile, path distances per target, and earlier search states per tile for pruning, so
 * these buffers, the weapons and the profile must be ready before the first call. Trait methods of
 * the fighter and its weapons can replace or veto parts of the scoring.
 */
#include "combat/ai/move_search.h"

#include <climits>
#include <cmath>

#include "battle/immunity/protection.h"
#include "combat/ai/aim_tiles.h"
#include "combat/ai/reach.h"
#include "combat/tile_value.h"
#include "core/names/tuning_override.h"
#include "script/runtime/object.h"
#include "script/runtime/runtime.h"
#include "script/runtime/trait_calls.h"
#include "world/state/world.h"

namespace halvren::combat::ai {

namespace {

using battle::state::FighterSlot;
using battle::state::kFreeTile;
using rules::ScoringOccupant;
using script::ScriptValue;
using script::runtime::ScriptObject;

// A straight step costs 1 and a diagonal 1.5, so a budget of 3 buys three straight steps or two
// diagonals. The order of the table matters too: of two paths equal in score and length, the one
// walked first stays in the plan.
struct Direction {
    std::int32_t dx, dy;
    float cost;
};
constexpr Direction kDirections[] = {{-1, -1, 1.5f}, {0, -1, 1.0f}, {1, -1, 1.5f}, {1, 0, 1.0f},
                                     {1, 1, 1.5f},   {0, 1, 1.0f},  {-1, 1, 1.5f}, {-1, 0, 1.0f}};

constexpr std::int32_t kNoScore = INT32_MIN;
constexpr std::int32_t kFreezeEffect = 2;
constexpr std::int32_t kSleepEffect = 6;

// Writes the whole footprint into the battle's own grid. The grid view reads occupants live, so
// aim listing and hit scoring see the change at once.
void writeBlock(PlanState& state, std::int32_t x, std::int32_t y, std::uint16_t value) {
    battle::state::fillGridCells(state.battle->grid, x, y, state.footprint, value);
}


std::int32_t answerScore(const ScriptValue& value) { return saturateScore(core::answerAsInt(value)); }

// A tile value that cannot be made is passed to the trait method as nil, and the scoring goes on.
ScriptValue tileOrNil(PlanState& state, std::int32_t x, std::int32_t y, bool& made) {
    auto value = tileValue(*state.world, x, y);
    made = value.ok();
    return made ? *value : ScriptValue::nil();
}

float angleOf(ScriptObject& fighter) {
    const script::runtime::VarSlot* slot = script::runtime::angleSlot(fighter);
    return slot != nullptr ? script::runtime::valueAsFloat(slot->value) : 0.0f;
}

// The bounds check also turns the free-tile mark, or an index past the list, into no fighter.
const FighterSlot* slotAt(const PlanState& state, std::uint16_t index) {
    return index < state.battle->fighters.size() ? &state.battle->fighters[index] : nullptr;
}

// Neutral fighters count as allies whichever side is planning, so hitting them draws the ally
// penalty where a rule applies one.
bool isAlly(const PlanState& state, const FighterSlot& occupant) {
    return occupant.side == state.self.side || occupant.side == battle::state::kNeutralSide;
}

// An index without an entry gets default facts; the shared static makes it possible to return a
// reference.
const FighterInfo& infoOf(const PlanState& state, std::uint16_t index) {
    static const FighterInfo none;
    return index < state.info.size() ? state.info[index] : none;
}

// The worth of what stands on a hit tile, by the scoring's occupant rule.
std::int64_t occupantWorth(PlanState& state, std::uint16_t index, const WeaponEntry& weapon, std::int32_t pct) {
    const FighterSlot* occupant = slotAt(state, index);
    if (occupant == nullptr) return 0;
    const rules::AiProfileRow& values = state.profile->values;
    const std::int64_t damage = weapon.max_damage;
    // The percentage is multiplied in here and divided out at the end, which keeps precision. With
    // a bonus of 10, damage 30 and 80 percent, y is 3200, worth 32 once divided by 100.
    const std::int64_t y = mulScore(std::int64_t(values.damageBonus.value) + damage, pct);
    const bool ally = isAlly(state, *occupant);
    const bool forced = state.has_forced && state.forced == index;
    const FighterInfo& info = infoOf(state, index);
    const auto noLock = [&]() -> std::int64_t {
        if (ally) return -(mulScore(y, values.allyPenalty.value) / 100);
        if (info.monitor) return mulScore(y, values.monitor.value) / 100;
        return y / 100;
    };
    switch (state.profile->scoring.occupant) {
        case ScoringOccupant::generic: {
            // The forced target is settled before the ally test, so a forced ally earns the lock
            // value and no penalty.
            if (forced) return mulScore(y, values.lock.value) / 100;
            if (ally) return -(mulScore(y, values.allyPenalty.value) / 100);
            const std::int64_t m = info.monitor ? values.monitor.value : 1;
            // Fighters that are neither allies nor heroes stop here: learned resistances, effects
            // and the kill bonus below apply to heroes.
            if (occupant->side != battle::state::kHeroSide) return mulScore(y, m) / 100;
            if (weapon.has_resistance) {
                const std::uint16_t* learned =
                    battle::immunity::protectionEntry(*state.world->protection, info.identity);
                // One bit per resistance: a hero already known to resist this weapon is worth
                // nothing.
                if (learned != nullptr && ((*learned >> weapon.resistance) & 1u) != 0) return 0;
            }
            // The factors multiply. A freeze or sleep effect gives 3 and damage that covers the
            // remaining hp doubles it, so the 32 above becomes 64 for a kill, 96 for the effect
            // and 192 for both.
            std::int64_t k = info.has_effect && (info.effect == kFreezeEffect || info.effect == kSleepEffect) ? 3 : 1;
            if (damage >= info.hp) k *= 2;
            return mulScore(mulScore(y, m), k) / 100;
        }
        case ScoringOccupant::a:
            if (forced) return mulScore(y, values.lock.value) / 100;
            return noLock();
        case ScoringOccupant::no_lock: return noLock();
        case ScoringOccupant::avenge: {
            const bool avenged = state.self.lastAttacker.flags[0] != 0 && state.self.lastAttacker.slot == index;
            return avenged ? mulScore(pct, damage) : 0;
        }
        case ScoringOccupant::sleep_hunter:
            if (occupant->side != battle::state::kHeroSide) return 0;
            // A secondary weapon scores 100 on a sleeping hero and 0 on a waking one; other
            // weapons score 1 on a waking hero and 0 on a sleeper, so sleepers are left to the
            // secondary weapon.
            if (weapon.secondary) return occupant->sleepTurns > 0 ? 100 : 0;
            return occupant->sleepTurns <= 0 ? 1 : 0;
        // One bystander outweighs several heroes: an aim that hits three heroes and one other
        // fighter totals -70.
        case ScoringOccupant::heroes_only: return occupant->side == battle::state::kHeroSide ? 10 : -100;
        case ScoringOccupant::foes: return ally ? 0 : mulScore(pct, damage) / 100;
        case ScoringOccupant::none: return 0;
    }
    return 0;
}

// The squared distance from the tile to the nearest hero on the field; 100
// when that is 0 or there is none.
std::int64_t nearestHeroSquare(const PlanState& state, std::int32_t x, std::int32_t y) {
    // -1 stands for no hero seen yet, as a real square is never negative. Squares order distances
    // as the roots would: a hero 3 across and 4 down gives 25.
    std::int64_t best = -1;
    for (const FighterSlot& slot : state.battle->fighters) {
        if (slot.side != battle::state::kHeroSide || slot.gone) continue;
        const std::int64_t dx = std::int64_t(slot.tileX) - x, dy = std::int64_t(slot.tileY) - y;
        const std::int64_t s = dx * dx + dy * dy;
        if (best < 0 || s < best) best = s;
    }
    return best <= 0 ? 100 : best;
}

// One aim's total P before the attack weight.
std::int64_t aimTotal(PlanState& state, const WeaponEntry& weapon, std::int32_t hx, std::int32_t hy,
                      const battle::state::AimTile& aim, std::int64_t start) {
    std::int64_t total = start;
    // The variant indexes the pattern's zones, so one above 3 must leave before the lookup and
    // keeps just the starting score.
    if (aim.variant > 3) return total;
    const auto hits = weapon.pattern->zones[aim.variant];
    if (hits.count == 0) return total;
    // The hit tiles are settled before a trait method runs. Tiles outside the grid or blocked are
    // dropped first, so they take no room in the array.
    std::int32_t tiles[kHitTileRoom][2];
    std::size_t count = 0;
    for (const rules::PatternOffset& offset : hits) {
        if (count == kHitTileRoom) break;
        const std::int64_t tx = std::int64_t(aim.x) + offset.dx, ty = std::int64_t(aim.y) + offset.dy;
        if (!state.grid.open(tx, ty)) continue;
        tiles[count][0] = static_cast<std::int32_t>(tx);
        tiles[count][1] = static_cast<std::int32_t>(ty);
        ++count;
    }
    const std::int64_t pct = aim.percent;
    const std::int64_t d = mulScore(pct, weapon.max_damage);
    ScriptObject& fighter = *state.self.object;
    static script::runtime::TraitHookCache scoreTile;
    for (std::size_t i = 0; i < count; ++i) {
        const std::int32_t tx = tiles[i][0], ty = tiles[i][1];
        const std::uint16_t held = state.grid.occupant(tx, ty);
        const FighterSlot* occupant = held != kFreeTile ? slotAt(state, held) : nullptr;
        // With this trait the built-in rules below are skipped for the tile altogether. A call
        // that fails or gives no answer adds nothing; there is no fallback to those rules.
        if (state.has_score_tile) {
            bool madeTile = false, madeHere = false, madeAim = false;
            ScriptValue args[] = {tileOrNil(state, tx, ty, madeTile),
                                  occupant != nullptr && occupant->object != nullptr
                                      ? script::runtime::referenceTo(*occupant->object)
                                      : ScriptValue::nil(),
                                  script::runtime::referenceTo(*weapon.weapon),
                                  tileOrNil(state, hx, hy, madeHere),
                                  tileOrNil(state, aim.x, aim.y, madeAim),
                                  ScriptValue::ofInt(weapon.max_damage),
                                  ScriptValue::ofInt(static_cast<std::int32_t>(pct))};
            ScriptObject* hosts[] = {&fighter};
            auto answer = script::runtime::callTraitMethod(*state.world->runtime, hosts, 1,
                                                           script::runtime::hookMethod(scoreTile, "Enemy.ScoreTile"), args, 7);
            if (answer && answer->answered) {
                const std::int32_t v = answerScore(answer->value);
                // On an occupied tile the tile's answer becomes the input of the target trait,
                // whose result is then added in its place.
                if (occupant != nullptr && state.has_score_target)
                    total += scoreTargetChain(state, held, *weapon.weapon, v);
                else
                    total += v;
            }
            continue;
        }
        // Here a fighter on the tile is a cost: damage 30 at 80 percent takes off 240. An empty
        // tile is worth more the farther it lies from the striker on a second turn, otherwise the
        // nearer it lies to a hero: damage 5 at 100 percent, 4 tiles from the nearest hero, gives
        // 200 - 16 * 500 / 100 = 120.
        if (state.profile->scoring.tile == rules::ScoringTile::whole) {
            if (occupant != nullptr) {
                total += -(mulScore(mulScore(weapon.max_damage, 10), pct) / 100);
            } else if (state.self.secondTurn) {
                const std::int64_t dx = std::int64_t(tx) - hx, dy = std::int64_t(ty) - hy;
                total += mulScore(dx * dx + dy * dy, d) / 100;
            } else {
                total += 200 - mulScore(nearestHeroSquare(state, tx, ty), d) / 100;
            }
            continue;
        }
        if (occupant == nullptr || occupant->object == nullptr) continue;
        if (state.self.side == battle::state::kHeroSide && callCanBeStruck(*state.world, *occupant->object, hx, hy)) continue;
        std::int64_t worth = occupantWorth(state, held, weapon, static_cast<std::int32_t>(pct));
        // The trait method takes and returns a 32-bit int, so the worth is clamped before the
        // call.
        if (state.has_score_target) worth = scoreTargetChain(state, held, *weapon.weapon, saturateScore(worth));
        total += worth;
    }
    return total;
}

// The best strike from the tile, by weapon order then aim order.
StrikeOption bestStrike(PlanState& state, std::int32_t x, std::int32_t y) {
    // The starting score lies below whatever saturateScore can return, so the first aim that
    // passes the filters is taken even when its score is very negative. Later ones must be
    // strictly better, which leaves ties to the earlier weapon and aim.
    StrikeOption best;
    best.score = kNoScore;
    ScriptObject& fighter = *state.self.object;
    const bool wakeful = state.profile->scoring.wakeful;
    static script::runtime::TraitHookCache canAim;
    for (std::size_t w = 0; w < state.weapon_count; ++w) {
        const WeaponEntry& weapon = state.weapons[w];
        if (weapon.pattern == nullptr) continue;
        const std::size_t count = listAimTiles(state.grid, *weapon.pattern, x, y, state.mover, true, false,
                                               state.aims.data(), state.aims.size());
        for (std::size_t a = 0; a < count; ++a) {
            const battle::state::AimTile aim = state.aims[a];
            const std::int64_t dx = std::int64_t(aim.x) - x, dy = std::int64_t(aim.y) - y;
            // Range counts the longer axis, so an aim 3 across and 2 up is 3 away. A range below 1
            // sets no limit.
            if (weapon.range >= 1 && std::max(std::llabs(dx), std::llabs(dy)) > weapon.range) continue;
            // A wakeful fighter that may not strike still considers aims within 45 degrees of its
            // facing. The sine and cosine wrap the difference: facing 3.0 with an aim at -3.0
            // gives -6.0, which wraps to about 0.28 and passes.
            if (wakeful && !state.may_strike) {
                const double turn = std::atan2(double(dy), double(dx)) - double(angleOf(fighter));
                if (std::fabs(std::atan2(std::sin(turn), std::cos(turn))) > 0.7853982) continue;
            }
            if (weapon.can_aim) {
                ++state.can_aim_calls;
                auto tile = tileValue(*state.world, aim.x, aim.y);
                if (tile) {
                    ScriptObject* hosts[] = {weapon.weapon};
                    ScriptValue args[] = {script::runtime::referenceTo(fighter), *tile};
                    auto answer = script::runtime::callTraitMethod(*state.world->runtime, hosts, 1,
                                                                   script::runtime::hookMethod(canAim, "Weapon.CanAim"), args, 2);
                    // An answered false is what rejects the aim; a failed or unanswered call, or a
                    // tile that could not be made, lets it stand.
                    if (answer && answer->answered && !script::truthOfValue(answer->value)) continue;
                }
            }
            // A wakeful fighter that cannot move starts from the squared distance, so farther aims
            // gain: 3 across and 4 down starts at 25.
            const std::int64_t start = wakeful && !state.can_move ? dx * dx + dy * dy : 0;
            const std::int32_t q = saturateScore(mulScore(aimTotal(state, weapon, x, y, aim, start), state.attack_weight));
            if (q > best.score) {
                best.weapon = weapon.weapon;
                best.score = q;
                best.aim_x = aim.x;
                best.aim_y = aim.y;
                best.hit = aim.variant;
                best.pct = aim.percent;
            }
        }
    }
    // Set even when no aim passed, so a tile without a strike is cached as such and not searched
    // again.
    best.computed = true;
    return best;
}

// The cache index stands for one target: opponents count from 0, while decoys and the guard post
// have ranges of their own. A negative result means out of reach, and each caller puts its own
// number in its place.
double distance(PlanState& state, std::size_t cache, std::int32_t tx, std::int32_t ty, std::int32_t x, std::int32_t y) {
    return pathDistance(state.grid, state.footprint, state.queue, state.done, state.cache(cache), tx, ty, x, y);
}

// The least path distance to an opponent: 100 for one out of reach, 10000 with none.
double nearestOpponent(PlanState& state, std::int32_t x, std::int32_t y) {
    double best = 10000.0;
    for (std::size_t i = 0; i < state.opponent_count; ++i) {
        const double d = distance(state, i, state.opponent_x[i], state.opponent_y[i], x, y);
        const double counted = d < 0 ? 100.0 : d;
        if (counted < best) best = counted;
    }
    return best;
}

// Skips a state an earlier one at its tile dominates; records it otherwise.
bool dominated(PlanState& state, std::size_t tile, std::uint32_t depth, float budget, const StrikeOption& option) {
    // Without marks nothing is pruned and each path is walked in full.
    if (state.marks.empty()) return false;
    SearchMark* marks = state.marks.data() + tile * kSearchMarksPerTile;
    std::uint8_t& count = state.mark_counts[tile];
    const bool armed = option.weapon != nullptr;
    for (std::uint8_t i = 0; i < count; ++i) {
        const SearchMark& m = marks[i];
        // An earlier state wins if it came at least as early, with at least as much budget and at
        // least as good a strike: depth 2, budget 3, score 40 rules out depth 3, budget 2.5, score
        // 40. Armed states compare just with armed ones, because tiles are scored differently once
        // a strike is held.
        if (m.depth <= depth && m.budget >= budget && m.armed == armed && m.score >= option.score) return true;
    }
    // Drops marks the new state beats, closing the gaps in place, to make room for it.
    std::uint8_t kept = 0;
    for (std::uint8_t i = 0; i < count; ++i) {
        const SearchMark& m = marks[i];
        const bool beaten = depth <= m.depth && budget >= m.budget && armed == m.armed && option.score >= m.score;
        if (!beaten) marks[kept++] = m;
    }
    count = kept;
    // With the marks full the state goes unrecorded but is still searched, which costs repeated
    // work and not the result. The depth is stored in 8 bits and must stay below 256.
    if (count < kSearchMarksPerTile)
        marks[count++] = {budget, option.score, static_cast<std::uint8_t>(depth), armed};
    return false;
}

}  // namespace

// The lower bound is -2147483647, one above INT32_MIN, so a scored value still beats the mark for
// no strike and the empty plan's score.
std::int32_t saturateScore(std::int64_t value) {
    if (value > INT32_MAX) return INT32_MAX;
    if (value < -INT32_MAX) return -INT32_MAX;
    return static_cast<std::int32_t>(value);
}

// On overflow the result keeps its sign at half the 64-bit range, which leaves room to add another
// such value without wrapping. A zero factor cannot overflow, so comparing the signs is enough.
std::int64_t mulScore(std::int64_t a, std::int64_t b) {
    std::int64_t product = 0;
    if (!__builtin_mul_overflow(a, b, &product)) return product;
    return (a < 0) != (b < 0) ? INT64_MIN / 2 : INT64_MAX / 2;
}

// The answer replaces the score and is not added to it: 40 in and 60 answered gives 60. With no
// target object, a failed call or no answer, the score comes back as it was.
std::int32_t scoreTargetChain(PlanState& state, std::uint16_t occupant, ScriptObject& weapon, std::int32_t score) {
    ++state.score_target_calls;
    const FighterSlot* slot = slotAt(state, occupant);
    static script::runtime::TraitHookCache scoreTarget;
    const script::TraitMethod& method = script::runtime::hookMethod(scoreTarget, "Enemy.ScoreTarget");
    if (slot == nullptr || slot->object == nullptr) return score;
    ScriptObject* hosts[] = {state.self.object};
    ScriptValue args[] = {script::runtime::referenceTo(*slot->object), script::runtime::referenceTo(weapon),
                          ScriptValue::ofInt(score)};
    auto answer = script::runtime::callTraitMethod(*state.world->runtime, hosts, 1, method, args, 3);
    if (!answer || !answer->answered) return score;
    return answerScore(answer->value);
}

// The option is updated in place, and the caller hands it on to the deeper steps. The path up to
// this depth must already be filled in, since a better plan copies it.
void scoreTileOptions(PlanState& state, std::uint32_t depth, std::int32_t x, std::int32_t y, StrikeOption& option) {
    ++state.tile_scorings;
    const std::size_t here = state.grid.at(x, y);
    const PlanProfile& profile = *state.profile;
    if (state.may_strike || profile.scoring.wakeful) {
        StrikeOption& cell = state.options[here];
        if (!cell.computed) cell = bestStrike(state, x, y);
        // Strictly better, so of equal strikes the path keeps the earliest. The strike step can
        // therefore lie before the path's end: the fighter strikes and walks on.
        if (cell.weapon != nullptr && cell.score > option.score) {
            option = cell;
            option.strike_step = depth;
        }
    }
    // The tile's own adjustments go into a separate total, so they do not follow the option to
    // later tiles.
    std::int64_t h = option.score;
    if (profile.values.threat.value) h -= mulScore(state.threat[here], state.threat_weight);
    if (state.has_near) {
        // This cache is read directly and has to be filled beforehand. Up to 3 tiles costs
        // nothing, and an unreachable tile is not charged; a distance of 4.5 is cut to 4 and
        // charged in full.
        const float d = state.cache(kNearCache)[here];
        if (std::isfinite(d) && d > 3.0f) h -= mulScore(static_cast<std::int64_t>(d), state.guard_weight);
    }
    if (state.decoy_count != 0) {
        double least = 10000.0;
        for (std::size_t i = 0; i < state.decoy_count; ++i) {
            const double d = distance(state, kDecoyCache + i, state.decoy_x[i], state.decoy_y[i], x, y);
            // A decoy out of reach counts as 10000 away, so a reachable one nearer than that sets
            // the pull.
            const double counted = d < 0 ? 10000.0 : d;
            if (counted < least) least = counted;
        }
        h -= mulScore(static_cast<std::int64_t>(least), mulScore(state.opponent_weight, profile.values.decoyPull.value));
    }
    // Without a strike the distance still to go is a cost, which draws the fighter towards its
    // post or the nearest opponent: 5.5 away at weight 10 loses 50.
    if (option.weapon == nullptr) {
        if (state.mode == AiMode::guard && state.has_guard) {
            const double d = distance(state, kGuardCache, state.guard_x, state.guard_y, x, y);
            h -= mulScore(state.guard_weight, d >= 0 ? static_cast<std::int64_t>(d) : 100);
        } else {
            h -= mulScore(state.opponent_weight, static_cast<std::int64_t>(nearestOpponent(state, x, y)));
        }
    } else if (state.self.side == battle::state::kEnemySide && profile.values.stepAway.value) {
        // Once it holds a strike, such a fighter gains from distance, so it tends to back off
        // after striking.
        h += mulScore(state.opponent_weight, static_cast<std::int64_t>(nearestOpponent(state, x, y)));
    }
    const std::int32_t score = saturateScore(h);
    battle::state::AiPlan& plan = state.plan;
    // A tie goes to the shorter path. Depth counts from 0 at the start tile, so a tile at depth 2
    // makes a path of 3 entries.
    if (score > plan.score || (score == plan.score && depth + 1 < plan.path_length)) {
        plan.score = score;
        plan.path_length = depth + 1;
        for (std::uint32_t i = 0; i <= depth; ++i) plan.path[i] = state.path[i];
        plan.weapon = option.weapon;
        plan.aim = {option.aim_x, option.aim_y, option.hit, option.pct};
        plan.has_strike = option.weapon != nullptr;
        plan.strike_step = option.weapon != nullptr ? option.strike_step : 0;
        plan.foe_distance = 0.0;
    }
}

// The option is taken by value, so a strike found on one branch does not leak into its siblings.
void searchMoves(PlanState& state, std::uint32_t depth, std::int32_t x, std::int32_t y, float budget,
                 StrikeOption option) {
    // A budget of exactly 0 still scores the tile; the steps from it then fall below 0 and return
    // here.
    if (budget < 0.0f || depth >= kPlanPathRoom) return;
    if (!state.grid.inside(x, y)) return;
    // Has to come before the path and the grid are written, and compares the option as it arrived,
    // before this tile's own strike.
    if (dominated(state, state.grid.at(x, y), depth, budget, option)) return;
    state.path[depth] = {x, y};
    // The fighter must stand here while the tile is scored and be gone before the next step, or
    // its old block would read as occupied. The start block is cleared in the same way, and the
    // search does not put the fighter back.
    writeBlock(state, x, y, state.mover);
    scoreTileOptions(state, depth, x, y, option);
    writeBlock(state, x, y, kFreeTile);
    if (!state.can_move) return;
    for (const Direction& step : kDirections) {
        const std::int32_t nx = x + step.dx, ny = y + step.dy;
        // A footprint of 0 skips the fit test, and the grid check at the top of the call then
        // stops steps that leave the grid.
        if (state.footprint > 0 && !state.grid.blockFits(nx, ny, state.footprint, state.mover)) continue;
        searchMoves(state, depth + 1, nx, ny, budget - step.cost, option);
    }
}

}  // namespace halvren::combat::ai
