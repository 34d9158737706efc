#pragma once

// Readers of the item, area and target variables the interaction code
// uses; each keeps its name's id once a script interned it, never interning.

#include <cstdint>
#include <string_view>

#include "script/runtime/object.h"

namespace halvren::world {

using script::runtime::VarNameCache;

// The variable readers' int: 0 for a missing variable.
std::int32_t slotInt(const script::runtime::VarSlot* slot);
// A string variable's text; empty for a missing or non-string one.
std::string_view slotText(const script::runtime::VarSlot* slot);
// Writes an int in the slot's declared kind (int or float); others are left alone.
void storeIntByKind(script::runtime::VarSlot* slot, std::int32_t value);

script::runtime::VarSlot* hpSlot(script::runtime::ScriptObject& object);
std::int32_t hpValue(script::runtime::ScriptObject& object);
void setHp(script::runtime::ScriptObject& object, std::int32_t value);
script::runtime::VarSlot* maxHpSlot(script::runtime::ScriptObject& object);
std::int32_t maxHpValue(script::runtime::ScriptObject& object);
std::int32_t genderValue(script::runtime::ScriptObject& object);

script::runtime::VarSlot* actionSlot(script::runtime::ScriptObject& object);
std::int32_t actionValue(script::runtime::ScriptObject& object);
// Slot 0 is `action`, slot N `action<N>`; -1 for a missing `action<N>`.
std::int32_t actionNumber(script::runtime::ScriptObject& object, std::uint8_t slot);
std::int32_t isLevelSwitch(script::runtime::ScriptObject& object);
std::int32_t cntItmValue(script::runtime::ScriptObject& object);
script::runtime::VarSlot* itm1Slot(script::runtime::ScriptObject& object);


}  // namespace halvren::world
