/*
 * Finds an object's variable by name and writes whole numbers into variables without changing
 * their declared kind, so a float variable stays a float.
 */
#include "world/natives/native_values.h"

#include "script/symbols.h"

namespace halvren::world {

using script::ScriptValue;
using script::VarKind;

script::runtime::VarSlot* namedVariable(script::runtime::ScriptObject& object, std::string_view name) {
    const std::optional<script::SymbolId> id = script::lookupSymbol(name);
    // A text that is no symbol cannot name a variable, so the object is not searched.
    return id ? script::runtime::findObjectVariable(object, *id) : nullptr;
}

void storeIntKeepingKind(script::runtime::VarSlot* slot, std::int32_t value) {
    if (slot == nullptr) return;
    switch (slot->kind) {
        case VarKind::int_: slot->value = ScriptValue::ofInt(value); return;
        case VarKind::float_: slot->value = ScriptValue::ofFloat(static_cast<float>(value)); return;
        case VarKind::bool_: slot->value = ScriptValue::ofBool(value != 0); return;
        // The present value decides: 2.5 overwritten with 3 becomes 3.0, while an int becomes 3.
        case VarKind::any:
            slot->value = slot->value.kind == script::ValueKind::float_ ? ScriptValue::ofFloat(static_cast<float>(value))
                                                                         : ScriptValue::ofInt(value);
            return;
        default: return;
    }
}

}  // namespace halvren::world
