/*
 * Resolves one attack from the moment the weapon goes off. performAttack finds the tiles and
 * victims, then charges recharge and ammunition before any script hook for the shot, effect,
 * device or damage follows, so a shot that only places a bomb or hits nobody has already been paid
 * for. The steps share BattleState and depend on their order: fire and gas are written to their
 * grids before damage is dealt, and a handed roll is varied last. applyTileStates stands apart
 * from that path and turns the grid marks under a fighter into burn and gas states.
 */
#include "battle/attack/attack_sequence.h"

#include <array>
#include <climits>

#include "base/program_random.h"
#include "base/memory_boundary.h"
#include "base/text.h"
#include "battle/attack/attack_timing.h"
#include "battle/controls/battle_walk.h"
#include "battle/texts/combat_texts.h"
#include "battle/immunity/fighter_vars.h"
#include "battle/rules/attack_zone.h"
#include "battle/rules/weapon_class.h"
#include "battle/attack/shot_effects.h"
#include "battle/strike/state_effects.h"
#include "battle/strike/damage_chain.h"
#include "battle/strike/experience.h"
#include "battle/strike/hook_calls.h"
#include "battle/strike/strike_roll.h"
#include "battle/controls/tile_placement.h"
#include "battle/attack/weapon_choice.h"
#include "classic/classic_texts.h"
#include "combat/strike_lookups.h"
#include "combat/tile_value.h"
#include "core/hooks/engine_services.h"
#include "rules/rows/extra_store.h"
#include "rules/rows/scene_rows.h"
#include "script/runtime/item_places.h"
#include "script/runtime/runtime.h"
#include "script/runtime/trait_calls.h"
#include "core/item_queries.h"

namespace halvren::battle {

namespace {

using script::ScriptValue;
using script::runtime::ScriptObject;
using state::BattleState;
using world::state::World;

// Countdown given to a close-up camera when the weapon goes off.
constexpr std::int32_t kHoldSteps = 40;
// The countdown's resting value. armTransform starts a delay only from here, so a countdown
// already running is not set back.
constexpr std::int32_t kUnarmedTransform = -10;
constexpr std::int32_t kSkillText = 521;
using script::runtime::kHandPlace;
// Total points needed to leave each level, indexed by level: 2 at level 1, 4 at level 2, 28 at
// level 9. Entry 0 is not reached, because raiseSkill returns for levels below 1, and levels from
// 10 up share the last entry.
constexpr std::int32_t kSkillThresholds[] = {0, 2, 4, 6, 9, 12, 15, 19, 23, 28, 1000000};
// Percent changes for varyDamage. Its draw is taken modulo 4, so the modulus has to follow the
// length of this table.
constexpr std::int32_t kVariations[] = {10, -10, 17, -17};

// The kept zone tiles and the victims, on the stack: an attack allocates none.
struct Zone {
    ZoneTiles tiles;
    // As large as the tile array. A tile adds at most one victim, so findZone can append without a
    // bounds check of its own.
    std::array<std::uint16_t, 128> victims;
    std::size_t victimCount = 0;
};

// Victims are listed in the order the pattern's tiles reach them, so victims[0], which the log
// line and armTransform read, is the first fighter met along the offset list.
void findZone(const BattleState& battle, const rules::PatternRow& pattern, const state::AimTile& aim,
              std::uint16_t attacker, Zone& zone) {
    findZoneTiles(battle, pattern, aim, zone.tiles);
    for (std::size_t i = 0; i < zone.tiles.count; ++i) {
        const std::uint16_t who = state::occupantAt(battle.grid, zone.tiles.tiles[i].x, zone.tiles.tiles[i].y);
        // The attacker is not a victim of its own zone. Occupant numbers beyond the fighter list
        // are dropped here, which lets later steps index battle.fighters with a victim directly.
        if (who == state::kFreeTile || who == attacker || who >= battle.fighters.size()) continue;
        bool listed = false;
        // A fighter with a large footprint can fill several zone tiles; this search keeps it to
        // one entry and so to one dealDamage call per attack.
        for (std::size_t k = 0; k < zone.victimCount && !listed; ++k) listed = zone.victims[k] == who;
        if (!listed) zone.victims[zone.victimCount++] = who;
    }
}

std::int32_t slotInt(script::runtime::VarSlot* slot) { return strike::saturate32(immunity::slotAsInt(slot)); }

std::string_view ownerName(ScriptObject& object) {
    const script::runtime::VarSlot* slot = script::runtime::ownerSlot(object);
    // An object without an owner slot, or with an owner that is not a string, yields an empty name
    // instead of an error.
    if (slot == nullptr || slot->value.kind != script::ValueKind::string) return {};
    return slot->value.payload.s;
}

bool spent(const ScriptObject& object) { return object.active == 0 || world::state::objectGone(&object); }

// The object stays in the runtime's list. Clearing `active` is what makes spent() true, so the
// weapon and ammunition searches pass over it.
void useUp(ScriptObject& object) {
    if (object.engine != nullptr) object.engine->disabled = 1;
    object.active = 0;
}

// The weapon choice after a weapon was used up; it may still name the
// used-up weapon in hand, which is not handed back.
ScriptObject* nextWeapon(World& world, const state::FighterSlot& slot) {
    ScriptObject* next = fighterWeapon(world, slot);
    return next != nullptr && spent(*next) ? nullptr : next;
}

// 5. The recharge base, the Weapon.RechargeTurns chain, and the counter.
Status setRecharge(BattleState& battle, World& world, ScriptObject& attacker, ScriptObject& weapon,
                   const immunity::WeaponClass& weaponClass) {
    // Later sources override earlier ones: the class value, then a monster attack row with a
    // positive count, then the script chain, which starts from the figure found so far. With a
    // class value of 2 and a row value of 3, the chain starts at 3.
    std::int32_t turns = weaponClass.recharge;
    if (const rules::MonsterAttackRow* row = combat::findMonsterAttackRow(*world.runtime, attacker, weapon))
        if (row->rechargeTurns > 0) turns = row->rechargeTurns;
    static strike::Hook rechargeTurns{"Weapon.RechargeTurns", "RechargeTurns", {}, {}};
    if (strike::defines(weapon, rechargeTurns)) {
        ScriptObject* hosts[] = {&weapon};
        ScriptValue args[] = {strike::refOf(&attacker), ScriptValue::ofInt(0)};
        HV_TRY_ASSIGN(turns, strike::chainValue(battle, world, rechargeTurns, hosts, 1, args, 2, turns, &weapon));
    }
    // A result of zero or less leaves the present counter as it is; it does not clear it.
    if (turns > 0 && weapon.engine != nullptr) weapon.engine->recharge_counter = turns;
    return {};
}

// 6. A single-use weapon gives way to another of its id; else one round of
// the ammunition it names is spent.
void spendAmmunition(BattleState& battle, World& world, std::uint16_t attacker, ScriptObject& weapon) {
    state::FighterSlot& slot = battle.fighters[attacker];
    const std::int32_t ammo = core::ammoValue(weapon);
    // Zero means the weapon spends nothing, -1 means the weapon itself is the round, and another
    // value is the id of the object whose count is lowered.
    if (ammo == 0) return;
    const std::string_view owner = slot.object->name;
    if (ammo == -1) {
        // Marked as spent before a successor is sought, since nextWeapon relies on that mark to
        // refuse this same object.
        useUp(weapon);
        slot.weapon = nullptr;
        const std::int32_t id = script::runtime::classicIdValue(weapon);
        for (const auto& held : world.runtime->objects) {
            ScriptObject* other = &*held;
            // A replacement must be an unspent weapon with the same id and the same owner name,
            // compared without regard to case. The first match in list order wins.
            if (other == &weapon || other->engine == nullptr || other->engine->kind != world::state::ObjectKind::weapon ||
                spent(*other) || script::runtime::classicIdValue(*other) != id || !text::equalsNoCase(ownerName(*other), owner))
                continue;
            slot.weapon = other;
            // For the hero side the replacement also goes through equipItem; other sides only get
            // the new slot.weapon.
            if (slot.side == state::kHeroSide) equipItem(world, *slot.object, *other);
            return;
        }
        slot.weapon = nextWeapon(world, slot);
        return;
    }
    for (const auto& held : world.runtime->objects) {
        ScriptObject* item = &*held;
        if (item->engine == nullptr || spent(*item)) continue;
        const world::state::ObjectKind kind = item->engine->kind;
        if (kind != world::state::ObjectKind::item && kind != world::state::ObjectKind::weapon) continue;
        if (script::runtime::classicIdValue(*item) != ammo || !text::equalsNoCase(ownerName(*item), owner)) continue;
        // An empty stack is passed over so that a later one can pay: with counts of 0 and 5, the
        // second drops to 4. If no stack has a round, nothing is spent and the attack still goes
        // on.
        const std::int32_t count = slotInt(script::runtime::countSlot(*item));
        if (count <= 0) continue;
        script::runtime::setCountValue(*item, count - 1);
        return;
    }
}

// 10. A monster's gas lays a cloud on the free-of-gas tiles around the aim.
void layGas(BattleState& battle, const state::AimTile& aim) {
    // The sums are 64-bit so that an aim at the edge of the integer range cannot overflow before
    // tileInGrid rejects it.
    for (std::int64_t dy = -1; dy <= 1; ++dy)
        for (std::int64_t dx = -1; dx <= 1; ++dx) {
            const std::int64_t x = std::int64_t(aim.x) + dx, y = std::int64_t(aim.y) + dy;
            if (!tileInGrid(battle.grid, x, y)) continue;
            // Tiles are stored row by row: x 3, y 2 on a grid 10 wide is index 23. Only a zero is
            // overwritten, so gas already lying there keeps its value.
            const std::size_t at = std::size_t(y) * battle.grid.width + std::size_t(x);
            if (at < battle.gasTurns.size() && battle.gasTurns[at] == 0) battle.gasTurns[at] = 1;
        }
}

// The first row of the kind wins. Null means there is no such device, and the caller then places
// nothing.
const rules::DeviceRow* deviceRow(rules::DeviceKind kind) {
    for (const rules::DeviceRow& row : rules::extraRows<rules::DeviceRow>())
        if (row.kind == kind) return &row;
    return nullptr;
}

// The grid test stands first because the blocked and occupant lookups need a tile inside the grid.
bool freeTile(const BattleState& battle, std::int32_t x, std::int32_t y) {
    return tileInGrid(battle.grid, x, y) && !tileBlocked(battle.grid, x, y) && state::occupantAt(battle.grid, x, y) == state::kFreeTile;
}

// The device object made at the aim tile and joined to the battle as a
// neutral 1 x 1 fighter; none when nothing was made.
Result<bool> placeDevice(BattleState& battle, World& world, const state::AimTile& aim, const rules::DeviceRow& row,
                         bool bomb) {
    // Half a tile is added on both axes to reach the centre of the aim tile.
    const auto point = tilePoint(world, float(aim.x) + 0.5f, float(aim.y) + 0.5f);
    auto spawn = core::engineServices().battleSpawnHooks;
    if (!point || spawn == nullptr) return false;
    // A new actor's record; a class file's own kind still wins.
    world::state::WorldObject record = world::state::freshWorldObject();
    record.kind = world::state::ObjectKind::actor;
    if (bomb) {
        record.device_number = row.timer;
        record.device_shown = 1;
    }
    // Copies: the start calls run scripts, which outlive no row view.
    const std::string prefix(row.prefix), archetype(row.archetype);
    HV_TRY_ASSIGN(ScriptObject * device, spawn(world, prefix, archetype, record, {point->x, point->y, point->z}));
    if (device == nullptr) return false;
    // Written again after the spawn, so the object carries the row's timer whatever its creation
    // left in these fields.
    if (bomb && device->engine != nullptr) {
        device->engine->device_number = row.timer;
        device->engine->device_shown = 1;
    }
    // Taken before push_back, so it is the position the new slot will get. performAttack checks
    // kFighterCap before calling, which bounds this number.
    const auto index = static_cast<std::uint16_t>(battle.fighters.size());
    HV_TRY(withMemoryBoundary([&]() -> Status {
        state::FighterSlot slot;
        slot.object = device;
        slot.tileX = aim.x;
        slot.tileY = aim.y;
        slot.footprint = 1;
        slot.side = state::kNeutralSide;
        battle.fighters.push_back(slot);
        state::PlacedDevice placed{device, aim.x, aim.y, 0, index, true, false};
        if (bomb) {
            // The counter rises before it is read, so bombs get growing keys in the order they
            // were placed: a counter of 4 gives key 5.
            placed.order_key = static_cast<std::uint32_t>(++battle.device_counter);
            battle.placed_devices.push_back(placed);
        } else {
            battle.decoys.push_back(placed);
        }
        return {};
    }));
    // The grid stores the fighter's index, so the cell is filled only once the slot behind that
    // index exists.
    state::fillGridCells(battle.grid, aim.x, aim.y, 1, index);
    strike::logLine(battle, bomb ? "  bomb at " : "  decoy at ", aim.x, ",", aim.y);
    return true;
}

// 16.2: the decoy weapon is used up whatever became of the decoy.
void useUpDecoy(BattleState& battle, World& world, std::uint16_t attacker, ScriptObject& weapon) {
    useUp(weapon);
    state::FighterSlot& slot = battle.fighters[attacker];
    // The stance is reset only when the decoy is the item in hand; a weapon used from elsewhere
    // leaves it alone.
    if (core::findItemAt(world.runtime->objects, *slot.object, kHandPlace) == &weapon)
        setFighterStance(world, world.level_object, *slot.object, nullptr);
    slot.weapon = nextWeapon(world, slot);
}

// 12.2: a hero's strike at a non-hero arms the level's transform.
void armTransform(BattleState& battle, World& world, std::uint16_t attacker, const Zone& zone) {
    // Reads victims[0], so the zone must hold a victim; performAttack returns earlier for an empty
    // one. Only that first victim decides whether the strike counts as one against a non-hero.
    if (battle.fighters[attacker].side != state::kHeroSide || battle.fighters[zone.victims[0]].side == state::kHeroSide ||
        battle.transformCountdown != kUnarmedTransform || world.level_object == nullptr)
        return;
    const std::int32_t mode = modeValue(*world.level_object);
    for (const rules::TransformRow& row : rules::extraRows<rules::TransformRow>())
        if (row.mode == mode) {
            // The first row for the level's mode sets the delay. Without a matching row the
            // countdown stays unarmed.
            battle.transformCountdown = row.delay;
            return;
        }
}

Status callOnAttack(World& world, ScriptObject& attacker, ScriptObject& weapon, const BattleState& battle, const Zone& zone) {
    static strike::Hook onAttack{"Battle.OnAttack", "OnAttack", {}, {}};
    // Tested before the list is built, so levels without the hook cost no arena memory.
    if (world.level_object == nullptr || !strike::defines(*world.level_object, onAttack)) return {};
    // The arena hands out raw memory, so the values are constructed in place below, in victim
    // order.
    auto* items = static_cast<ScriptValue*>(
        world.runtime->arena.allocate(sizeof(ScriptValue) * zone.victimCount, alignof(ScriptValue)));
    if (items == nullptr) return Error::OutOfMemory;
    for (std::size_t i = 0; i < zone.victimCount; ++i)
        new (items + i) ScriptValue(strike::refOf(battle.fighters[zone.victims[i]].object));
    ScriptObject* hosts[] = {world.level_object};
    ScriptValue args[] = {strike::refOf(&attacker), strike::refOf(&weapon),
                          ScriptValue::ofList(items, static_cast<std::uint32_t>(zone.victimCount))};
    HV_TRY(script::runtime::callTraitMethod(*world.runtime, hosts, 1,
                                            script::runtime::hookMethod(onAttack.method, onAttack.full), args, 3));
    return {};
}

// 12.7: a use of the weapon toward the hero's next skill level.
Status raiseSkill(BattleState& battle, World& world, ScriptObject& hero, ScriptObject& weapon) {
    if (hero.engine == nullptr) return {};
    std::vector<world::state::WeaponSkill>& skills = hero.engine->weaponSkills;
    const std::int32_t id = script::runtime::classicIdValue(weapon);
    // The first entry for the weapon, the one the strike roll reads.
    world::state::WeaponSkill* entry = nullptr;
    for (world::state::WeaponSkill& skill : skills)
        if (static_cast<std::int32_t>(skill.weaponClass) == id) {
            entry = &skill;
            break;
        }
    if (entry == nullptr) {
        HV_TRY(withMemoryBoundary([&]() -> Status {
            // A weapon not used before starts at level 1 with no points. The present use is then
            // counted below, so the entry leaves this call with one point.
            skills.push_back({static_cast<std::uint32_t>(id), 1, 0});
            return {};
        }));
        // Fetched after push_back, because growth may move the vector's elements.
        entry = &skills.back();
    }
    if (entry->level <= 0) return {};
    entry->points = strike::saturate32(std::int64_t(entry->points) + 1);
    // Points are not reset on a level gain, so the thresholds are running totals, and the match is
    // exact. For a new entry the second use reaches 2 and gives level 2, and the fourth reaches 4
    // and gives level 3.
    const std::int32_t threshold = kSkillThresholds[entry->level >= 10 ? 10 : entry->level];
    if (entry->points != threshold) return {};
    entry->level = strike::saturate32(std::int64_t(entry->level) + 1);
    // Copied so that the hook gets the level reached here, without reading `entry` again after the
    // text call.
    const std::int32_t level = entry->level;
    HV_TRY(showCombatText(battle, hero, classic::textById(kSkillText, "Weapon skill increased"), CombatTextKind::skill_gain));
    if (definesOnSkillUp(hero)) HV_TRY(callSkillUp(world, hero, &weapon, level));
    return {};
}

// 13. One draw on every path; a handed roll's damage takes the variation.
void varyDamage(state::StrikeRoll* roll) {
    // Drawn before the null test, so the random sequence advances equally with and without a
    // handed roll.
    const std::int32_t v = kVariations[programRandomDraw() % 4];
    if (roll == nullptr) return;
    const std::int64_t d = roll->damage;
    // Integer division truncates toward zero: a damage of 50 becomes 58 with 17 and 42 with -17.
    // The product is 64-bit and the sum is saturated, so large damage does not wrap.
    roll->damage = strike::saturate32(d + d * v / 100);
}

}  // namespace

Status performAttack(BattleState& battle, World& world, std::uint16_t attacker, ScriptObject* weapon,
                     const state::AimTile& aim, state::StrikeRoll* roll, bool secondEffect) {
    // 1. Reset.
    battle.first_struck = {};
    // These cases end in success, not in an error. first_struck has been cleared by then, so it
    // never carries over from an earlier attack.
    if (weapon == nullptr || attacker >= battle.fighters.size() || battle.fighters[attacker].object == nullptr) return {};
    ScriptObject& striker = *battle.fighters[attacker].object;

    // 2. Zone and victims.
    const rules::PatternRow* pattern = immunity::attackZoneValue(*weapon);
    // A weapon without a zone stops here, before recharge or ammunition is touched.
    if (pattern == nullptr) return {};
    Zone zone;
    findZone(battle, *pattern, aim, attacker, zone);

    // 3. The class; 4. the camera hold.
    const immunity::WeaponClass weaponClass = immunity::lookupWeaponClass(immunity::classValue(*weapon));
    world::state::AttackCamera& camera = world.attack_camera;
    // startAttack leaves a close-up with hold 0. The first shot turns that into a timed hold, and
    // the test on `hold` keeps a further shot from starting the countdown again.
    if (camera.on != 0 && camera.hold == 0) {
        camera.hold = 1;
        camera.countdown = kHoldSteps;
    }

    // 5. Recharge; 6. ammunition; 7. Weapon.OnFired.
    HV_TRY(setRecharge(battle, world, striker, *weapon, weaponClass));
    // Comes before OnFired, so the script sees the ammunition already spent. slot.weapon may name
    // another weapon from here on, while `weapon` remains the one that was fired.
    spendAmmunition(battle, world, attacker, *weapon);
    static strike::Hook onFired{"Weapon.OnFired", "OnFired", {}, {}};
    if (strike::defines(*weapon, onFired)) {
        HV_TRY_ASSIGN(const ScriptValue tile, combat::tileValue(world, aim.x, aim.y));
        ScriptObject* hosts[] = {weapon};
        ScriptValue args[] = {strike::refOf(&striker), tile};
        HV_TRY(script::runtime::callTraitMethod(*world.runtime, hosts, 1,
                                                script::runtime::hookMethod(onFired.method, onFired.full), args, 2));
    }

    // 8. Shot effects at the tile point.
    if (world.geometry.grid.present)
        if (const auto point = tilePoint(world, float(aim.x) + 0.5f, float(aim.y) + 0.5f)) {
            const ShotEffectPlan plan = resolveShotEffects(world, striker, *weapon);
            spawnShotEffects(world, striker, plan, {point->x, point->y, point->z}, secondEffect);
        }

    // 9. Napalm.
    if (weaponClass.kind == rules::WeaponClassKind::napalm) {
        for (std::size_t i = 0; i < zone.tiles.count; ++i) {
            const ZoneTiles::Tile& tile = zone.tiles.tiles[i];
            const std::size_t at = std::size_t(tile.y) * battle.grid.width + std::size_t(tile.x);
            // Raises the fire to 3 but never lowers it: a tile at 1 goes to 3, and one at 5 stays
            // at 5. The zone's tiles are already known to lie inside the grid.
            if (at < battle.fireTurns.size() && battle.fireTurns[at] < 3) battle.fireTurns[at] = 3;
        }
        strike::logLine(battle, "  fire on ", static_cast<std::uint64_t>(zone.tiles.count), " tiles");
    }

    // 10. Timing and gas.
    const AttackTiming timing = planAttackTiming(world, striker, weapon);
    // Both flags are needed; gas timing outside the monster form lays no cloud.
    if (timing.monster_form && timing.gas) layGas(battle, aim);

    // 11. Devices.
    if (weaponClass.kind == rules::WeaponClassKind::time_bomb && !battle.exploding) {
        // Thrown, a time bomb only places its device, and an unsuitable tile or a full fighter
        // list ends the attack quietly. While `exploding` is set, the same weapon class skips this
        // branch and strikes its zone like any other.
        if (!world.geometry.grid.present || !freeTile(battle, aim.x, aim.y) || battle.fighters.size() >= state::kFighterCap)
            return {};
        const rules::DeviceRow* row = deviceRow(rules::DeviceKind::time_bomb);
        if (row == nullptr) return {};
        HV_TRY(placeDevice(battle, world, aim, *row, true));
        return {};
    }
    // Aimed at a tile that is not free, a decoy falls through to the ordinary strike. With a full
    // fighter list no decoy appears, yet the weapon is still used up.
    if (weaponClass.kind == rules::WeaponClassKind::decoy && freeTile(battle, aim.x, aim.y)) {
        if (battle.fighters.size() < state::kFighterCap)
            if (const rules::DeviceRow* row = deviceRow(rules::DeviceKind::decoy)) HV_TRY(placeDevice(battle, world, aim, *row, false));
        useUpDecoy(battle, world, attacker, *weapon);
        return {};
    }

    // Damage and experience go to the credited fighter if one is set, for example when the blow
    // belongs to somebody other than the slot that delivers it. The skill gain below stays with
    // the attacker.
    const std::uint16_t credited = battle.credited.set != 0 ? battle.credited.fighter : attacker;
    if (zone.victimCount == 0) {
        // 14. Strike without victims.
        HV_TRY(applyExperience(battle, world, credited, weapon, roll != nullptr && roll->missed));
        varyDamage(roll);
        return {};
    }

    // 12. Strike with victims.
    HV_TRY(callOnAttack(world, striker, *weapon, battle, zone));
    armTransform(battle, world, attacker, zone);
    state::StrikeRoll made;
    // Only an attack without a handed roll makes its own, so an attack begun by startAttack can
    // keep the result rolled there.
    if (roll == nullptr) {
        HV_TRY_ASSIGN(made, rollStrike(battle, world, attacker, *weapon, aim));
    }
    const state::StrikeRoll& used = roll != nullptr ? *roll : made;
    strike::logLine(battle, "turn ", battle.turn, ": ", striker.name, " hits ", battle.fighters[zone.victims[0]].object->name,
                    " with ", weapon->name, " (", static_cast<std::uint32_t>(aim.percent), "%, chance ", used.chance,
                    "%): ", used.missed ? "miss" : "hit");
    // Copied before the loop, so each victim is dealt the same figures even if the roll behind
    // `used` changes meanwhile.
    const std::int32_t damage = used.damage;
    const bool missed = used.missed;
    for (std::size_t i = 0; i < zone.victimCount; ++i)
        HV_TRY(dealDamage(battle, world, credited, *weapon, zone.victims[i], damage, missed));
    HV_TRY_ASSIGN(const bool gained, applyExperience(battle, world, credited, weapon, missed));
    // Looked up again after the damage, since `gone` must reflect what the strike did to the
    // attacker itself.
    const state::FighterSlot& slot = battle.fighters[attacker];
    if (slot.side == state::kHeroSide && !missed && gained && weaponClass.kind != rules::WeaponClassKind::barrel &&
        !slot.gone)
        HV_TRY(raiseSkill(battle, world, striker, *weapon));
    // Done after the damage, so this strike uses the roll as handed in and a later one with the
    // same roll gets the varied figure: 50 now, then perhaps 58.
    varyDamage(roll);
    return {};
}

void findZoneTiles(const BattleState& battle, const rules::PatternRow& pattern, const state::AimTile& aim, ZoneTiles& out) {
    out.count = 0;
    // The count is already zero here, so an unknown variant gives an empty zone and not the tiles
    // of a previous call.
    if (aim.variant >= rules::patternZoneCount) return;
    const auto offsets = pattern.zones[aim.variant];
    for (std::size_t i = 0; i < offsets.count && out.count < out.tiles.size(); ++i) {
        const std::int64_t x = std::int64_t(aim.x) + offsets[i].dx, y = std::int64_t(aim.y) + offsets[i].dy;
        // Dropped tiles take no room in the array, so the cap counts only tiles that are kept.
        if (!tileInGrid(battle.grid, x, y) || tileBlocked(battle.grid, x, y)) continue;
        out.tiles[out.count++] = {static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)};
    }
}

void applyTileStates(BattleState& battle, World& world, std::size_t fighter) {
    if (fighter >= battle.fighters.size()) return;
    const state::FighterSlot& slot = battle.fighters[fighter];
    // Fighters that are gone, still to appear or without a footprint stand on no tile and take no
    // state.
    if (slot.gone || slot.appearLater != 0 || slot.footprint == 0) return;
    bool burns = false, gas = false;
    for (std::int64_t dy = 0; dy < slot.footprint; ++dy)
        for (std::int64_t dx = 0; dx < slot.footprint; ++dx) {
            const std::int64_t x = std::int64_t(slot.tileX) + dx, y = std::int64_t(slot.tileY) + dy;
            if (!tileInGrid(battle.grid, x, y)) continue;
            const std::size_t at = std::size_t(y) * battle.grid.width + std::size_t(x);
            // The footprint is scanned from (tileX, tileY) toward higher coordinates. The flags
            // only collect, so a 2 x 2 fighter on three burning tiles gets one burn.
            burns = burns || (at < battle.fireTurns.size() && battle.fireTurns[at] != 0);
            gas = gas || (at < battle.gasTurns.size() && battle.gasTurns[at] != 0);
        }
    if (!burns && !gas) return;
    // Saved and put back, so the effects below run with the extension off and the caller's setting
    // survives. Any return added between here and the restore must put it back too.
    const bool extension = battle.state_extension;
    battle.state_extension = false;
    if (burns) applyStateEffect(battle, world, fighter, rules::Effect::burn);
    if (gas) applyStateEffect(battle, world, fighter, rules::Effect::gas);
    battle.state_extension = extension;
}

}  // namespace halvren::battle
