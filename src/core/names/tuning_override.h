#pragma once

// A fighter's own value of an engine tunable from the Setting rows, and the variable readers beside it.

#include <cstdint>
#include <string_view>

#include "classic/object_row_cache.h"
#include "script/runtime/object.h"

namespace halvren::core {

enum class OverrideKind : std::uint8_t { integer = 0, real = 1, colour = 2 };

struct TuningOverride {
    std::uint32_t bits = 0;  // the int, the float's bits, or the colour's three bytes, first lowest
    OverrideKind kind = OverrideKind::integer;
    bool found = false;
    std::int32_t intValue() const { return static_cast<std::int32_t>(bits); }
    float floatValue() const;
};

// The best Setting row of the exact tunable name for the key: 3 the object
// name, 2 the class name or an alias, 1 the classic id of a row without a
// fighter name; the first of equal scores wins, and a best row without a
// value leaves nothing found.
TuningOverride fighterTuningOverride(std::string_view tunable, const classic::ObjectRowKey& key);

// The shocker's values for the striking weapon: the fighter's own Setting
// value first (an int or float; a colour is ignored) when the key is valid,
// then the tuning table (`attack_shocker_light_level` 500,
// `attack_shocker_light_range` 600, `attack_shocker_shocked_timeout` 30).
float shockerLightLevel(const classic::ObjectRowKey& key, bool keyValid);
float shockerLightRange(const classic::ObjectRowKey& key, bool keyValid);
std::int32_t shockerShockedTimeout(const classic::ObjectRowKey& key, bool keyValid);

// A value read as an int: ints as they are, floats truncated (0 past 2^63
// or not a number), texts trimmed and read as decimal (0 when they do not
// read), bools 1 or 0, anything else 0.
std::int64_t answerAsInt(const script::ScriptValue& value);
// A variable read so; a missing variable 0.
std::int64_t variableAsInt(const script::runtime::VarSlot* slot);

// `turn`'s slot, none when missing.
script::runtime::VarSlot* turnSlot(script::runtime::ScriptObject& object);
// `state` read as an int by the answer rule; 0 when missing.
std::int32_t actorState(script::runtime::ScriptObject& object);

}  // namespace halvren::core
