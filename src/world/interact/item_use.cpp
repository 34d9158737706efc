/*
 * Applies the use of an item on a target: script hooks get the first chance, and a built-in
 * medicine effect follows when none handles it. useItemOnFighter joins the steps, from the hooks
 * through the heal and its rising text to using up one piece. The built-in heal takes its amount
 * from the item's hit points, adds a percentage from the user's hero row and caps the target at
 * its maximum.
 */
#include <string>

#include "base/memory_boundary.h"
#include "base/program_random.h"
#include "battle/texts/combat_texts.h"
#include "classic/entity_table.h"
#include "classic/object_row_cache.h"
#include "core/hooks/engine_services.h"
#include "core/item_queries.h"
#include "rules/rows/extra_store.h"
#include "rules/rows/ui_rows.h"
#include "script/runtime/trait_calls.h"
#include "world/interact/hook_calls.h"
#include "world/interact/item_actions.h"
#include "world/interact/object_vars.h"
#include "world/view/screen_point.h"
#include "world/state/effects/popup_texts.h"

namespace halvren::world {

using script::ScriptValue;
using script::runtime::ScriptObject;

namespace {

constexpr std::int32_t kMaleGender = 0;

// The heal sound at the target's screen point, for male targets only.
void queueHealSound(state::World& world, ScriptObject& target) {
    if (genderValue(target) != kMaleGender) return;
    const rules::UiSoundsRow* sounds = rules::currentExtraRow<rules::UiSoundsRow>();
    const std::string_view name = sounds != nullptr && !sounds->heal.empty() ? sounds->heal : std::string_view("health2");
    const state::Vec2 at = objectAnchorPoint(world, target);
    // Best effort: a failed append drops the sound.
    (void)withMemoryBoundary([&]() -> Status {
        world.sound_queue.push_back({std::string(name), at.x, at.y, 1, 0});
        return {};
    });
}

// The same three-part key serves both the medicine rows and the hero rows.
classic::ObjectRowKey keyOf(state::World& world, ScriptObject& object) {
    const script::runtime::ObjectIdentity identity = script::runtime::objectIdentity(*world.runtime, object);
    return {identity.className, identity.name, identity.classicId};
}

// A row with a random list draws on each call, so two calls for one item can differ;
// useMedicineBuiltIn calls once and keeps the result.
rules::MedicineKind medicineKindOf(state::World& world, ScriptObject& item) {
    const classic::ItemRowSet rows = classic::pickMedicineRow(keyOf(world, item));
    const rules::ObjectList& random = rows.medicine.random;
    if (random.numbers.count == 0) return rows.medicine.kind;
    // The remainder keeps the place inside the list: a draw of 7 with 3 entries picks place 1. The
    // empty list has returned above, so there is no division by zero.
    const std::uint32_t i = static_cast<std::uint32_t>(programRandomDraw()) % random.numbers.count;
    std::uint32_t picked = static_cast<std::uint32_t>(random.numbers[i]);
    // A name at the same place wins over the number, and a name that is not found becomes id 0.
    if (i < random.names.count && !random.names[i].empty()) picked = classic::findNamedId(random.names[i]).value_or(0);
    return classic::pickMedicineRow({{}, {}, picked}).medicine.kind;
}

}  // namespace

// The item's own hook comes first, and only when it does not handle the use is the game object
// asked. Hero and target may be null and are still passed on.
Result<bool> runItemUseHooks(state::World& world, ScriptObject* hero, ScriptObject* item, ScriptObject* target) {
    if (item == nullptr) return false;
    static script::runtime::TraitHookCache onUseBit, onUse;
    if (hostHasBit(*item, onUseBit, "OnUse")) {
        ScriptValue args[] = {objectValue(hero), objectValue(target)};
        HV_TRY_ASSIGN(const script::runtime::CallResult answer, callHook(world, *item, onUse, "Item.OnUse", args, 2));
        if (handled(answer)) return true;
    }
    if (world.game_object != nullptr) {
        static script::runtime::TraitHookCache onItemUse;
        ScriptValue args[] = {objectValue(hero), objectValue(item), objectValue(target)};
        HV_TRY_ASSIGN(const script::runtime::CallResult answer,
                      callHook(world, *world.game_object, onItemUse, "Game.OnItemUse", args, 3));
        // Here an answer alone is not enough: a false value means the use was not handled, and the
        // built-in effect may follow.
        if (answer.answered) return script::truthOfValue(answer.value);
    }
    return false;
}

MedicineUse useMedicineBuiltIn(state::World& world, ScriptObject* user, ScriptObject& target, ScriptObject& item) {
    const std::int32_t heal = hpValue(item);
    // An amount of zero plays the sound and reports nothing applied, and no medicine kind is
    // drawn.
    if (heal == 0) {
        queueHealSound(world, target);
        return {};
    }
    MedicineUse use;
    use.kind = medicineKindOf(world, item);
    use.applied = true;
    // These uses count as applied but change no hit points; they return before heal and bonus are
    // filled in.
    if (heal < 0 || use.kind == rules::MedicineKind::ungas || use.kind == rules::MedicineKind::wake) {
        queueHealSound(world, target);
        return use;
    }
    // Without a user the percentage comes from the row picked for an empty key.
    const std::int32_t pct = user != nullptr ? classic::pickHeroRows(keyOf(world, *user)).healPct
                                             : classic::pickHeroRows({}).healPct;
    const std::int64_t product = std::int64_t{heal} * pct;
    // Floored, not truncated: a negative product rounds down.
    std::int64_t bonus = product / 100;
    // Division drops the fraction towards zero, so a negative remainder needs one more step down:
    // 5 times -25 is -125, which divides to -1 and becomes -2.
    if (product % 100 != 0 && product < 0) --bonus;
    use.heal = heal;
    use.bonus = state::saturateInt32(bonus);
    std::int64_t hp = std::int64_t{hpValue(target)} + heal + bonus;
    // Only the hit points are capped. At 90 of 100, a heal of 20 with a bonus of 5 ends at 100,
    // while the result still reports 20 and 5 for the text.
    hp = std::min<std::int64_t>(hp, maxHpValue(target));
    setHp(target, state::saturateInt32(hp));
    queueHealSound(world, target);
    return use;
}

Result<ItemUseOutcome> useItemOnFighter(state::World& world, ScriptObject* user, ScriptObject& target, ScriptObject& item) {
    if (core::kindValue(item) != state::kMedicineItemKind) return ItemUseOutcome::nothing;
    HV_TRY_ASSIGN(const bool hooked, runItemUseHooks(world, user, &item, &target));
    // Returns before useUpItem, so a hook that handles the use decides for itself whether a piece
    // is spent.
    if (hooked) return ItemUseOutcome::done;
    const MedicineUse use = useMedicineBuiltIn(world, user, target, item);
    // The heal rises at once among the World's own texts: it waits behind no earlier text.
    if (use.applied && use.heal > 0) {
        const std::string label = state::formatHealText(use.heal, use.bonus);
        const script::runtime::Point3 at = script::runtime::positionOf(target);
        HV_TRY(withMemoryBoundary([&]() -> Status {
            world.combat_texts.push_back(battle::makeCombatText(at.x, at.y, at.z, label, battle::CombatTextKind::hp_gain));
            return {};
        }));
    }
    // Also reached when the medicine applied nothing, so an item with zero hit points is used up
    // as well.
    useUpItem(item);
    return ItemUseOutcome::done;
}

// The hook gets the item first and the user second, and its answer is dropped.
Status callAreaOnUseItem(state::World& world, ScriptObject& target, ScriptObject& item, ScriptObject* user) {
    static script::runtime::TraitHookCache onUseItem;
    ScriptValue args[] = {objectValue(&item), objectValue(user)};
    HV_TRY(callHook(world, target, onUseItem, "Area.OnUseItem", args, 2));
    return {};
}

}  // namespace halvren::world
