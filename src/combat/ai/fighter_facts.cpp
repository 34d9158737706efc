/*
 * Answers what a fighter can do this turn from its script variables, its trait marks and the
 * counters in its slot, and picks its usable weapons out of the runtime's objects. Variable
 * lookups go through one static name cache per variable, and the int readers turn a missing slot
 * into 0.
 */
#include "combat/ai/fighter_facts.h"

#include "base/text.h"
#include "battle/rules/attack_zone.h"
#include "core/item_queries.h"
#include "core/names/tuning_override.h"
#include "rules/rules.h"
#include "script/runtime/runtime.h"
#include "script/runtime/trait_calls.h"
#include "world/state/world.h"

namespace halvren::combat::ai {

namespace {

using script::runtime::ScriptObject;
using script::runtime::VarSlot;

std::int32_t intOf(const VarSlot* slot) { return slot != nullptr ? script::valueAsInt(slot->value) : 0; }

// The method set is kept in 64-bit words, so bit 70 is bit 6 of word 1. The bit has to lie within
// the set's words.
bool factsHasBit(const ScriptObject& object, std::uint32_t bit) { return ((object.methodSet[bit / 64] >> (bit % 64)) & 1u) != 0; }

constexpr std::int32_t kPartyPlace = 200;

}  // namespace

// A slot without an object cannot move, and that test has to come first because the variable and
// the trait mark are read from the object.
bool canMoveThisTurn(const battle::state::FighterSlot& slot) {
    if (slot.object == nullptr) return false;
    ScriptObject& fighter = *slot.object;
    if (core::variableAsInt(moveLockedSlot(fighter)) != 0) return false;
    static script::runtime::TraitHookCache immobile;
    if (factsHasBit(fighter, script::runtime::hookBit(immobile, "Immobile"))) return false;
    return slot.freezeTurns < 1 && slot.sleepTurns < 1 && !slot.cannot_walk;
}

// The list borrows its pointers from the runtime's objects, so it must not outlive them. Without
// an object or a runtime it comes back empty.
HeldWeapons listHeldWeapons(world::state::World& world, const battle::state::FighterSlot& slot) {
    HeldWeapons held;
    if (slot.object == nullptr || !world.runtime) return held;
    script::runtime::ScriptRuntime& runtime = *world.runtime;
    const std::string_view fighter = slot.object->name;
    for (const auto& object : runtime.objects) {
        // Tested before the write at the end of the loop, so the count cannot pass the array's
        // room.
        if (held.count == kHeldWeaponRoom) break;
        ScriptObject& weapon = *object;
        const world::state::WorldObject* r = weapon.engine;
        if (r == nullptr || r->kind != world::state::ObjectKind::weapon || r->disabled != 0) continue;
        if (battle::immunity::attackZoneValue(weapon) == nullptr) continue;
        const std::string_view owner = core::ownerText(weapon);
        const bool owned = core::sameOwner(owner, fighter) ||
                           (slot.side == battle::state::kHeroSide && owner.empty() && core::placeValue(weapon) == kPartyPlace);
        if (!owned || r->recharge_counter >= 1) continue;
        const std::int32_t ammo = core::ammoValue(weapon);
        // Ammunition 0 or -1 needs no stock; another value, say 12, drops the weapon unless the
        // fighter holds at least one matching item.
        if (ammo != 0 && ammo != -1 && core::countHeldItemsOf(runtime.objects, fighter, ammo) < 1) continue;
        held.items[held.count++] = &weapon;
    }
    return held;
}

// Returning the slot lets a caller tell a missing variable from one that holds 0.
VarSlot* aiModeSlot(ScriptObject& object) {
    static script::runtime::VarNameCache cell;
    return script::runtime::cachedObjectVariable(object, cell, "ai_mode");
}
std::int32_t aiModeValue(ScriptObject& object) { return intOf(aiModeSlot(object)); }

VarSlot* battleClassSlot(ScriptObject& object) {
    static script::runtime::VarNameCache cell;
    return script::runtime::cachedObjectVariable(object, cell, "battle_class");
}
std::int32_t battleClassValue(ScriptObject& object) { return intOf(battleClassSlot(object)); }

std::int32_t secondaryValue(ScriptObject& object) {
    static script::runtime::VarNameCache cell;
    return intOf(script::runtime::cachedObjectVariable(object, cell, "secondary"));
}


VarSlot* moveLockedSlot(ScriptObject& object) {
    static script::runtime::VarNameCache cell;
    return script::runtime::cachedObjectVariable(object, cell, "move_locked");
}

}  // namespace halvren::combat::ai
