/*
 * Answers the questions around a strike: what an owner holds, which attack row fits a fighter and
 * its weapon, whether the fighter refuses to be struck, and how its counterattack variables stand.
 * The weapon scan walks the runtime's objects until its list is full. Row matching ranks both
 * halves of a row with partRank and weighs the fighter's half more. Hook and variable lookups keep
 * function-local static caches, and the value readers build on the slot finders.
 */
#include "combat/strike_lookups.h"

#include "base/text.h"
#include "battle/rules/attack_zone.h"
#include "combat/tile_value.h"
#include "rules/rules.h"
#include "script/value.h"
#include "world/state/name_alias.h"
#include "world/state/world.h"

namespace halvren::combat {

namespace {

using script::runtime::ScriptObject;
using script::runtime::VarSlot;

constexpr std::int32_t kGenericBattleClass = 100;

std::string_view textOf(const VarSlot* slot) {
    return slot != nullptr && slot->value.kind == script::ValueKind::string ? slot->value.payload.s : std::string_view{};
}

// 3 by object name, 2 by class name or alias, 1 by the classic id of a
// nameless part, 0 for a nameless part without an id when any counts; -1 no match.
int partRank(const rules::NameOrId& part, const script::runtime::ObjectIdentity& who, bool anyCounts) {
    // A part with a name is decided by that name alone: when it fits neither the object nor its
    // class, the id is not tried.
    if (!part.name.empty()) {
        if (text::equalsNoCase(part.name, who.name)) return 3;
        if (!who.className.empty() && world::state::sameNameOrAlias(part.name, who.className)) return 2;
        return -1;
    }
    if (part.id == static_cast<std::int32_t>(who.classicId)) return 1;
    if (anyCounts && part.id == 0) return 0;
    return -1;
}

}  // namespace

HeldWeapons weaponsOfOwner(script::runtime::ScriptRuntime& runtime, std::string_view owner) {
    HeldWeapons found;
    for (const auto& held : runtime.objects) {
        ScriptObject& object = *held;
        const world::state::WorldObject* record = object.engine;
        if (record == nullptr || record->kind != world::state::ObjectKind::weapon || record->disabled) continue;
        if (battle::immunity::attackZoneValue(object) == nullptr) continue;
        if (!text::equalsNoCase(textOf(script::runtime::ownerSlot(object)), owner)) continue;
        found.items[found.count++] = &object;
        // Tested right after the count grows, so the next store can never index past the array.
        if (found.count == kHeldWeaponRoom) break;
    }
    return found;
}

const rules::MonsterAttackRow* findBestMatchingRow(const script::runtime::ObjectIdentity& fighter,
                                                   const script::runtime::ObjectIdentity& weapon) {
    const rules::MonsterAttackRow* best = nullptr;
    int bestScore = -1;
    for (const rules::MonsterAttackRow& row : rules::activeRules().view<rules::MonsterAttackRow>()) {
        // The fighter's half must really match, while the weapon's half may be left open and then
        // ranks 0.
        const int f = partRank(row.fighter, fighter, false);
        if (f < 1) continue;
        const int w = partRank(row.weapon, weapon, true);
        if (w < 0) continue;
        // The weapon rank is at most 3, so a better fighter rank always wins: object name with any
        // weapon gives 3 * 4 + 0 = 12, class name with the exact weapon name 2 * 4 + 3 = 11.
        const int score = f * 4 + w;
        // Equal totals mean equal ranks in both halves, so the second test lets a later any-weapon
        // row replace an earlier any-weapon row.
        if (score > bestScore || (score == bestScore && w == 0)) {
            best = &row;
            bestScore = score;
        }
    }
    return best;
}

const rules::MonsterAttackRow* findMonsterAttackRow(script::runtime::ScriptRuntime& runtime, ScriptObject& fighter,
                                                    ScriptObject& weapon) {
    if (!rules::projectMode()) return nullptr;
    static script::runtime::VarNameCache battleClass;
    const VarSlot* slot = script::runtime::cachedObjectVariable(fighter, battleClass, "battle_class");
    // A fighter with no battle_class variable passes this test and goes on to the row search.
    if (slot != nullptr && script::valueAsInt(slot->value) == kGenericBattleClass) return nullptr;
    return findBestMatchingRow(script::runtime::objectIdentity(runtime, fighter),
                               script::runtime::objectIdentity(runtime, weapon));
}

// The answer is turned round against the name: true means the fighter refuses the strike.
bool callCanBeStruck(world::state::World& world, ScriptObject& fighter, std::int32_t fromX, std::int32_t fromY) {
    static script::runtime::TraitHookCache bit, method;
    const std::uint32_t b = script::runtime::hookBit(bit, "CanBeStruck");
    // The set is an array of 64-bit words, so bit 70 is bit 6 of word 1. Testing it first spares
    // fighters without the handler the tile value and the script call.
    if (((fighter.methodSet[b / 64] >> (b % 64)) & 1u) == 0) return false;
    const script::TraitMethod& found = script::runtime::hookMethod(method, "Fighter.CanBeStruck");
    auto tile = tileValue(world, fromX, fromY);
    if (!tile) return false;
    ScriptObject* hosts[] = {&fighter};
    script::ScriptValue args[] = {*tile};
    auto answer = script::runtime::callTraitMethod(*world.runtime, hosts, 1, found, args, 1);
    if (!answer || !answer->answered) return false;
    return !script::truthOfValue(answer->value);
}

VarSlot* counterAttackSlot(ScriptObject& object) {
    // This cache is used with one variable name only; attackLockedSlot keeps its own for the other
    // name.
    static script::runtime::VarNameCache cache;
    return script::runtime::cachedObjectVariable(object, cache, "counter_attack");
}

VarSlot* attackLockedSlot(ScriptObject& object) {
    static script::runtime::VarNameCache cache;
    return script::runtime::cachedObjectVariable(object, cache, "attack_locked");
}

float counterAttackValue(ScriptObject& object) {
    const VarSlot* slot = counterAttackSlot(object);
    return slot != nullptr ? script::runtime::valueAsFloat(slot->value) : 0.0f;
}

std::int64_t attackLockedValue(ScriptObject& object) {
    const VarSlot* slot = attackLockedSlot(object);
    return slot != nullptr ? script::valueAsInt(slot->value) : 0;
}

}  // namespace halvren::combat
