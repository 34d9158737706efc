/*
 * Carries out taking an item, giving it to another hero, joining ammunition stacks and using up
 * pieces. A take passes script hooks that can handle or refuse it before a script function does
 * the work. A give is checked by canGiveItem and then either opens a quantity prompt or moves the
 * item at once. A completed take or give ends in mergeAmmo, which finds the stack by the owner
 * name and so needs the owner written first. Items that leave play are flagged and stay in the
 * object list.
 */
#include "world/interact/item_actions.h"

#include "base/log.h"
#include "base/memory_boundary.h"
#include "core/item_queries.h"
#include "rules/rules.h"
#include "rules/rows/extra_store.h"
#include "rules/rows/ui_rows.h"
#include "script/runtime/item_places.h"
#include "script/symbols.h"
#include "world/state/effects/popup_texts.h"
#include "base/text.h"
#include "battle/state/battle_state.h"
#include "classic/classic_texts.h"
#include "core/hooks/engine_services.h"
#include "script/runtime/trait_calls.h"
#include "world/tick/actor_anim.h"
#include "world/tick/actor_orders.h"
#include "world/interact/ammo_stack.h"
#include "world/interact/area_actions.h"
#include "world/interact/hook_calls.h"
#include "world/interact/object_vars.h"

namespace halvren::world {

using script::ScriptValue;
using script::runtime::ScriptObject;

namespace {

constexpr std::int32_t kOutOfRangeText = 514;
constexpr std::int32_t kOutOfRangeKind = 7;

bool isItemOrWeaponKind(const ScriptObject& object) {
    return object.engine != nullptr &&
           (object.engine->kind == state::ObjectKind::item || object.engine->kind == state::ObjectKind::weapon);
}
// An object with no engine record counts as not deleted.
bool deleted(const ScriptObject& object) { return object.engine != nullptr && object.engine->disabled != 0; }

// A live item or weapon of that classic id whose owner is the name and which is carried.
bool carriedLike(ScriptObject& object, std::int32_t classicId, std::string_view owner) {
    return isItemOrWeaponKind(object) && !deleted(object) && script::runtime::classicIdValue(object) == classicId &&
           text::equalsNoCase(core::ownerText(object), owner) && core::placeValue(object) > 0;
}

// The function receives the hero's name as text, not the object. Its return value is dropped and
// only a failure is passed on.
Status callNamedWithHero(state::World& world, ScriptObject& object, std::string_view function, ScriptObject& hero) {
    const ScriptValue name = ScriptValue::ofString(hero.name);
    HV_TRY(script::runtime::callObjectFunction(*world.runtime, object, function, &name, 1));
    return {};
}

// Whether the object's classes or components define a function of that name.
bool definesFunction(state::World& world, ScriptObject& object, std::string_view name) {
    const std::optional<script::SymbolId> id = script::lookupSymbol(name);
    if (!id) return false;
    // A slot found in the class chain settles the answer, even when its name does not match; the
    // components are asked only when the chain has no slot.
    if (const script::runtime::FunctionSlot* slot = script::runtime::findFunctionInChain(object.cls, *id))
        return script::runtime::functionSlotNameMatches(*slot, name);
    return script::runtime::componentCallFallback(*world.runtime, object, *id, name).has_value();
}

}  // namespace

// Both marks are set because some checks read the engine record, while an object without one has
// only its own active flag.
void removeFromPlay(ScriptObject& object) {
    if (object.engine != nullptr) object.engine->disabled = 1;
    object.active = 0;
}

// Works down a fixed order: Item.OnAction may handle the whole take, the row's kind may divert it,
// and only then are the carry and take questions asked. A missing item, hero or row returns
// success, and so does a refusal, so the Status does not tell whether the item was taken.
Status takeItem(state::World& world, ScriptObject* item, ScriptObject* hero) {
    if (item == nullptr || hero == nullptr) return {};
    const rules::ActionRow* row = actionRowOf(actionValue(*item));
    if (row == nullptr) return {};
    {
        static script::runtime::TraitHookCache onAction;
        ScriptValue args[] = {ScriptValue::ofString(row->name), objectValue(hero)};
        HV_TRY_ASSIGN(const script::runtime::CallResult answer, callHook(world, *item, onAction, "Item.OnAction", args, 2));
        if (handled(answer)) return {};
    }
    // Call and explore rows leave here, so they skip the CanCarry and CanTake questions, the
    // merge, and the OnTaken and OnPickUp hooks.
    if (row->kind == rules::ActionKind::call) return callNamedWithHero(world, *item, row->name, *hero);
    if (row->kind == rules::ActionKind::explore) return openBoxFirstTime(world, *item, *hero);
    static script::runtime::TraitHookCache canCarryBit, canCarry;
    // Without the bit the question is not asked and the take goes on. CanTake below follows the
    // same rule from the item's side.
    if (hostHasBit(*hero, canCarryBit, "CanCarry")) {
        ScriptValue args[] = {objectValue(item)};
        HV_TRY_ASSIGN(const script::runtime::CallResult answer, callHook(world, *hero, canCarry, "Hero.CanCarry", args, 1));
        if (refused(answer)) return {};
    }
    static script::runtime::TraitHookCache canTakeBit, canTake;
    if (hostHasBit(*item, canTakeBit, "CanTake")) {
        ScriptValue args[] = {objectValue(hero)};
        HV_TRY_ASSIGN(const script::runtime::CallResult answer, callHook(world, *item, canTake, "Item.CanTake", args, 1));
        if (refused(answer)) return {};
    }
    // An item that does not define the row's function is taken through UniversalTake instead.
    const std::string_view function = definesFunction(world, *item, row->name) ? row->name : std::string_view("UniversalTake");
    HV_TRY(callNamedWithHero(world, *item, function, *hero));
    // Runs before OnTaken and OnPickUp, so for ammunition those hooks may see an item that has
    // already left play, with its pieces in the older stack.
    mergeAmmo(world, *item);
    static script::runtime::TraitHookCache onTakenBit, onTaken;
    if (hostHasBit(*item, onTakenBit, "OnTaken")) {
        ScriptValue args[] = {objectValue(hero)};
        HV_TRY(callHook(world, *item, onTaken, "Item.OnTaken", args, 1));
    }
    static script::runtime::TraitHookCache onPickUpBit, onPickUp;
    if (hostHasBit(*hero, onPickUpBit, "OnPickUp")) {
        ScriptValue args[] = {objectValue(item)};
        HV_TRY(callHook(world, *hero, onPickUp, "Hero.OnPickUp", args, 1));
    }
    return {};
}

void mergeAmmo(state::World& world, ScriptObject& item) {
    if (core::kindValue(item) != kAmmoItemKind || deleted(item)) return;
    const std::string_view owner = core::ownerText(item);
    ScriptObject* holder = owner.empty() ? nullptr : script::runtime::objectByName(*world.runtime, owner);
    // Only stacks of a party member are merged; an item with no owner, or owned by an object
    // outside the party, stays separate.
    if (holder == nullptr || holder->engine == nullptr || holder->engine->in_party == 0) return;
    const std::int32_t classicId = script::runtime::classicIdValue(item);
    for (const auto& owned : world.runtime->objects) {
        ScriptObject& stack = *owned;
        // The list is walked from the front and the walk ends at the item itself, so only a stack
        // listed before it can receive the pieces. With stacks at places 4 and 9, merging the one
        // at 9 fills 4, while merging the one at 4 changes nothing.
        if (&stack == &item) return;
        if (!isItemOrWeaponKind(stack) || deleted(stack) || core::kindValue(stack) != kAmmoItemKind) continue;
        if (script::runtime::classicIdValue(stack) != classicId || !text::equalsNoCase(core::ownerText(stack), owner)) continue;
        // Added in 64 bits, because two large 32-bit counts could overflow: 2147483647 plus 1 must
        // not wrap to a negative count.
        const std::int64_t sum = std::int64_t{core::countValue(stack)} + core::countValue(item);
        script::runtime::setCountValue(stack, state::saturateInt32(sum));
        removeFromPlay(item);
        return;
    }
}

void releaseHand(state::World& world, ScriptObject& giver) {
    if (giver.engine == nullptr) return;
    const bool combat = world.level_object != nullptr && script::runtime::isCombatLevel(world.level_object->cls);
    const std::uint8_t unarmed = combat ? 7 : 0;
    state::WorldObject& record = *giver.engine;
    const std::uint8_t stance = record.stance;
    // Only these four stances give way to the unarmed one; in any other stance the giver's record
    // is left untouched.
    if (stance == 0 || stance == 1 || stance == 7 || stance == 8) {
        record.hand_flag = 0;
        record.stance = unarmed;
        // An unchanged stance needs no restart. The crossfade mark is set first so that it is
        // already in place when the idle starts.
        if (stance != unarmed && isActorIdle(record)) {
            record.skip_next_crossfade = 1;
            startIdleAnim(world, giver);
        }
    }
}

void setOwnerName(state::World& world, ScriptObject& item, std::string_view owner) {
    if (const std::optional<script::SymbolId> id = script::lookupSymbol("owner")) {
        // A text the store cannot hold leaves the owner as it was.
        if (const std::optional<std::uint32_t> at = item.vars.indexOf(*id))
            (void)item.vars.storeText(*at, owner, world.runtime->retiredTexts);
    }
}

// Does no checks of its own; giveItemToHero asks canGiveItem first. The hand is released while the
// item's place still says it is in hand, and the owner is written before mergeAmmo so that the
// pieces join the receiver's stack and not the giver's.
void giveItem(state::World& world, ScriptObject& giver, ScriptObject& receiver, ScriptObject& item) {
    if (core::placeValue(item) == script::runtime::kHandPlace) releaseHand(world, giver);
    script::runtime::setPlaceValue(item, script::runtime::kBackpackPlace);
    setOwnerName(world, item, receiver.name);
    mergeAmmo(world, item);
}

// Refuses a give to oneself and a give where either side has no hands. In a battle the two must
// also be adjacent, and the item's own CanGive hook is asked last.
bool canGiveItem(state::World& world, ScriptObject& item, ScriptObject& giver, ScriptObject& receiver) {
    if (&giver == &receiver) return false;
    if (hasNoHands(receiver) || hasNoHands(giver)) return false;
    if (world.inBattle && world.battle != nullptr) {
        const auto& slots = world.battle->fighters;
        if (!battle::state::fightersAdjacent(slots.data(), slots.size(), &giver, &receiver)) return false;
    }
    static script::runtime::TraitHookCache canGiveBit, canGive;
    if (!hostHasBit(item, canGiveBit, "CanGive")) return true;
    ScriptValue args[] = {objectValue(&giver), objectValue(&receiver)};
    const Result<script::runtime::CallResult> answer = callHook(world, item, canGive, "Item.CanGive", args, 2);
    // A hook that fails or does not answer lets the give go ahead; only an answer with a false
    // value refuses it.
    if (!answer || !answer->answered) return true;
    return script::truthOfValue(answer->value);
}

// Ammunition keeps its pieces in one object's count, while other items are one object per piece.
// One ammunition item with count 20 gives 20, and three carried items with the same classic id and
// owner give 3.
std::int32_t stackCountFor(state::World& world, ScriptObject& hero, ScriptObject& item) {
    if (core::kindValue(item) == kAmmoItemKind) return core::countValue(item);
    const std::int32_t classicId = script::runtime::classicIdValue(item);
    std::int64_t count = 0;
    for (const auto& owned : world.runtime->objects)
        if (carriedLike(*owned, classicId, hero.name)) ++count;
    return state::saturateInt32(count);
}

bool isStackable(state::World& world, ScriptObject& item) {
    if (core::kindValue(item) == kAmmoItemKind) return true;
    const std::int32_t classicId = script::runtime::classicIdValue(item);
    const std::string_view owner = core::ownerText(item);
    // Leaves out the item itself, so a single piece is given without a question and a second one
    // like it makes the prompt appear.
    for (const auto& owned : world.runtime->objects)
        if (owned.get() != &item && carriedLike(*owned, classicId, owner)) return true;
    return false;
}

Status giveItemToHero(state::PlayView& view, state::World& world, ScriptObject& receiver) {
    // The item to give, chosen on the quick list or the hand button, before the one on the cursor.
    ScriptObject*& carried = view.give_item != nullptr ? view.give_item : view.held_item;
    if (view.play_screen_up == 0 || carried == nullptr) return {};
    ScriptObject& item = *carried;
    // The giver is the selected hero found by name, not the owner written on the item.
    ScriptObject* giver = script::runtime::objectByName(*world.runtime, world.selected_hero);
    if (giver == nullptr || giver->engine == nullptr || giver->engine->kind != state::ObjectKind::actor) return {};
    // Tested ahead of canGiveItem, which would refuse the same distance without a word; here the
    // player gets the out of range text. A give to oneself or to a receiver with no hands skips
    // the text and is refused below.
    if (giver != &receiver && !hasNoHands(receiver) && world.inBattle && world.battle != nullptr) {
        const auto& slots = world.battle->fighters;
        if (!battle::state::fightersAdjacent(slots.data(), slots.size(), giver, &receiver))
            return showOutOfRange(world, *giver);
    }
    // A refusal returns before the pointer is cleared, so the item stays chosen or on the cursor.
    if (!canGiveItem(world, item, *giver, receiver)) return {};
    // This name refers to the view's own field, so whichever of give_item and held_item supplied
    // the item is emptied. The item reference was bound earlier and stays usable.
    carried = nullptr;
    // The prompt only records who gives what to whom, starting at one piece. Nothing has moved
    // when this branch returns, and no give sound is queued.
    if (isStackable(world, item) && view.inventory_state > state::kQuantityPromptState) {
        state::QuantityPrompt& prompt = view.quantity_prompt;
        prompt.open = 1;
        prompt.giver = giver;
        prompt.receiver = &receiver;
        prompt.item = &item;
        prompt.maximum = stackCountFor(world, *giver, item);
        prompt.value = 1;
        return {};
    }
    giveItem(world, *giver, receiver, item);
    const rules::UiSoundsRow* sounds = rules::currentExtraRow<rules::UiSoundsRow>();
    const std::string_view sound = sounds != nullptr && !sounds->give.empty() ? sounds->give : std::string_view("invgive");
    // Sounds are best effort: a failed append drops the sound.
    (void)withMemoryBoundary([&]() -> Status {
        world.sound_queue.push_back({std::string(sound), 0.0f, 0.0f, 0, 0});
        return {};
    });
    return {};
}

Status showOutOfRange(state::World& world, ScriptObject& fighter) {
    if (!world.inBattle || world.battle == nullptr) return {};
    bool found = false;
    // The text is shown only over an object that holds a slot in this battle; for others the call
    // ends quietly.
    for (const auto& slot : world.battle->fighters) found = found || slot.object == &fighter;
    if (!found) return {};
    const std::string_view text = classic::textById(kOutOfRangeText, "Out of range");
    if (auto show = core::engineServices().showCombatText) {
        return withMemoryBoundary([&]() -> Status { return show(*world.battle, fighter, text, kOutOfRangeKind); });
    }
    return {};
}

// A count of 3 becomes 2, while 1, 0 or a negative count takes the item out of play with its count
// unchanged.
void useUpItem(ScriptObject& item) {
    const std::int32_t count = core::countValue(item);
    if (count < 2) {
        removeFromPlay(item);
        return;
    }
    storeIntByKind(script::runtime::countSlot(item), count - 1);
}

}  // namespace halvren::world
