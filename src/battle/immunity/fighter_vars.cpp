/*
 * Finds script variables of a fighter or weapon by fixed names and converts between the variable's
 * kind and a 64-bit int. The slot functions do the lookup, slotAsInt leaves the reading to core,
 * and the value functions chain the two. Writing goes through storeNumberKeepingKind, which
 * replaces the value but not the declared kind.
 */
#include "battle/immunity/fighter_vars.h"

#include <limits>

#include "core/names/tuning_override.h"
#include "script/symbols.h"

namespace halvren::battle::immunity {

using script::ValueKind;
using script::VarKind;
using script::runtime::VarSlot;

// Each expansion has its own static cell, so the cached lookup of one name is not mixed up with
// that of another.
#define HV_FIGHTER_VAR(function, text)                              \
    VarSlot* function(script::runtime::ScriptObject& object) {      \
        static script::runtime::VarNameCache cell;                                        \
        return script::runtime::cachedObjectVariable(object, cell, text);                  \
    }
HV_FIGHTER_VAR(luckSlot, "luck")
HV_FIGHTER_VAR(rageSlot, "rage")
HV_FIGHTER_VAR(maxRageSlot, "max_rage")
HV_FIGHTER_VAR(enemiesKilledSlot, "enemies_killed")
HV_FIGHTER_VAR(hpSlot, "hp")
HV_FIGHTER_VAR(blastWeaponSlot, "blast_weapon")
#undef HV_FIGHTER_VAR

std::int64_t slotAsInt(const VarSlot* slot) { return core::variableAsInt(slot); }

// In a variable declared any, the kind of the value it holds now decides. Storing 3000000000 in an
// int variable leaves 2147483647.
void storeNumberKeepingKind(VarSlot* slot, std::int64_t value) {
    if (slot == nullptr) return;
    if (slot->kind == VarKind::int_ || (slot->kind == VarKind::any && slot->value.kind == ValueKind::int_)) {
        // The bounds are 64-bit so that the comparison comes before the narrowing.
        constexpr std::int64_t lo = std::numeric_limits<std::int32_t>::min();
        constexpr std::int64_t hi = std::numeric_limits<std::int32_t>::max();
        slot->value = script::ScriptValue::ofInt(static_cast<std::int32_t>(value < lo ? lo : value > hi ? hi : value));
    } else if (slot->kind == VarKind::float_ || (slot->kind == VarKind::any && slot->value.kind == ValueKind::float_)) {
        slot->value = script::ScriptValue::ofFloat(static_cast<float>(value));
    }
}

std::int64_t rageValue(script::runtime::ScriptObject& object) { return slotAsInt(rageSlot(object)); }
std::int64_t maxRageValue(script::runtime::ScriptObject& object) { return slotAsInt(maxRageSlot(object)); }
std::int64_t enemiesKilledValue(script::runtime::ScriptObject& object) { return slotAsInt(enemiesKilledSlot(object)); }

}  // namespace halvren::battle::immunity
