/*
 * Finds an object's script variables by name and reads or writes them as plain ints or text. Each
 * named slot function keeps a static name cache shared by the objects that pass through it, and
 * the int readers hand the slot it finds to slotInt, which turns a missing variable into 0. The
 * numbered action variables build their names at run time and answer -1 when missing instead.
 */
#include "world/interact/object_vars.h"

#include <string>

#include "script/symbols.h"

namespace halvren::world {

using script::runtime::ScriptObject;
using script::runtime::VarSlot;

std::int32_t slotInt(const VarSlot* slot) { return slot != nullptr ? script::valueAsInt(slot->value) : 0; }

std::string_view slotText(const VarSlot* slot) {
    if (slot == nullptr || slot->value.kind != script::ValueKind::string) return {};
    return slot->value.payload.s;
}

void storeIntByKind(VarSlot* slot, std::int32_t value) {
    if (slot == nullptr) return;
    // The declared kind decides, not the kind of the value held now, so a float hp stays a float
    // after setHp.
    if (slot->kind == script::VarKind::int_) slot->value = script::ScriptValue::ofInt(value);
    else if (slot->kind == script::VarKind::float_) slot->value = script::ScriptValue::ofFloat(static_cast<float>(value));
}

// The static is inside the function, so each expansion gets a cache for its own name.
#define HV_WORLD_SLOT(function, text)                 \
    VarSlot* function(ScriptObject& object) {         \
        static VarNameCache cache;                    \
        return script::runtime::cachedObjectVariable(object, cache, text);       \
    }
HV_WORLD_SLOT(hpSlot, "hp")
HV_WORLD_SLOT(maxHpSlot, "max_hp")
HV_WORLD_SLOT(actionSlot, "action")
HV_WORLD_SLOT(itm1Slot, "itm_1")
namespace {
HV_WORLD_SLOT(genderSlot, "gender")
HV_WORLD_SLOT(levelSwitchSlot, "islevelswitch")
}  // namespace
#undef HV_WORLD_SLOT

std::int32_t hpValue(ScriptObject& object) { return slotInt(hpSlot(object)); }
void setHp(ScriptObject& object, std::int32_t value) { storeIntByKind(hpSlot(object), value); }
std::int32_t maxHpValue(ScriptObject& object) { return slotInt(maxHpSlot(object)); }
std::int32_t genderValue(ScriptObject& object) { return slotInt(genderSlot(object)); }
std::int32_t actionValue(ScriptObject& object) { return slotInt(actionSlot(object)); }
std::int32_t isLevelSwitch(ScriptObject& object) { return slotInt(levelSwitchSlot(object)); }
std::int32_t cntItmValue(ScriptObject& object) { return slotInt(script::runtime::cntItmSlot(object)); }

std::int32_t actionNumber(ScriptObject& object, std::uint8_t slot) {
    if (slot == 0) return actionValue(object);
    // One id cache per slot: the names are looked up, never interned.
    static VarNameCache caches[256];
    // The rest of the array is zero. Slot 12 writes its digits from index 6 and the view takes 8
    // characters, action12; slot 255 needs only 9 of the 16.
    char name[16] = "action";
    const std::string digits = std::to_string(slot);
    digits.copy(name + 6, digits.size());
    const VarSlot* found = script::runtime::cachedObjectVariable(object, caches[slot], std::string_view(name, 6 + digits.size()));
    return found != nullptr ? script::valueAsInt(found->value) : -1;
}

}  // namespace halvren::world
