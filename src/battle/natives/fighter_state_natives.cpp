// The natives of one fighter's place in the battle: its popups, life, side,
// states, native components, attacker, target and damage.
#include <cstdint>
#include <string>

#include "base/text.h"
#include "battle/turns/battle_services.h"
#include "battle/texts/combat_texts.h"
#include "battle/natives/native_fighters.h"
#include "battle/turns/turn_calls.h"
#include "core/natives/native_args.h"
#include "script/runtime/native_bodies.h"
#include "script/runtime/runtime.h"
#include "script/runtime/trait_calls.h"

namespace halvren::battle {

namespace {

using script::ScriptValue;
using script::runtime::ScriptObject;
using script::runtime::ScriptRuntime;

// Dereferences the context without a test, so it may be called only where a world is known to be
// there; nativeFighterDamage calls it after finding a running battle.
world::state::World& stateWorldOf(void* context) { return *static_cast<world::state::World*>(context); }

// Shows the text of the second argument over the named fighter as a prot text. Answers 1 once it
// is handed over, and 0 without a battle or a matching fighter.
Result<ScriptValue> nativeFighterPopup(void* context, ScriptRuntime& runtime, ScriptObject*, const ScriptValue* args,
                                       std::uint32_t count) {
    state::BattleState* battle = runningBattle(context);
    if (battle == nullptr || count < 1) return ScriptValue::ofInt(0);
    const auto at = namedSlot(*battle, runtime, args, count);
    if (!at) return ScriptValue::ofInt(0);
    HV_TRY(showCombatText(*battle, *battle->fighters[*at].object, core::argText(args, count, 1), CombatTextKind::prot));
    return ScriptValue::ofInt(1);
}

// A dead fighter, a name with no slot and no running battle all answer 0, so 0 alone does not
// prove a death.
Result<ScriptValue> nativeFighterAlive(void* context, ScriptRuntime& runtime, ScriptObject*, const ScriptValue* args,
                                       std::uint32_t count) {
    state::BattleState* battle = runningBattle(context);
    if (battle == nullptr) return ScriptValue::ofInt(0);
    const auto at = namedSlot(*battle, runtime, args, count);
    return ScriptValue::ofInt(at && !battle->fighters[*at].dead ? 1 : 0);
}

// Needs a world but no running battle, because the side is asked of the object and not of a
// fighter slot. When there is no object or no answer, the result is an empty text and not nil.
Result<ScriptValue> nativeFighterSide(void* context, ScriptRuntime& runtime, ScriptObject*, const ScriptValue* args,
                                      std::uint32_t count) {
    auto* world = static_cast<world::state::World*>(context);
    ScriptObject* object = core::argToObject(world, runtime, args, count);
    if (world == nullptr || object == nullptr) return ScriptValue::ofString("");
    const script::runtime::AnsweredValue side = script::runtime::fighterSideValue(*world, *object, "side");
    return side.answered ? side.value : ScriptValue::ofString("");
}

// The counter a state word names, by its length and letters ignoring case.
std::int32_t* stateCounter(state::FighterSlot& slot, std::string_view word) {
    if (text::equalsNoCase(word, "gas")) return &slot.gasTurns;
    if (text::equalsNoCase(word, "burn")) return &slot.burnTurns;
    if (text::equalsNoCase(word, "rage")) return &slot.rageTurns;
    if (text::equalsNoCase(word, "soak")) return &slot.soakTurns;
    if (text::equalsNoCase(word, "sleep")) return &slot.sleepTurns;
    if (text::equalsNoCase(word, "freeze")) return &slot.freezeTurns;
    // Null sends nativeFighterAddState on to the word defend, which is a flag in the slot and not
    // a counter.
    return nullptr;
}

// Takes the fighter, a state word and an optional number of turns. The number replaces what the
// counter held and is not added: a burn with 3 turns left set to 2 has 2.
Result<ScriptValue> nativeFighterAddState(void* context, ScriptRuntime& runtime, ScriptObject*, const ScriptValue* args,
                                          std::uint32_t count) {
    state::BattleState* battle = runningBattle(context);
    if (battle == nullptr || count < 1) return ScriptValue::ofInt(0);
    const auto at = namedSlot(*battle, runtime, args, count);
    if (!at) return ScriptValue::ofInt(0);
    state::FighterSlot& slot = battle->fighters[*at];
    // Without a third argument the state lasts 1 turn. A given number is stored in a counter as it
    // is, so 0 clears the state.
    const std::int32_t turns = count < 3 ? 1 : core::argInt(args, count, 2);
    const std::string_view word = core::argText(args, count, 1);
    if (std::int32_t* counter = stateCounter(slot, word)) {
        *counter = turns;
    } else if (text::equalsNoCase(word, "defend")) {
        // Defend keeps only on or off: 5 turns store 1, and 0 or a negative number store 0.
        slot.defend = turns > 0 ? 1 : 0;
    } else {
        // An unknown word leaves the slot unchanged and writes no log line.
        return ScriptValue::ofInt(0);
    }
    logLine(*battle, "  ", slot.object->name, ": ", word, " ", std::to_string(turns));
    return ScriptValue::ofInt(1);
}

// Answers a reference to one of the object's components by name, or nil; no battle is needed.
Result<ScriptValue> nativeFighterNative(void* context, ScriptRuntime& runtime, ScriptObject*, const ScriptValue* args,
                                        std::uint32_t count) {
    if (count < 2) return ScriptValue::nil();
    ScriptObject* object = core::argToObject(static_cast<world::state::World*>(context), runtime, args, count);
    if (object == nullptr) return ScriptValue::nil();
    const std::string_view name = core::argText(args, count, 1);
    // Only components whose class has native handlers count, so a script component of the same
    // name is passed over. The name must match in case too, unlike the state words above. The
    // first match wins.
    for (ScriptObject* component : object->components)
        if (component->cls != nullptr && component->cls->nativeHandlers != nullptr && component->name == name)
            return script::runtime::referenceTo(*component);
    return ScriptValue::nil();
}

// Reads the link that nativeFighterDamage writes. The attacker is answered even when it has died
// since, as its dead mark is not tested.
Result<ScriptValue> nativeFighterGetLastAttacker(void* context, ScriptRuntime& runtime, ScriptObject*, const ScriptValue* args,
                                                 std::uint32_t count) {
    state::BattleState* battle = runningBattle(context);
    if (battle == nullptr) return ScriptValue::nil();
    const auto at = namedSlot(*battle, runtime, args, count);
    if (!at) return ScriptValue::nil();
    const state::SlotLink& link = battle->fighters[*at].lastAttacker;
    // Slot 0 is a real fighter, so the flag and not the number tells whether the link is set. The
    // range check keeps a number past the fighter list from being used as an index.
    if (link.flags[0] == 0 || link.slot >= battle->fighters.size()) return ScriptValue::nil();
    ScriptObject* attacker = battle->fighters[link.slot].object;
    return attacker != nullptr ? script::runtime::referenceTo(*attacker) : ScriptValue::nil();
}

// Sets or clears the fighter's target. Leaving the second argument out, or naming someone without
// a slot, clears it, and the answer is still 1.
Result<ScriptValue> nativeFighterSetTarget(void* context, ScriptRuntime& runtime, ScriptObject*, const ScriptValue* args,
                                           std::uint32_t count) {
    state::BattleState* battle = runningBattle(context);
    if (battle == nullptr || count < 1) return ScriptValue::ofInt(0);
    const auto at = namedSlot(*battle, runtime, args, count);
    if (!at) return ScriptValue::ofInt(0);
    const auto target = count >= 2 ? namedSlot(*battle, runtime, args, count, 1) : std::nullopt;
    state::FighterSlot& slot = battle->fighters[*at];
    // The slot and its flag must change together: a target in slot 4 stores 4 and 1, no target
    // stores 0 and 0, and only the flag tells the latter from a target in slot 0.
    slot.target.slot = target ? static_cast<std::uint16_t>(*target) : 0;
    slot.target.flags[0] = target ? 1 : 0;
    const std::string_view targetName = target ? battle->fighters[*target].object->name : std::string_view("-");
    logLine(*battle, "  ", slot.object->name, ": target ", targetName);
    return ScriptValue::ofInt(1);
}

// Takes the fighter, the amount, an optional kind word and an optional attacker. The kind appears
// only in the log line and does not change the damage.
Result<ScriptValue> nativeFighterDamage(void* context, ScriptRuntime& runtime, ScriptObject*, const ScriptValue* args,
                                        std::uint32_t count) {
    state::BattleState* battle = runningBattle(context);
    if (battle == nullptr || count < 2) return ScriptValue::ofInt(0);
    const auto at = namedSlot(*battle, runtime, args, count);
    if (!at) return ScriptValue::ofInt(0);
    const std::int32_t amount = core::argInt(args, count, 1);
    std::string_view kind = core::argText(args, count, 2);
    if (kind.empty()) kind = "script";
    // An attacker that is not given or has no slot leaves the earlier lastAttacker in place.
    const auto from = count >= 4 ? namedSlot(*battle, runtime, args, count, 3) : std::nullopt;
    state::FighterSlot& slot = battle->fighters[*at];
    // A dead or neutral fighter answers 1, as if hit, but takes no damage, gets no new attacker
    // and leaves no log line.
    if (slot.dead || slot.side == state::kNeutralSide) return ScriptValue::ofInt(1);
    if (from) {
        // The attacker is stored before the damage is dealt, so it is already in the slot when
        // killFighter runs.
        slot.lastAttacker.slot = static_cast<std::uint16_t>(*from);
        slot.lastAttacker.flags[0] = 1;
    }
    logLine(*battle, "  ", slot.object->name, ": ", kind, " damage ", std::to_string(amount));
    // The amount goes on as given, with zero and negative numbers included; no limit is applied
    // here.
    HV_TRY(killFighter(*battle, stateWorldOf(context), *at, amount, 0));
    return ScriptValue::ofInt(1);
}

}  // namespace

// Enters the functions above under their script names; without an entry here a native in this file
// cannot be called.
void addFighterStateNatives() {
    script::runtime::addNativeBodies({
        {"FighterPopup", nativeFighterPopup},
        {"FighterAlive", nativeFighterAlive},
        {"FighterSide", nativeFighterSide},
        {"FighterAddState", nativeFighterAddState},
        {"FighterNative", nativeFighterNative},
        {"FighterGetLastAttacker", nativeFighterGetLastAttacker},
        {"FighterSetTarget", nativeFighterSetTarget},
        {"FighterDamage", nativeFighterDamage},
    });
}

}  // namespace halvren::battle
