/*
 * Turns the words of four console commands into strikes, healing and shot visuals.
 * runStrikeCommand picks a handler, which reads its words in order, resolves them to script
 * objects and writes one line about the outcome. The attack and medicine handlers go through
 * moveAndAttack and moveAndUseMedicine, which check slots and tiles first, then move the fighter,
 * select it in the player's phase and hand over to the battle code. The hitfx and launch handlers
 * need only a combat grid and a shooter. A refusal becomes a line of text, while an error travels
 * back through Status or Result.
 */
#include "console/commands/battle_strikes.h"

#include <array>
#include <cstdlib>
#include <optional>

#include "battle/attack/attack_start.h"
#include "battle/attack/shot_effects.h"
#include "battle/controls/battle_medicine.h"
#include "battle/controls/tile_placement.h"
#include "battle/rules/attack_zone.h"
#include "battle/rules/weapon_class.h"
#include "combat/ai/aim_tiles.h"
#include "console/commands/battle_commands.h"
#include "console/commands/battle_messages.h"
#include "rules/rows/pattern_row.h"
#include "rules/rows/weapon_rows.h"
#include "script/runtime/runtime.h"
#include "world/interact/click_support.h"
#include "world/interact/hud_items.h"
#include "world/interact/item_actions.h"
#include "world/interact/object_vars.h"
#include "world/tick/actor_anim.h"
#include "world/tick/weapon_effects.h"

namespace halvren::console {

namespace {

using battle::state::AimTile;
using battle::state::BattlePhase;
using battle::state::BattleState;
using battle::state::FighterSlot;
using script::runtime::ScriptObject;
using world::state::World;

// Tiles searched to each side of the target: a target at (10, 10) gives x and y from 6 to 14, so
// 81 candidate squares.
constexpr std::int32_t kStandReach = 4;
// Capacity of the aim list moveAndAttack keeps on the stack; it is passed to listAimTiles as the
// limit for one standing tile.
constexpr std::size_t kAimRoom = 256;
// Most open tiles of a pattern that aimReaches looks at. Blocked and outside tiles do not use up
// this room.
constexpr std::size_t kHitRoom = 128;


// Distance where a diagonal step costs the same as a straight one: (2, 3) to (5, 4) is 3. The
// 64-bit parameters keep the difference of two 32-bit tile coordinates from overflowing.
std::int64_t chebyshev(std::int64_t ax, std::int64_t ay, std::int64_t bx, std::int64_t by) {
    return std::max(std::llabs(ax - bx), std::llabs(ay - by));
}

// The grid test has to come first, so that tileBlocked is asked only about tiles inside the grid.
bool openTile(const BattleState& battle, std::int64_t x, std::int64_t y) {
    return battle::tileInGrid(battle.grid, x, y) && !battle::tileBlocked(battle.grid, x, y);
}

// Whether a strike at the aim tile reaches the target's slot.
bool aimReaches(const BattleState& battle, const rules::PatternRow& zone, bool spread, const AimTile& aim, std::uint16_t target) {
    // Without spread the pattern plays no part: only the occupant of the aim tile itself counts.
    if (!spread) return battle::tileInGrid(battle.grid, aim.x, aim.y) && battle::state::occupantAt(battle.grid, aim.x, aim.y) == target;
    // The variant indexes the zone's patterns below, so values past 3 are turned away before the
    // lookup.
    if (aim.variant > 3) return false;
    std::size_t kept = 0;
    for (const rules::PatternOffset& offset : zone.zones[aim.variant]) {
        // Counts open tiles, not offsets. A target standing on the 129th open tile of a pattern is
        // therefore not reached.
        if (kept == kHitRoom) break;
        const std::int64_t x = std::int64_t{aim.x} + offset.dx, y = std::int64_t{aim.y} + offset.dy;
        // A blocked or outside tile is skipped without ending the search, so the pattern can
        // continue behind it.
        if (!openTile(battle, x, y)) continue;
        ++kept;
        if (battle::state::occupantAt(battle.grid, x, y) == target) return true;
    }
    return false;
}

// Picks the enemy slot with the smallest chebyshev distance to the hero, passing over fighters
// that are gone. The strict comparison lets the lower slot index win a tie; with no enemy left the
// answer is empty.
std::optional<std::uint16_t> nearestEnemy(const BattleState& battle, const FighterSlot& hero) {
    std::optional<std::uint16_t> best;
    std::int64_t bestDistance = 0;
    for (std::size_t i = 0; i < battle.fighters.size(); ++i) {
        const FighterSlot& slot = battle.fighters[i];
        if (slot.side != battle::state::kEnemySide || slot.gone) continue;
        const std::int64_t d = chebyshev(slot.tileX, slot.tileY, hero.tileX, hero.tileY);
        if (!best || d < bestDistance) {
            best = static_cast<std::uint16_t>(i);
            bestDistance = d;
        }
    }
    return best;
}

// Half a tile is added on both axes, so tile (3, 5) is looked up at (3.5, 5.5). Empty when
// tilePoint has no answer; callers then start no effect.
std::optional<world::state::EffectVec3> tileCentre(const World& world, std::int32_t x, std::int32_t y) {
    const auto at = battle::tilePoint(world, static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
    if (!at) return std::nullopt;
    return world::state::EffectVec3{at->x, at->y, at->z};
}

// The request of a shot by id: no rows, the id as every kind.
battle::ShotEffectPlan planById(ScriptObject& shooter, std::int32_t weapon) {
    battle::ShotEffectPlan plan;
    plan.flash = plan.launch = plan.hit = weapon;
    plan.strike = script::runtime::classicIdValue(shooter);
    return plan;
}

// Words come as hero, weapon, target, `here`. The last is recognised only in fourth place, so a
// target must be named before it. A weapon word that names no existing object is taken as a class
// file, and a new item is made for the hero.
Status attack(World& world, ConsoleArgs& args, std::string& out) {
    BattleState* battle = runningBattle(world);
    if (battle == nullptr) return writeLine(out, "no battle");
    ScriptObject* hero = actorNamed(world, nextWord(args));
    const std::string_view weaponWord = nextWord(args);
    if (hero == nullptr || weaponWord.empty()) return writeUsageLine(out, battleSyntax(ConsoleCommand::attack));
    ScriptObject* weapon = script::runtime::objectByName(*world.runtime, weaponWord);
    if (weapon == nullptr) {
        std::string classFile(weaponWord);
        // Completes the class file name only when needed: `knife` becomes `knife.s`, while
        // `knife.s` stays as it is.
        if (!(classFile.size() >= 2 && classFile.ends_with(".s"))) HV_TRY(writeParts(classFile, ".s"));
        HV_TRY_ASSIGN(weapon, makeDebugItem(world, classFile, hero->name, 0, false));
        if (weapon == nullptr) return writeCannotCreateLine(out, classFile);
    }
    ScriptObject* target = nullptr;
    if (const std::string_view targetWord = nextWord(args); !targetWord.empty()) {
        target = actorNamed(world, targetWord);
        // A target that was named but not found ends the command. Falling through with null would
        // make moveAndAttack pick the nearest enemy instead.
        if (target == nullptr) return writeNoTargetLine(out, targetWord);
    }
    const bool here = nextWord(args) == "here";
    // The made weapon's scripts may have changed the battle.
    battle = runningBattle(world);
    if (battle == nullptr) return writeCannotAttackLine(out);
    HV_TRY_ASSIGN(const bool started, moveAndAttack(*battle, world, *hero, *weapon, target, here));
    if (!started) return writeCannotAttackLine(out);
    return writeAttacksWithLine(out, hero->name, weapon->name);
}

// In a battle the item goes through moveAndUseMedicine and the line also shows the target's
// states; outside one it goes straight to useItemOnFighter and the line shows only the change in
// hp.
Status medicine(World& world, BattleClickState& clicks, ConsoleArgs& args, std::string& out) {
    ScriptObject* item = script::runtime::objectByName(*world.runtime, nextWord(args));
    ScriptObject* target = actorNamed(world, nextWord(args));
    if (item == nullptr || target == nullptr) return writeUsageLine(out, battleSyntax(ConsoleCommand::medicine));
    ScriptObject* user = world::selectedActor(world);
    if (user == nullptr) return writeNoSelectedHeroLine(out);
    // Read before the item is used, because both output lines show hp before and after.
    const std::int32_t before = world::hpValue(*target);
    if (BattleState* battle = runningBattle(world)) {
        HV_TRY_ASSIGN(const bool used, moveAndUseMedicine(*battle, world, *user, *item, *target));
        if (!used) return writeCannotUseLine(out, battle->action.kind, battle->phase);
        MedicineLine line{item->name, target->name, before, world::hpValue(*target)};
        // The slot is looked up after the use, so the line shows the states as the medicine left
        // them. Without a slot they stay at the zeros of MedicineLine.
        if (const auto slot = slotOf(*battle, target)) {
            const FighterSlot& s = battle->fighters[*slot];
            line.rage = s.rageTurns;
            line.sleep = s.sleepTurns;
            line.gas = s.gasTurns;
            line.acted = s.done;
        }
        return writeMedicineLine(out, line);
    }
    HV_TRY_ASSIGN(const world::ItemUseOutcome outcome, world::useItemOnFighter(world, user, *target, *item));
    // The held item is let go only when the use reports done; after other outcomes it stays in
    // hand.
    if (outcome == world::ItemUseOutcome::done) clicks.heldItem = nullptr;
    return writeHpChangeLine(out, item->name, target->name, before, world::hpValue(*target));
}

struct ShotArgs {
    std::int32_t weapon = 0, x = 0, y = 0;
};
// Each word is read in its own statement because the order matters and function arguments have no
// fixed evaluation order. All three are consumed before the check, so one bad number fails the
// whole set.
std::optional<ShotArgs> shotArgs(ConsoleArgs& args) {
    const std::optional<std::int32_t> weapon = parseConsoleInt(nextWord(args));
    const std::optional<std::int32_t> x = parseConsoleInt(nextWord(args));
    const std::optional<std::int32_t> y = parseConsoleInt(nextWord(args));
    if (!weapon || !x || !y) return std::nullopt;
    return ShotArgs{*weapon, *x, *y};
}

// A fourth word names the shooter; without it the selected hero shoots. Both ways begin with
// spawnWeaponEffect, then a named shooter goes through spawnShotEffectsById and the selected hero
// through fireWeaponEffect. A tile without a point starts no effect but still gets its output
// line.
Status hitFx(World& world, ConsoleArgs& args, std::string& out) {
    if (!world.geometry.grid.present) return writeLine(out, "no battle");
    const std::optional<ShotArgs> shot = shotArgs(args);
    if (!shot) return writeUsageLine(out, battleSyntax(ConsoleCommand::hitfx));
    const auto point = tileCentre(world, shot->x, shot->y);
    if (const std::string_view attacker = nextWord(args); !attacker.empty()) {
        ScriptObject* shooter = script::runtime::objectByName(*world.runtime, attacker);
        if (shooter == nullptr) return writeNoObjectLine(out);
        if (point) {
            battle::spawnWeaponEffect(world, *shooter, planById(*shooter, shot->weapon), *point);
            spawnShotEffectsById(world, *shooter, shot->weapon, *point);
        }
    } else {
        ScriptObject* shooter = world::selectedActor(world);
        if (shooter == nullptr) return writeNoHeroLine(out);
        if (point) {
            battle::spawnWeaponEffect(world, *shooter, planById(*shooter, shot->weapon), *point);
            world::fireWeaponEffect(world, *shooter, shot->weapon, *point);
        }
    }
    return writeHitFxLine(out, shot->weapon);
}

Status launch(World& world, ConsoleArgs& args, std::string& out) {
    if (!world.geometry.grid.present) return writeLine(out, "no battle");
    const std::optional<ShotArgs> shot = shotArgs(args);
    if (!shot) return writeUsageLine(out, battleSyntax(ConsoleCommand::launch));
    ScriptObject* shooter = world::selectedActor(world);
    if (shooter == nullptr) return writeNoHeroLine(out);
    // Stays 0, and is written as 0, when the tile has no point and nothing is launched.
    std::int32_t key = 0;
    if (const auto point = tileCentre(world, shot->x, shot->y))
        key = battle::launchProjectile(world, *shooter, shot->weapon, *point, false, nullptr);
    return writeProjectileLine(out, static_cast<std::uint32_t>(key));
}

}  // namespace

Status runStrikeCommand(ConsoleCommand command, World& world, BattleClickState& clicks, ConsoleArgs& args, std::string& out) {
    switch (command) {
    case ConsoleCommand::attack: return attack(world, args, out);
    case ConsoleCommand::medicine: return medicine(world, clicks, args, out);
    case ConsoleCommand::hitfx: return hitFx(world, args, out);
    case ConsoleCommand::launch: return launch(world, args, out);
    // Commands outside this group succeed without writing anything.
    default: return {};
    }
}

// Searches for a standing tile first and changes the battle only once one is found. The later
// steps depend on each other: grid, position, weapon, phase and selection must be in place before
// startAttack runs.
Result<bool> moveAndAttack(BattleState& battle, World& world, ScriptObject& hero, ScriptObject& weapon, ScriptObject* target,
                           bool here) {
    if (battle.busy()) return false;
    const std::optional<std::uint16_t> self = slotOf(battle, &hero);
    if (!self || !world.geometry.grid.present) return false;
    const std::uint16_t i = *self;
    // A given target without a slot leaves this empty and the call answers false; it does not fall
    // back to the nearest enemy.
    std::optional<std::uint16_t> struck = target != nullptr ? slotOf(battle, target) : nearestEnemy(battle, battle.fighters[i]);
    if (!struck) return false;
    const std::uint16_t t = *struck;
    const rules::PatternRow* zone = battle::immunity::attackZoneValue(weapon);
    if (zone == nullptr) return false;
    // Decides how aimReaches tests a hit: over the whole pattern for wide zones and time bombs,
    // otherwise on the aim tile alone.
    const bool spread = zone->wide || battle::immunity::lookupWeaponClass(zone->classicId).kind == rules::WeaponClassKind::time_bomb;

    const FighterSlot& slot = battle.fighters[i];
    const std::int32_t tx = battle.fighters[t].tileX, ty = battle.fighters[t].tileY;
    const std::uint32_t n = slot.footprint;
    // Starts below zero so that a standing tile at distance 0 can still win, and so that a
    // negative value afterwards means no tile was found.
    std::int64_t best = -1;
    std::int32_t bestX = 0, bestY = 0;
    AimTile bestAim;
    std::array<AimTile, kAimRoom> aims;
    const auto tryTile = [&](std::int32_t sx, std::int32_t sy) {
        if (!squareFree(battle, sx, sy, n, i)) return;
        const std::int64_t d = chebyshev(sx, sy, tx, ty);
        // Tested before the aim list is built, which spares that work for tiles that cannot win.
        // Equal distances lose, so the first tile in scan order is kept: once one at distance 4
        // fits, no later tile replaces it.
        if (d <= best) return;
        const std::size_t count = combat::ai::listAimTiles(battle.grid, *zone, sx, sy, i, true, false, aims.data(), aims.size());
        for (std::size_t k = 0; k < count; ++k)
            if (aimReaches(battle, *zone, spread, aims[k], t)) {
                best = d;
                bestX = sx;
                bestY = sy;
                // Kept together with the tile, since this aim is only known to reach the target
                // from there.
                bestAim = aims[k];
                return;
            }
    };
    if (here) {
        tryTile(slot.tileX, slot.tileY);
    } else {
        for (std::int32_t sy = ty - kStandReach; sy <= ty + kStandReach; ++sy)
            for (std::int32_t sx = tx - kStandReach; sx <= tx + kStandReach; ++sx) tryTile(sx, sy);
    }
    // The last refusal. Up to here nothing has been written to the battle; from here on it has.
    if (best < 0) return false;

    FighterSlot& mover = battle.fighters[i];
    // The old square is cleared while the slot still holds its position, and before the new one is
    // filled. With overlapping squares the reverse order would wipe cells just taken.
    battle::state::clearGridSquare(battle.grid, mover.tileX, mover.tileY, n);
    mover.tileX = bestX;
    mover.tileY = bestY;
    battle::state::fillGridCells(battle.grid, bestX, bestY, n, i);
    world::resetActorRoute(world, hero);
    battle::moveToTileCentre(world, mover);

    world::equipInHand(world, hero, weapon);
    if (weapon.engine != nullptr) weapon.engine->recharge_counter = 0;
    FighterSlot& armed = battle.fighters[i];
    armed.weapon = &weapon;
    armed.done = false;
    // Nothing walked yet: the whole walk range is left.
    armed.walked = 0.0f;

    settleAppearingFighters(battle, world);
    battle.phase = BattlePhase::player;
    battle::state::selectFighter(battle.selection, i);
    world.selected_hero = std::string(hero.name);
    // An error from here is passed on with the move, the weapon and the selection already in
    // place.
    HV_TRY(battle::startAttack(battle, world, i, &weapon, bestAim));
    return true;
}

Result<bool> moveAndUseMedicine(BattleState& battle, World& world, ScriptObject& user, ScriptObject& item, ScriptObject& target) {
    if (battle.busy()) return false;
    const std::optional<std::uint16_t> i = slotOf(battle, &user), j = slotOf(battle, &target);
    if (!i || !j) return false;
    const std::int32_t tx = battle.fighters[*j].tileX, ty = battle.fighters[*j].tileY;
    const FighterSlot& from = battle.fighters[*i];
    // Counts steps along the axes, so a diagonal neighbour is too far: (4, 4) to (5, 5) is 2 and
    // moves the user, (4, 5) to (5, 5) is 1 and does not. A user treating itself stays put.
    if (*i != *j && std::llabs(std::int64_t{from.tileX} - tx) + std::llabs(std::int64_t{from.tileY} - ty) >= 2) {
        static constexpr std::array<std::array<std::int32_t, 2>, 4> kSides = {{{1, 0}, {-1, 0}, {0, 1}, {0, -1}}};
        bool placed = false;
        // Sides are tried in the order +x, -x, +y, -y, and the first one placeFighterAt accepts is
        // taken.
        for (const auto& side : kSides)
            if (placeFighterAt(battle, world, user, tx + side[0], ty + side[1])) {
                placed = true;
                break;
            }
        if (!placed) return false;
    }
    battle.fighters[*i].done = false;
    settleAppearingFighters(battle, world);
    battle.phase = BattlePhase::player;
    battle::state::selectFighter(battle.selection, *i);
    world.selected_hero = std::string(user.name);
    // Aimed at the tile read before the user moved. An answer other than used gives false, even
    // though the user may have been moved and selected by then.
    HV_TRY_ASSIGN(const battle::MedicineAnswer answer, battle::useMedicine(battle, world, item, tx, ty));
    return answer == battle::MedicineAnswer::used;
}

void spawnShotEffectsById(World& world, ScriptObject& shooter, std::int32_t weapon, world::state::EffectVec3 point) {
    battle::spawnShotEffects(world, shooter, planById(shooter, weapon), point, false);
}

}  // namespace halvren::console
