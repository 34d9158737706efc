/*
 * Leads a native from its raw script arguments to a fighter and that fighter's variables. An
 * argument becomes an object, and the object becomes an index through a scan of the battle's
 * fighters; a step that finds nothing answers null or empty, which the next step accepts, so
 * namedSlot can chain them without checks in between. The setters find a variable by its symbol
 * and change the value in place, and create the variable only when that lookup finds nothing.
 */
#include "battle/natives/native_fighters.h"

#include "script/runtime/runtime.h"
#include "script/symbols.h"

namespace halvren::battle {

using script::ScriptValue;
using script::ValueKind;
using script::VarKind;
using script::runtime::ScriptObject;
using script::runtime::VarSlot;

state::BattleState* runningBattle(void* context) {
    auto* world = static_cast<world::state::World*>(context);
    if (world == nullptr || !world->inBattle || world->battle == nullptr) return nullptr;
    // The World keeps ownership, so the pointer is good only while world->battle holds this same
    // record.
    return world->battle.get();
}

ScriptObject* namedObject(script::runtime::ScriptRuntime& runtime, const ScriptValue* args, std::uint32_t count,
                          std::uint32_t index) {
    if (args == nullptr || index >= count) return nullptr;
    const ScriptValue& arg = args[index];
    if (arg.kind == ValueKind::string) return script::runtime::objectByName(runtime, arg.payload.s);
    return script::runtime::objectOfValue(arg);
}

std::optional<std::size_t> slotOf(const state::BattleState& battle, const ScriptObject* object) {
    // A slot's object is null by default, so a search for null could otherwise match such a slot.
    if (object == nullptr) return std::nullopt;
    for (std::size_t i = 0; i < battle.fighters.size(); ++i)
        if (battle.fighters[i].object == object) return i;
    return std::nullopt;
}

std::optional<std::size_t> namedSlot(const state::BattleState& battle, script::runtime::ScriptRuntime& runtime,
                                     const ScriptValue* args, std::uint32_t count, std::uint32_t index) {
    return slotOf(battle, namedObject(runtime, args, count, index));
}

// An unknown code gives an empty view here, while state::sideWord answers "?" for it.
std::string_view sideWord(std::uint8_t side) {
    switch (side) {
    case state::kHeroSide: return "hero";
    case state::kEnemySide: return "enemy";
    case state::kNeutralSide: return "neutral";
    case state::kCivilianSide: return "civilian";
    default: return {};
    }
}

namespace {

// A name without a symbol counts as a variable the object lacks, so the setters go on to create
// it.
VarSlot* variable(ScriptObject& object, std::string_view name) {
    const auto id = script::lookupSymbol(name);
    return id ? script::runtime::findObjectVariable(object, *id) : nullptr;
}

}  // namespace

Status setIntKeepingKind(ScriptObject& object, std::string_view name, std::int32_t value) {
    VarSlot* slot = variable(object, name);
    if (slot == nullptr) return script::runtime::setObjectVar(object, name, {ScriptValue::ofInt(value), VarKind::int_});
    switch (slot->kind) {
    case VarKind::int_:
    // The slot itself stays `any`, so a later setFloatKeepingKind can still store a float in it.
    case VarKind::any: slot->value = ScriptValue::ofInt(value); break;
    case VarKind::float_: slot->value = ScriptValue::ofFloat(static_cast<float>(value)); break;
    case VarKind::bool_: slot->value = ScriptValue::ofBool(value != 0); break;
    default: break;  // a text or object variable keeps its value
    }
    // Success is also returned when a text or object variable kept its old value.
    return {};
}

Status setFloatKeepingKind(ScriptObject& object, std::string_view name, float value) {
    VarSlot* slot = variable(object, name);
    if (slot == nullptr) return script::runtime::setObjectVar(object, name, {ScriptValue::ofFloat(value), VarKind::float_});
    switch (slot->kind) {
    case VarKind::int_: slot->value = ScriptValue::ofInt(script::floatAsInt(value)); break;
    case VarKind::float_:
    case VarKind::any: slot->value = ScriptValue::ofFloat(value); break;
    // The float itself is compared with zero, so 0.4 becomes true.
    case VarKind::bool_: slot->value = ScriptValue::ofBool(value != 0.0f); break;
    default: break;
    }
    return {};
}

std::int32_t intVariable(ScriptObject& object, std::string_view name) {
    const VarSlot* slot = variable(object, name);
    return slot != nullptr ? script::valueAsInt(slot->value) : 0;
}

}  // namespace halvren::battle
