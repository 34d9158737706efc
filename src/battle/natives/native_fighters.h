#pragma once

// What the battle and fighter natives share: the World they run in, the
// fighter a row names and its slot, and variable writes that keep the
// variable's declared kind.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "base/result.h"
#include "battle/state/battle_state.h"
#include "script/runtime/object.h"
#include "script/value.h"
#include "world/state/world.h"

namespace halvren::battle {

// The running battle of the native's World (its context): none outside a battle.
state::BattleState* runningBattle(void* context);

// The object an argument names: a text through objectByName (no miss
// counted), or an object reference; none for other kinds and past the count.
script::runtime::ScriptObject* namedObject(script::runtime::ScriptRuntime& runtime, const script::ScriptValue* args,
                                           std::uint32_t count, std::uint32_t index);
// The first fighter slot whose object it is.
std::optional<std::size_t> slotOf(const state::BattleState& battle, const script::runtime::ScriptObject* object);
// The slot of the fighter the first argument names.
std::optional<std::size_t> namedSlot(const state::BattleState& battle, script::runtime::ScriptRuntime& runtime,
                                     const script::ScriptValue* args, std::uint32_t count, std::uint32_t index = 0);

// "hero", "enemy", "neutral", "civilian"; empty for another code.
std::string_view sideWord(std::uint8_t side);

// The variable of that name set to the number in its declared kind (an int
// variable gets it truncated, a float one as a float); a missing variable
// is made an int or a float by the number given. OutOfMemory.
Status setIntKeepingKind(script::runtime::ScriptObject& object, std::string_view name, std::int32_t value);
Status setFloatKeepingKind(script::runtime::ScriptObject& object, std::string_view name, float value);
// The variable read as an int (accessor rules); 0 when missing.
std::int32_t intVariable(script::runtime::ScriptObject& object, std::string_view name);

// A battle-log line, when the log is on.
template <class... Parts>
void logLine(state::BattleState& battle, const Parts&... parts) {
    if (battle.log) battle.log->line(parts...);
}

// Each family's bodies, entered by battle::registerBattleNatives.
void addBattleFlowNatives();
void addFighterStateNatives();
void addFighterStatNatives();

}  // namespace halvren::battle
