/*
 * Gives the script runtime's hooks a small set of battle operations on fighters and weapons. Turns
 * and stances are only appended to lists in the World, while the stand angle is asked of the
 * fighter's own trait chain. The kill-credit test reads a bit from the fighter object's method
 * set. A weapon lookup starts in fighterWeapon, which may take the weapon from the hand, and
 * otherwise falls back to weaponsOfOwner, which scans the runtime's objects by owner name.
 */
#include "battle/battle_services.h"

#include <string>

#include "base/text.h"
#include "classic/components.h"
#include "core/hooks/engine_services.h"
#include "script/symbols.h"
#include "rules/rows/weapon_rows.h"
#include "rules/rules.h"
#include "script/runtime/trait_calls.h"
#include "script/traits.h"
#include "world/state/world.h"

namespace halvren::battle {

std::optional<float> callStandAngle(script::runtime::ScriptRuntime& runtime, world::state::World&, script::runtime::ScriptObject& fighter,
                                    bool afterMove) {
    static script::runtime::TraitHookCache cache;
    const script::TraitMethod& method = script::runtime::hookMethod(cache, "Fighter.StandAngle");
    script::runtime::ScriptObject* hosts[] = {&fighter};
    script::ScriptValue args[] = {script::ScriptValue::ofBool(afterMove)};
    auto result = script::runtime::callTraitMethod(runtime, hosts, 1, method, args, 1);
    // A failed call, an unanswered one and a nil answer all come back as nullopt, so the caller
    // can tell them from a real angle of 0.
    if (!result || !result->answered || result->value.kind == script::ValueKind::nil) return std::nullopt;
    return script::runtime::valueAsFloat(result->value);
}

void turnToAngle(world::state::World& world, script::runtime::ScriptObject& fighter, float angle) {
    world.recordedTurns.push_back({std::string(fighter.name), angle});
}

void setFighterStance(world::state::World& world, script::runtime::ScriptObject* level, script::runtime::ScriptObject& actor,
                      script::runtime::ScriptObject* weapon) {
    world.recordedStances.push_back({std::string(actor.name), weapon != nullptr ? std::string(weapon->name) : std::string(),
                                     level != nullptr ? std::string(level->name) : std::string()});
}

bool givesKillCredit(const state::FighterSlot& slot) {
    if (slot.object == nullptr) return false;
    // The NoKillCredit mark, which its ability component brings.
    static script::runtime::TraitHookCache cache;
    const std::uint32_t bit = script::runtime::hookBit(cache, "NoKillCredit");
    // The method set is an array of 64-bit words: bit 70 is word 1, shift 6. A clear bit means the
    // kill is credited.
    return ((slot.object->methodSet[bit / 64] >> (bit % 64)) & 1u) == 0;
}

std::optional<std::uint8_t> weaponClassArm(std::int32_t classNumber) {
    for (const rules::WeaponClassRow& row : rules::activeRules().view<rules::WeaponClassRow>())
        if (row.classicId == classNumber) return static_cast<std::uint8_t>(row.kind);
    return std::nullopt;
}

void logComponentCallWarning(const ComponentCallWarning& warning) {
    classic::logFaultWarning({warning.source, warning.message, warning.line},
                             text::cat(warning.component, " on ", warning.object));
}

std::vector<script::runtime::ScriptObject*> weaponsOfOwner(script::runtime::ScriptRuntime& runtime, std::string_view owner) {
    std::vector<script::runtime::ScriptObject*> found;
    // When the name has no symbol, zone is empty, each object is skipped below and the list comes
    // back empty.
    const auto zone = script::lookupSymbol("attack_zone");
    for (const auto& held : runtime.objects) {
        script::runtime::ScriptObject& object = *held;
        const world::state::WorldObject* record = object.engine;
        if (record == nullptr || record->kind != world::state::ObjectKind::weapon || record->disabled) continue;
        if (!zone || script::runtime::findObjectVariable(object, *zone) == nullptr) continue;
        const script::runtime::VarSlot* slot = script::runtime::ownerSlot(object);
        // A weapon whose owner is unset or not a string belongs to nobody here.
        if (slot == nullptr || slot->value.kind != script::ValueKind::string) continue;
        if (!text::equalsNoCase(slot->value.payload.s, owner)) continue;
        found.push_back(&object);
        // Tested after the push, so the 16th weapon is still kept and the scan then stops.
        if (found.size() == kOwnedWeaponsRoom) break;
    }
    return found;
}

script::runtime::ScriptObject* fighterWeapon(world::state::World& world, const state::FighterSlot& slot) {
    if (slot.object == nullptr || !world.runtime) return nullptr;
    // Kept until the battle's own weapon choice is built.
    if (world.battle != nullptr) world.battle->recordedWeaponAsks.push_back(std::string(slot.object->name));
    constexpr std::int32_t kHand = 11;
    if (slot.side == state::kHeroSide) {
        if (auto find = core::engineServices().findItemAt) {
            script::runtime::ScriptObject* held = find(*world.runtime, *slot.object, kHand);
            // Something other than a weapon in the hand falls through to the owned weapons. A
            // weapon found here is taken without the attack_zone and disabled tests of
            // weaponsOfOwner.
            if (held != nullptr && held->engine != nullptr && held->engine->kind == world::state::ObjectKind::weapon) return held;
        }
    }
    // The front entry is the first match in the runtime's object order, so that order decides
    // between several owned weapons.
    const auto owned = weaponsOfOwner(*world.runtime, slot.object->name);
    return owned.empty() ? nullptr : owned.front();
}

}  // namespace halvren::battle
