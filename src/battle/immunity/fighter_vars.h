#pragma once

// Variable accessors of fighters and weapons the strike and the death rules read.

#include <cstdint>
#include <string_view>

#include "script/runtime/object.h"

namespace halvren::battle::immunity {

script::runtime::VarSlot* luckSlot(script::runtime::ScriptObject& object);
script::runtime::VarSlot* rageSlot(script::runtime::ScriptObject& object);
script::runtime::VarSlot* maxRageSlot(script::runtime::ScriptObject& object);
script::runtime::VarSlot* enemiesKilledSlot(script::runtime::ScriptObject& object);
script::runtime::VarSlot* hpSlot(script::runtime::ScriptObject& object);
script::runtime::VarSlot* blastWeaponSlot(script::runtime::ScriptObject& object);
// As ints by the answer rule; 0 when missing.
std::int64_t rageValue(script::runtime::ScriptObject& object);
std::int64_t maxRageValue(script::runtime::ScriptObject& object);
std::int64_t enemiesKilledValue(script::runtime::ScriptObject& object);

// A variable read as an int: ints as they are, floats truncated (0 past
// 2^63 or not a number), texts trimmed and read as decimal, bools 1 or 0.
std::int64_t slotAsInt(const script::runtime::VarSlot* slot);
// Stores in the variable's declared kind: an int variable gets the value
// saturated to 32 bits, a float one its float; other kinds are left alone.
void storeNumberKeepingKind(script::runtime::VarSlot* slot, std::int64_t value);

}  // namespace halvren::battle::immunity
