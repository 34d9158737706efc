/*
 * Brings world actors into the battle as fighter slots. enlistFighters scans the runtime's
 * objects, filters them through isNewFighter, works out footprint, side and tile, and pushes a
 * slot; later passes over the added slots give rule weapons, choose the weapon in use, mark the
 * grid and move the actor. Side roles are refreshed after that and before the spawn hook, so a
 * spawn handler meets a finished fighter. Rule weapons, profile components and the spawn hook
 * belong to project mode.
 */
#include "world/objects/enlistment.h"

#include <cmath>
#include <cstdint>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/text.h"
#include "battle/turns/battle_services.h"
#include "battle/attack/weapon_choice.h"
#include "combat/strike_lookups.h"
#include "battle/controls/tile_placement.h"
#include "classic/class_loading.h"
#include "classic/object_row_cache.h"
#include "core/abilities/ability_components.h"
#include "core/abilities/fighter_setup.h"
#include "rules/rows/attack_rows.h"
#include "rules/rows/pattern_row.h"
#include "rules/rules.h"
#include "script/runtime/runtime.h"
#include "script/runtime/trait_calls.h"
#include "script/symbols.h"
#include "world/objects/object_startup.h"
#include "world/objects/rule_components.h"
#include "world/state/name_alias.h"

namespace halvren::world {

namespace {

using battle::state::BattleState;
using battle::state::FighterSlot;
using script::ScriptValue;
using script::runtime::ScriptObject;
using script::runtime::VarSlot;

// Bounds the names ruleWeapons collects for one fighter; a weapon named by two rows takes two of
// the places.
constexpr std::size_t kRuleWeaponsRoom = 8;

VarSlot* variable(ScriptObject& object, std::string_view lowered) {
    const auto id = script::lookupSymbol(lowered);
    return id ? script::runtime::findObjectVariable(object, *id) : nullptr;
}

// A missing variable reads as 0, so callers cannot tell it from one that holds 0.
std::int32_t intOf(ScriptObject& object, std::string_view lowered) {
    const VarSlot* slot = variable(object, lowered);
    return slot != nullptr ? script::valueAsInt(slot->value) : 0;
}

std::string_view classNameOf(script::runtime::ScriptRuntime& runtime, ScriptObject& object) {
    return object.cls != nullptr ? script::runtime::objectClassName(runtime, object.cls) : std::string_view();
}

// Asked twice for each candidate, before and after its ability components are attached. It is the
// presence of walk_range that counts, not its value, and an actor that is not placed passes if it
// is due to appear later.
bool isNewFighter(const BattleState& battle, ScriptObject& object) {
    const state::WorldObject* record = object.engine;
    if (record == nullptr || object.host != nullptr) return false;
    if (record->kind != state::ObjectKind::actor || object.active != 1 || record->disabled) return false;
    if (variable(object, "walk_range") == nullptr || record->battle_gone != 0) return false;
    if (record->placed == 0 && record->appear_later.flag == 0) return false;
    // Keeps a repeated enlistment from giving the same object a second slot.
    for (const FighterSlot& slot : battle.fighters)
        if (slot.object == &object) return false;
    return true;
}

// Turns a count of tiles into the side of a square: 3 tiles give 1, 4 to 8 give 2, 9 or more give
// 3. Zero and negative counts also give 1.
std::uint8_t footprintOf(ScriptObject& object) {
    const std::int32_t tiles = script::runtime::footprintTilesValue(object);
    return tiles < 4 ? 1 : tiles < 9 ? 2 : 3;
}

// The first test that holds decides, so a party member that is also an obstacle fights for the
// heroes, and an obstacle with battle_side 2 is neutral. The object must have an engine record,
// which isNewFighter has checked.
std::uint8_t sideOf(ScriptObject& object) {
    const state::WorldObject& r = *object.engine;
    if (r.in_party == 1 || r.battle_side == 1 || (r.hero != 0 && script::runtime::outsidePartyValue(object) != 0))
        return battle::state::kHeroSide;
    if (r.obstacle != 0) return battle::state::kNeutralSide;
    if (r.battle_side == 2) return battle::state::kCivilianSide;
    return battle::state::kEnemySide;
}

// Finds the footprint's lowest column and row from the object's position, which is taken as the
// centre. With size 2 and u = 5.0, tileIndexOf gets 5.0 - 1.0 + 0.5 = 4.5. Just this corner is
// checked against the grid; a footprint reaching over the far edge is clipped in occupy.
std::optional<std::pair<std::int32_t, std::int32_t>> gridTile(const state::World& world, const BattleState& battle,
                                                             ScriptObject& object, std::uint8_t size) {
    const script::runtime::Point3 at = script::runtime::positionOf(object);
    const auto units = battle::tileUnitsOf(world.geometry.grid, at.x, at.y);
    if (!units) return std::nullopt;
    const float half = static_cast<float>(size) / 2.0f;
    const auto column = battle::tileIndexOf(units->u - half + 0.5f), row = battle::tileIndexOf(units->v - half + 0.5f);
    if (!column || !row || *column < 0 || *row < 0 || *column >= std::int64_t(battle.grid.width) ||
        *row >= std::int64_t(battle.grid.height))
        return std::nullopt;
    return std::pair{static_cast<std::int32_t>(*column), static_cast<std::int32_t>(*row)};
}

// Registers the resistances of the fighter's class, from the rule rows in project mode and from
// the object's own variables otherwise. Without a resist row, battle_class has to be 100 for
// anything to be registered.
void registerLook(state::World& world, ScriptObject& fighter) {
    const std::int32_t battleClass = intOf(fighter, "battle_class");
    const std::uint32_t classicId = static_cast<std::uint32_t>(script::runtime::classicIdValue(fighter));
    if (rules::projectMode()) {
        const classic::FighterRowSet rows = classic::pickResistRows({classNameOf(*world.runtime, fighter), fighter.name, classicId});
        if (rows.resist == nullptr && battleClass != 100) return;
        core::registerClassResist(world.classResists, {classNameOf(*world.runtime, fighter), classicId}, rows.resist, std::nullopt, 0, false,
                                  false);
        return;
    }
    if (battleClass != 100) return;
    std::optional<std::string_view> words;
    // A resist variable of another kind than string is passed on as absent.
    if (const VarSlot* resist = variable(fighter, "resist"); resist != nullptr && resist->value.kind == script::ValueKind::string)
        words = resist->value.payload.s;
    // The value goes along with a flag for its presence, so an armor_class of 0 stays distinct
    // from none.
    const VarSlot* armor = variable(fighter, "armor_class");
    core::registerClassResist(world.classResists, {classNameOf(*world.runtime, fighter), classicId}, nullptr, words,
                              armor != nullptr ? script::valueAsInt(armor->value) : 0, armor != nullptr, false);
}

// Whether the row names the fighter: 3 by its name, 2 by its class or an
// alias, 1 by classic id for a row without a name, 0 not at all.
int fighterMatch(script::runtime::ScriptRuntime& runtime, const rules::MonsterAttackRow& row, ScriptObject& fighter) {
    // A nameless row with id 0 matches a fighter whose classic id is 0; in weaponMatch the same
    // row form means that no weapon is named.
    if (row.fighter.name.empty()) return row.fighter.id == script::runtime::classicIdValue(fighter) ? 1 : 0;
    if (text::equalsNoCase(row.fighter.name, fighter.name)) return 3;
    return state::sameNameOrAlias(row.fighter.name, classNameOf(runtime, fighter)) ? 2 : 0;
}

// As fighterMatch for the weapon; 0 for a row naming no weapon, -1 not at all.
int weaponMatch(script::runtime::ScriptRuntime& runtime, const rules::MonsterAttackRow& row, ScriptObject& weapon) {
    if (row.weapon.name.empty()) {
        if (row.weapon.id == 0) return 0;
        return row.weapon.id == script::runtime::classicIdValue(weapon) ? 1 : -1;
    }
    if (text::equalsNoCase(row.weapon.name, weapon.name)) return 3;
    return state::sameNameOrAlias(row.weapon.name, classNameOf(runtime, weapon)) ? 2 : -1;
}

// The returned views borrow the text of the active rule rows and are valid no longer than it.
// Duplicates are kept, since giveRuleWeapons checks what the fighter owns before each weapon.
std::vector<std::string_view> ruleWeapons(script::runtime::ScriptRuntime& runtime, ScriptObject& fighter) {
    std::vector<std::string_view> names;
    for (const rules::MonsterAttackRow& row : rules::activeRules().view<rules::MonsterAttackRow>()) {
        // A row that gives a weapon by classic id alone is passed over, as there is no name to
        // build a class from.
        if (!row.give || row.weapon.name.empty() || fighterMatch(runtime, row, fighter) == 0) continue;
        names.push_back(row.weapon.name);
        if (names.size() == kRuleWeaponsRoom) break;
    }
    return names;
}

// Keeps the kind a variable already has: 5 is stored as 5.0 in a float variable and as an integer
// in others. A missing variable is created as an integer.
Status setIntByKind(ScriptObject& object, std::string_view lowered, std::int32_t value) {
    if (VarSlot* slot = variable(object, lowered)) {
        slot->value = slot->kind == script::VarKind::float_ ? ScriptValue::ofFloat(static_cast<float>(value)) : ScriptValue::ofInt(value);
        return {};
    }
    return script::runtime::setObjectVar(object, lowered, {ScriptValue::ofInt(value), script::VarKind::int_});
}

// Applies the single best matching row to the weapon; values are not merged from several rows, and
// without a match the weapon stays as it is.
Status setAttackValues(script::runtime::ScriptRuntime& runtime, ScriptObject& fighter, ScriptObject& weapon) {
    const rules::MonsterAttackRow* best = nullptr;
    int bestRank = -1;
    for (const rules::MonsterAttackRow& row : rules::activeRules().view<rules::MonsterAttackRow>()) {
        const int f = fighterMatch(runtime, row, fighter);
        const int w = weaponMatch(runtime, row, weapon);
        if (f == 0 || w < 0) continue;
        // The weapon part is at most 3, so a better fighter match outweighs any weapon match:
        // fighter by name with no weapon named gives 4 * 3 + 0 = 12, fighter by class with weapon
        // by name gives 4 * 2 + 3 = 11.
        const int rank = 4 * f + w;
        // Equal ranks mean equal fighter and weapon matches. Among rows that name no weapon the
        // last one wins, among the others the first.
        if (rank > bestRank || (rank == bestRank && w == 0)) {
            best = &row;
            bestRank = rank;
        }
    }
    if (best == nullptr) return {};
    // The row holds the zone's name while the weapon variable takes its classic id. A name no
    // pattern has leaves the weapon's zone alone.
    if (!best->attackZone.empty())
        for (const rules::PatternRow& pattern : rules::activeRules().view<rules::PatternRow>())
            if (pattern.name == best->attackZone) {
                HV_TRY(setIntByKind(weapon, "attack_zone", pattern.classicId));
                break;
            }
    // Zero in the row means no override, so a row cannot set either value to 0.
    if (best->maxDamage != 0) HV_TRY(setIntByKind(weapon, "max_damage", best->maxDamage));
    if (best->damageKind != 0) HV_TRY(setIntByKind(weapon, "damage_kind", best->damageKind));
    return {};
}

// Makes the rule weapons the fighter lacks, then applies the attack rows to all weapons it owns,
// including those it had before.
Status giveRuleWeapons(BattleState& battle, state::World& world, std::uint16_t index) {
    script::runtime::ScriptRuntime& runtime = *world.runtime;
    ScriptObject* fighter = battle.fighters[index].object;
    // Names are copied: the weapon calls below run scripts that may rename nothing, but may make objects.
    const std::string fighterName(fighter->name);
    for (std::string_view weapon : ruleWeapons(runtime, *fighter)) {
        bool owned = false;
        // Read again for each name, because the previous round may have added a weapon.
        for (ScriptObject* held : combat::weaponsOfOwner(runtime, fighterName))
            owned = owned || text::equalsNoCase(classNameOf(runtime, *held), weapon);
        if (owned) continue;
        // For fighter Guard and weapon cw_axe the object is Guard_cw_axe. If an object has that
        // name already, initItemClass returns null and nothing is made.
        const std::string objectName = text::cat(fighterName, "_", weapon);
        std::string classPath;
        std::string owner;
        // A cw_ weapon has a class script of its own and gets its owner through initItemClass. For
        // other names a class is generated that sets owner and place itself, so owner stays empty
        // here.
        if (weapon.size() >= 3 && text::equalsNoCase(weapon.substr(0, 3), "cw_")) {
            HV_TRY_ASSIGN(const std::string_view path, classic::classScriptName(runtime.arena, weapon));
            classPath = std::string(path);
            owner = fighterName;
        } else {
            classPath = text::cat("hv_", objectName, ".wpn");
            // The text has to be registered before initItemClass asks for the class under this
            // path.
            world.class_texts[classPath] = ruleWeaponClassText(weapon, fighterName);
        }
        HV_TRY_ASSIGN(ScriptObject * made, initItemClass(world, objectName, classPath, owner, 0, false, state::ObjectKind::weapon));
        if (made != nullptr && battle.log) battle.log->line("  ", fighterName, " gets ", made->name, " (rules)");
    }
    // The fighter is looked up anew by name after the weapon scripts have run; if it is gone,
    // there is nothing left to adjust.
    ScriptObject* again = script::runtime::objectByName(runtime, fighterName);
    if (again == nullptr) return {};
    for (ScriptObject* held : combat::weaponsOfOwner(runtime, fighterName)) HV_TRY(setAttackValues(runtime, *again, *held));
    return {};
}

// Writes the slot's index into each grid cell under its footprint, replacing what was there. On a
// grid 10 wide, a size 2 fighter at column 9 marks column 9 and skips 10.
void occupy(BattleState& battle, std::uint16_t index) {
    const FighterSlot& slot = battle.fighters[index];
    for (std::int32_t r = slot.tileY; r < slot.tileY + slot.footprint; ++r)
        for (std::int32_t c = slot.tileX; c < slot.tileX + slot.footprint; ++c) {
            // The sign tests come first, because a negative value would turn into a huge one in
            // the unsigned comparison.
            if (c < 0 || r < 0 || std::uint32_t(c) >= battle.grid.width || std::uint32_t(r) >= battle.grid.height) continue;
            battle.grid.cells[std::size_t(r) * battle.grid.width + std::size_t(c)] = index;
        }
}

Status callOnSpawn(state::World& world, ScriptObject& fighter) {
    static script::runtime::TraitHookCache onSpawn;
    ScriptObject* hosts[] = {&fighter};
    auto result = script::runtime::callTraitMethod(*world.runtime, hosts, 1, script::runtime::hookMethod(onSpawn, "Fighter.OnSpawn"),
                                                   nullptr, 0);
    if (!result) return result.error();
    return {};
}

}  // namespace

// The weapon's script is included inside init, and Owner and place are assigned after it, so they
// override what the included lines set.
std::string ruleWeaponClassText(std::string_view weapon, std::string_view fighter) {
    return text::cat("#include Weapon.s\n", "function init()\n", "{\n", "#include ", weapon, ".ss\n", "  Owner=\"", fighter,
                     "\";\n", "  place=10;\n", "};\n");
}

// An error returns at once and leaves the slots added so far in the battle. Each pass relies on
// the one before, so their order matters.
Result<bool> enlistFighters(BattleState& battle, state::World& world) {
    script::runtime::ScriptRuntime& runtime = *world.runtime;
    const bool project = rules::projectMode();
    // Slot indices, not pointers: the calls below may add slots and objects.
    std::vector<std::uint16_t> added;
    try {
        // The count is taken before any script runs; objects made during the scan wait for another
        // call.
        const std::size_t objectCount = runtime.objects.size();
        for (std::size_t i = 0; i < objectCount && battle.fighters.size() < battle::state::kFighterCap; ++i) {
            ScriptObject* object = runtime.objects[i].get();
            if (!isNewFighter(battle, *object)) continue;
            FighterSlot slot;
            slot.object = object;
            slot.footprint = footprintOf(*object);
            slot.side = sideOf(*object);
            const state::AppearLater& appear = object->engine->appear_later;
            // A fighter due later takes its stored tile without a grid check and does not mark the
            // grid below until it appears.
            if (appear.flag != 0) {
                slot.appearLater = 1;
                slot.tileX = appear.x;
                slot.tileY = appear.y;
                slot.appearFirst = appear.first;
                slot.appearSecond = appear.second;
            } else {
                const auto tile = gridTile(world, battle, *object, slot.footprint);
                if (!tile) continue;
                slot.tileX = tile->first;
                slot.tileY = tile->second;
            }
            if (slot.side == battle::state::kNeutralSide) {
                // A boolean explodable variable decides, even when false; otherwise a nonzero
                // explosive value does.
                const VarSlot* explodable = script::runtime::explodableSlot(*object);
                slot.explodable = explodable != nullptr && explodable->value.kind == script::ValueKind::bool_
                                      ? explodable->value.payload.b
                                      : script::runtime::explosiveValue(*object) != 0;
                slot.movable = intOf(*object, "movable") != 0;
            }
            slot.joined = 1;
            if (object->engine->fighter != 0) HV_TRY(core::attachAbilityComponents(runtime, *object));
            script::runtime::recomputeMethodSet(runtime, *object);
            // Attaching components can run scripts that change this object or enlist fighters
            // themselves, so the object is fetched again and both the filter and the cap are
            // tested a second time.
            object = runtime.objects[i].get();
            if (!isNewFighter(battle, *object) || battle.fighters.size() >= battle::state::kFighterCap) continue;
            static script::runtime::TraitHookCache startsUnseen;
            const std::uint32_t bit = script::runtime::hookBit(startsUnseen, "StartsUnseen");
            // The method set is a row of 64-bit words: bit 70 lies in word 1 at position 6. It has
            // to be recomputed after the attachment above for this test to see the new components.
            if (((object->methodSet[bit / 64] >> (bit % 64)) & 1u) != 0) {
                object->engine->starts_unseen = 1;
                object->engine->alpha = 0;
            }
            registerLook(world, *object);
            added.push_back(static_cast<std::uint16_t>(battle.fighters.size()));
            battle.fighters.push_back(slot);
        }
        // Comes before the weapon choice below, so that a weapon just given can be chosen.
        if (project)
            for (std::uint16_t index : added)
                if (battle.fighters[index].side != battle::state::kNeutralSide) HV_TRY(giveRuleWeapons(battle, world, index));
        for (std::uint16_t index : added) {
            FighterSlot& slot = battle.fighters[index];
            if (slot.side != battle::state::kNeutralSide) slot.weapon = battle::fighterWeapon(world, slot);
            if (slot.appearLater == 0) occupy(battle, index);
            // Moves the object to the centre of its footprint, undoing the shift made in gridTile:
            // tile 4 with size 2 gives 5.0.
            const float half = static_cast<float>(slot.footprint) / 2.0f;
            if (const auto at = battle::tilePoint(world, static_cast<float>(slot.tileX) + half, static_cast<float>(slot.tileY) + half))
                script::runtime::setPosition(*slot.object, {at->x, at->y, at->z});
        }
    } catch (const std::bad_alloc&) {
        return Error::OutOfMemory;
    }
    if (project)
        for (std::uint16_t index : added)
            HV_TRY(syncProfileComponents(&battle, world, *battle.fighters[index].object, false));
    // Roles are set before the spawn hook so its handlers see the fighter's side.
    HV_TRY(refreshSideRoles(world, &battle));
    if (project)
        for (std::uint16_t index : added) HV_TRY(callOnSpawn(world, *battle.fighters[index].object));
    return !added.empty();
}

}  // namespace halvren::world
