/*
 * Chooses the weapon a fighter strikes with and finds the two weapons of a double strike. Both
 * choices search the list that heldWeapons gives for the slot and need a fighter object and a
 * runtime, without which they find nothing. pairDoubleStrike reads the slot's pair counter but
 * does not advance it, so moving on to the next pair is the caller's part.
 */
#include "battle/attack/weapon_choice.h"

#include <array>

#include "battle/rules/attack_zone.h"
#include "battle/strike/hook_calls.h"
#include "combat/ai/fighter_facts.h"
#include "combat/strike_lookups.h"
#include "core/hooks/engine_services.h"
#include "script/runtime/item_places.h"
#include "script/runtime/runtime.h"
#include "world/state/world.h"
#include "core/item_queries.h"

namespace halvren::battle {

namespace {

using script::runtime::ScriptObject;

constexpr std::int32_t kPartyPlace = 200;
constexpr std::size_t kPairRoom = 16;

// A missing owner variable, one that holds no string and an empty string all count as no owner.
bool unowned(ScriptObject& weapon) {
    const script::runtime::VarSlot* owner = script::runtime::ownerSlot(weapon);
    return owner == nullptr || owner->value.kind != script::ValueKind::string || owner->value.payload.s.empty();
}

std::int32_t placeOf(ScriptObject& object) {
    const script::runtime::VarSlot* place = script::runtime::placeSlot(object);
    return place != nullptr ? script::valueAsInt(place->value) : 0;
}

combat::HeldWeapons heldWeapons(world::state::World& world, const state::FighterSlot& slot) {
    return combat::ai::listHeldWeapons(world, slot);
}

// A weapon without an attack zone counts as 0 offsets, so it loses to one that has some but can
// still be chosen.
std::size_t aimOffsets(ScriptObject& weapon) {
    const rules::PatternRow* zone = immunity::attackZoneValue(weapon);
    return zone != nullptr ? zone->steps.count : 0;
}

// The abilities component is recognised by its class having native handlers, not by a name.
bool isAbilities(const ScriptObject& component) {
    return component.cls != nullptr && component.cls->nativeHandlers != nullptr;
}

}  // namespace

ScriptObject* fighterWeapon(world::state::World& world, const state::FighterSlot& slot) {
    if (slot.object == nullptr || !world.runtime) return nullptr;
    const bool hero = slot.side == state::kHeroSide;
    const combat::HeldWeapons held = heldWeapons(world, slot);
    if (hero) {
        if (ScriptObject* hand = core::findItemAt(world.runtime->objects, *slot.object, script::runtime::kHandPlace)) {
            // A weapon in the held list is accepted as it is; one outside the list must be of
            // weapon kind and have an attack zone.
            for (ScriptObject* weapon : held)
                if (weapon == hand) return hand;
            if (hand->engine != nullptr && hand->engine->kind == world::state::ObjectKind::weapon &&
                immunity::attackZoneValue(*hand) != nullptr)
                return hand;
        }
        for (ScriptObject* weapon : held)
            if (placeOf(*weapon) == kPartyPlace && unowned(*weapon)) return weapon;
    }
    ScriptObject* best = nullptr;
    std::size_t widest = 0;
    for (ScriptObject* weapon : held) {
        const std::size_t offsets = aimOffsets(*weapon);
        // The strict comparison keeps the earlier of equals: offsets of 3, 5 and 5 choose the
        // second weapon. The null test lets the first weapon in even with 0 offsets.
        if (best == nullptr || offsets > widest) {
            best = weapon;
            widest = offsets;
        }
    }
    return best;
}

WeaponPair pairDoubleStrike(world::state::World& world, const state::FighterSlot& slot) {
    if (slot.object == nullptr || !world.runtime) return {};
    static script::runtime::VarNameCache pairsName;
    const script::runtime::VarSlot* pairs = nullptr;
    // Stops at the first abilities component that has a `pairs` variable; later ones are not
    // asked, even if that variable turns out not to be a list.
    for (ScriptObject* component : slot.object->components)
        if (isAbilities(*component) && (pairs = script::runtime::cachedObjectVariable(*component, pairsName, "pairs")) != nullptr)
            break;
    if (pairs == nullptr || pairs->value.kind != script::ValueKind::list) return {};
    std::array<std::array<std::int32_t, 2>, kPairRoom> read{};
    std::size_t count = 0;
    const script::ScriptValue& list = pairs->value;
    for (std::uint32_t i = 0; i < list.payload.list.count && count < kPairRoom; ++i) {
        const script::ScriptValue& pair = list.payload.list.items[i];
        // A malformed element ends the reading but keeps the pairs before it.
        if (pair.kind != script::ValueKind::list || pair.payload.list.count != 2) break;
        read[count++] = {script::valueAsInt(pair.payload.list.items[0]), script::valueAsInt(pair.payload.list.items[1])};
    }
    if (count == 0) return {};
    const combat::HeldWeapons held = heldWeapons(world, slot);
    // When two held weapons share a classic id, the later one in the list is used.
    const auto lastOf = [&](std::int32_t id) {
        ScriptObject* found = nullptr;
        for (ScriptObject* weapon : held)
            if (script::runtime::classicIdValue(*weapon) == id) found = weapon;
        return found;
    };
    // One incomplete pair cancels the double strike altogether, even when the pair whose turn it
    // is could be struck.
    for (std::size_t i = 0; i < count; ++i)
        if (lastOf(read[i][0]) == nullptr || lastOf(read[i][1]) == nullptr) return {};
    // The counter is not wrapped: with two pairs read, 0 and 1 choose a pair and 2 gives none.
    if (slot.pair_counter >= count) return {};
    return {lastOf(read[slot.pair_counter][0]), lastOf(read[slot.pair_counter][1]), true};
}

bool hasDoubleStrike(const ScriptObject& object) {
    static script::runtime::TraitHookCache mark;
    return strike::definesName(object, mark, "DoubleStrike");
}

}  // namespace halvren::battle
