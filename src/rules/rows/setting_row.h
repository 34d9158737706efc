#pragma once

// A project's tunable setting: global when it names no object, else an
// override for that object.

#include <cstdint>
#include <string_view>

#include "base/result.h"
#include "rules/rows/row_call.h"
#include "rules/rows/row_spec.h"
#include "rules/rules.h"

namespace halvren::rules {

struct SettingRow {
    static constexpr RuleSlot ruleSlot = RuleSlot::Setting;
    std::string_view name;  // the tunable, exact
    NameOrId weapon;        // empty for a global row
    std::int32_t intValue = 0;
    bool hasInt = false;
    float floatValue = 0;
    bool hasFloat = false;
    RowRgb color;
    bool hasColor = false;
};

// Name exactly, then the weapon's id, then its name ASCII case-insensitively.
bool rowKeyEqual(const SettingRow& a, const SettingRow& b);


// `name` (a string) is required even with a base and `weapon` never comes
// from it; the three values come from the row, else the base, else absent.

}  // namespace halvren::rules
