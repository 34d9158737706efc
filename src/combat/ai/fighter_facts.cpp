#include "combat/ai/fighter_facts.h"

#include "base/text.h"
#include "battle/rules/attack_zone.h"
#include "classic/object_row_cache.h"
#include "combat/fighter_profiles.h"
#include "core/names/tuning_override.h"
#include "rules/rows/ai_profile_row.h"
#include "rules/rows/extra_store.h"
#include "rules/rows/scoring_rows.h"
#include "rules/rules.h"
#include "script/runtime/runtime.h"
#include "script/runtime/trait_calls.h"
#include "world/state/world.h"

namespace halvren::combat::ai {

namespace {

using script::runtime::ScriptObject;
using script::runtime::VarSlot;

std::int32_t intOf(const VarSlot* slot) { return slot != nullptr ? script::valueAsInt(slot->value) : 0; }

bool hasBit(const ScriptObject& object, std::uint32_t bit) { return ((object.methodSet[bit / 64] >> (bit % 64)) & 1u) != 0; }

std::string_view textOf(const VarSlot* slot) {
    return slot != nullptr && slot->value.kind == script::ValueKind::string ? slot->value.payload.s : std::string_view();
}

constexpr std::int32_t kPartyPlace = 200;
constexpr std::int32_t kGenericClass = 100;

bool isClassRow(const rules::AiProfileRow& row) { return row.fighter.name.empty() && row.fighter.id == 0; }

std::int32_t classRowKey(const rules::AiProfileRow& row) {
    if (row.className.empty()) return row.battleClass;
    return aiProfileId(row.className).value_or(-1);
}

std::string_view aiWord(ScriptObject& fighter) {
    static script::runtime::VarNameCache cell;
    const std::string_view word = textOf(script::runtime::cachedObjectVariable(fighter, cell, "ai"));
    return word.size() >= 7 && word.size() <= 12 ? word : std::string_view();
}

// The scoring name of the rows that apply; none given: "generic".
std::string_view profileScoring(script::runtime::ScriptRuntime& runtime, ScriptObject& fighter, bool isEnemy) {
    const auto rows = rules::activeRules().view<rules::AiProfileRow>();
    std::int32_t key = 0;
    if (isEnemy) {
        key = battleClassValue(fighter);
        if (key == kGenericClass) {
            key = 0;
            const std::string_view word = aiWord(fighter);
            if (text::equalsNoCase(word, "focused") || text::equalsNoCase(word, "sleep_hunter"))
                for (const rules::AiProfileRow& row : rows)
                    if (text::equalsNoCase(row.genericAi, word)) {
                        key = classRowKey(row);
                        break;
                    }
        }
    }
    const rules::AiProfileRow* base = nullptr;
    for (const rules::AiProfileRow& row : rows)
        if (isClassRow(row) && classRowKey(row) == key) {
            base = &row;
            break;
        }
    if (base == nullptr)
        for (const rules::AiProfileRow& row : rows)
            if (isClassRow(row) && classRowKey(row) == 0) {
                base = &row;
                break;
            }
    std::string_view scoring = base != nullptr ? base->scoring : std::string_view("generic");
    if (isEnemy) {
        const script::runtime::ObjectIdentity identity = script::runtime::objectIdentity(runtime, fighter);
        const classic::ObjectRowKey own{identity.className, identity.name, identity.classicId};
        const rules::AiProfileRow* best = nullptr;
        int bestScore = 0;
        for (const rules::AiProfileRow& row : rows) {
            if (isClassRow(row)) continue;
            const int score = classic::objectRowScore(row.fighter.name, row.fighter.id, own);
            if (score > bestScore) {
                best = &row;
                bestScore = score;
            }
        }
        if (best != nullptr && best->scoring.data() != nullptr) scoring = best->scoring;
    }
    return scoring.data() != nullptr ? scoring : std::string_view("generic");
}

const rules::AiScoringRow& genericScoring() {
    static const rules::AiScoringRow row{"generic", {}, {}, rules::ScoringKeep::all, rules::ScoringOccupant::generic,
                                         rules::ScoringTile::occupants, false};
    return row;
}

}  // namespace

bool canMoveThisTurn(const battle::state::FighterSlot& slot) {
    if (slot.object == nullptr) return false;
    ScriptObject& fighter = *slot.object;
    if (core::variableAsInt(moveLockedSlot(fighter)) != 0) return false;
    static script::runtime::TraitHookCache immobile;
    if (hasBit(fighter, script::runtime::hookBit(immobile, "Immobile"))) return false;
    return slot.freezeTurns < 1 && slot.sleepTurns < 1 && !slot.cannot_walk;
}

std::size_t listHeldWeapons(world::state::World& world, const battle::state::FighterSlot& slot, ScriptObject** out) {
    if (slot.object == nullptr || !world.runtime) return 0;
    script::runtime::ScriptRuntime& runtime = *world.runtime;
    const std::string_view fighter = slot.object->name;
    std::size_t count = 0;
    for (const auto& held : runtime.objects) {
        if (count == kHeldWeaponsRoom) break;
        ScriptObject& weapon = *held;
        const world::state::WorldObject* r = weapon.engine;
        if (r == nullptr || r->kind != world::state::ObjectKind::weapon || r->disabled != 0) continue;
        if (battle::immunity::attackZoneValue(weapon) == nullptr) continue;
        const std::string_view owner = textOf(script::runtime::ownerSlot(weapon));
        const bool owned = text::equalsNoCase(owner, fighter) ||
                           (slot.side == battle::state::kHeroSide && owner.empty() && placeValue(weapon) == kPartyPlace);
        if (!owned || r->recharge_counter >= 1) continue;
        static script::runtime::VarNameCache ammoCell;
        const std::int32_t ammo = intOf(script::runtime::cachedObjectVariable(weapon, ammoCell, "ammo"));
        if (ammo != 0 && ammo != -1 && countHeldItemsOf(world, fighter, ammo) < 1) continue;
        out[count++] = &weapon;
    }
    return count;
}

std::int64_t countHeldItemsOf(world::state::World& world, std::string_view owner, std::int32_t classicId) {
    if (!world.runtime) return 0;
    std::int64_t total = 0;
    for (const auto& held : world.runtime->objects) {
        ScriptObject& object = *held;
        const world::state::WorldObject* r = object.engine;
        if (r == nullptr || (r->kind != world::state::ObjectKind::item && r->kind != world::state::ObjectKind::weapon)) continue;
        if (script::runtime::classicIdValue(object) != classicId) continue;
        if (!text::equalsNoCase(textOf(script::runtime::ownerSlot(object)), owner)) continue;
        total += intOf(script::runtime::countSlot(object));
    }
    return total;
}

AiProfile resolveAiProfile(world::state::World& world, ScriptObject& fighter, bool isEnemy) {
    AiProfile profile;
    profile.scoring = profileScoring(*world.runtime, fighter, isEnemy);
    const script::ScriptMap* answer = nullptr;
    if (isEnemy) {
        static script::runtime::TraitHookCache bit, method;
        if (hasBit(fighter, script::runtime::hookBit(bit, "AiProfile"))) {
            ScriptObject* hosts[] = {&fighter};
            auto called = script::runtime::callTraitMethod(*world.runtime, hosts, 1,
                                                           script::runtime::hookMethod(method, "Enemy.AiProfile"), nullptr, 0);
            if (called && called->answered && called->value.kind == script::ValueKind::map) answer = called->value.payload.map;
        }
    }
    const auto entry = [&](std::uint32_t i, std::string_view key) {
        const script::ScriptValue& k = answer->keys[i];
        return k.kind == script::ValueKind::string && k.payload.s == key;
    };
    if (answer != nullptr)
        for (std::uint32_t i = 0; i < answer->keyCount && i < answer->valueCount; ++i)
            if (entry(i, "scoring") && answer->values[i].kind == script::ValueKind::string) profile.scoring = answer->values[i].payload.s;
    const rules::AiScoringRow* scoring = nullptr;
    const auto rows = rules::extraRows<rules::AiScoringRow>();
    for (const rules::AiScoringRow& row : rows)
        if (profile.scoring.empty() ? row.eval.empty() : text::equalsNoCase(row.eval, profile.scoring)) {
            scoring = &row;
            break;
        }
    profile.wakeful = (scoring != nullptr ? *scoring : genericScoring()).wakeful;
    if (answer != nullptr)
        for (std::uint32_t i = 0; i < answer->keyCount && i < answer->valueCount; ++i)
            if (entry(i, "wakeful") && answer->values[i].kind != script::ValueKind::nil)
                profile.wakeful = script::truthOfValue(answer->values[i]);
    return profile;
}

std::int32_t aiModeValue(ScriptObject& object) {
    static script::runtime::VarNameCache cell;
    return intOf(script::runtime::cachedObjectVariable(object, cell, "ai_mode"));
}

std::int32_t battleClassValue(ScriptObject& object) {
    static script::runtime::VarNameCache cell;
    return intOf(script::runtime::cachedObjectVariable(object, cell, "battle_class"));
}

std::int32_t placeValue(ScriptObject& object) { return intOf(script::runtime::placeSlot(object)); }

VarSlot* moveLockedSlot(ScriptObject& object) {
    static script::runtime::VarNameCache cell;
    return script::runtime::cachedObjectVariable(object, cell, "move_locked");
}

}  // namespace halvren::combat::ai
