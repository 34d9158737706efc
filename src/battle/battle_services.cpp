#include "battle/battle_services.h"

#include <string>

#include "base/text.h"
#include "rules/rows/weapon_rows.h"
#include "rules/rules.h"
#include "script/runtime/trait_calls.h"
#include "script/traits.h"
#include "world/state/world.h"

namespace halvren::battle {

std::optional<float> callStandAngle(script::ScriptRuntime& runtime, world::World&, script::ScriptObject& fighter,
                                    bool afterMove) {
    static script::TraitHookCache cache;
    const script::TraitMethod& method = script::hookMethod(cache, "Fighter.StandAngle");
    script::ScriptObject* hosts[] = {&fighter};
    script::ScriptValue args[] = {script::ScriptValue::ofBool(afterMove)};
    script::CallResult result = script::callTraitMethod(runtime, hosts, 1, method, args, 1);
    if (!result.answered || result.value.kind == script::ValueKind::nil) return std::nullopt;
    return script::valueAsFloat(result.value);
}

void turnToAngle(world::World& world, script::ScriptObject& fighter, float angle) {
    world.recordedActions.push_back(text::cat("turn ", fighter.name, " ", angle));
}

void showCombatText(world::World& world, script::ScriptObject& fighter, std::string_view text, std::int32_t kind) {
    world.recordedActions.push_back(text::cat("text ", fighter.name, " ", text, " ", kind));
}

bool givesKillCredit(const FighterSlot& slot) {
    if (slot.object == nullptr) return false;
    // The NoKillCredit mark, which its ability component brings.
    static script::TraitHookCache cache;
    const std::uint32_t bit = script::hookBit(cache, "NoKillCredit");
    return ((slot.object->methodSet[bit / 64] >> (bit % 64)) & 1u) == 0;
}

std::optional<std::uint8_t> weaponClassArm(std::int32_t classNumber) {
    for (const rules::WeaponClassRow& row : rules::activeRules().view<rules::WeaponClassRow>())
        if (row.classicId == classNumber) return static_cast<std::uint8_t>(row.kind);
    return std::nullopt;
}

}  // namespace halvren::battle
