#pragma once

// A fighter's, or a battle class's, special battle abilities.

#include <cstdint>
#include <string_view>

#include "rules/rows/extra_slots.h"
#include "rules/rows/row_spec.h"
#include "rules/rules.h"

namespace halvren::rules {

enum class ScriptFieldKind : std::uint8_t { int_ = 0, float_ = 1, bool_ = 2, string = 3 };

struct ScriptFieldValue {
    ScriptFieldKind kind = ScriptFieldKind::int_;
    std::int32_t i = 0;
    float f = 0;
    bool b = false;
    std::string_view s;
};

struct ScriptField {
    std::string_view name;
    ScriptFieldValue value;
};

// A component attached to the fighter for each battle, with its field values.
struct FighterScript {
    std::string_view name;
    script::Span<ScriptField> fields;
};

// A tile relative to the fighter.
struct AbilityTile {
    std::int32_t right = 0;
    std::int32_t ahead = 0;
};

struct AbilityGuard {
    std::int32_t div = 0;
    std::int32_t min = 0;
    float cone = 0;
};

struct AbilityArms {
    std::string_view blocked;
    AbilityTile left;
    AbilityTile right;
};

struct AbilityPairIds {
    std::int32_t first = 0;
    std::int32_t second = 0;
};

// The weapon pairs: two names and one id pair per pair, the names kept only
// when some item was given by name.
struct AbilityPairs {
    script::Span<std::string_view> names;
    script::Span<AbilityPairIds> ids;
};

struct AbilitiesRow {
    static constexpr ExtraSlot extraSlot = ExtraSlot::Abilities;
    std::string_view heals;
    std::string_view dodge;
    script::Span<FighterScript> scripts;
    std::string_view className;
    AbilityPairs pairs;
    AbilityArms arms;
    bool hasArms = false;
    std::string_view avenger;
    NameOrId fighter;
    float stand = 0;
    bool hasStand = false;
    AbilityGuard guard;
    bool hasGuard = false;
    AbilityTile openFrom;
    bool hasOpenFrom = false;
    std::int32_t firstInMode = 0;
    std::int32_t battleClass = 0;
    bool standAfterMove = false;
    bool immobile = false;
    bool doubleTurn = false;
    bool doubleStrike = false;
    bool killCredit = true;
    bool noPush = false;
    bool invisible = false;
    bool leaves = false;
    bool monitor = false;
    bool noHands = false;
    bool battleOnly = false;
};


// OutOfMemory from the pairs, names or scripts arrays.

}  // namespace halvren::rules
