/*
 * Defines the Value row, which sets one numeric rule constant, and looks constants up in a rule
 * set. The word table turns a script's `name` into a ValueKey, the built-in rows give each key its
 * stock number, and ruleValue scans the rows for a key.
 */
#include "rules/rows/value_row.h"

#include <cstddef>

#include "rules/rows/row_kind.h"

namespace halvren::rules {

namespace {

// The numbers must equal the ValueKey values. The array has a fixed size, so a key added without
// its word would leave a blank entry at the end, not a compile error.
constexpr RowWord kValueKeyWords[valueKeyCount] = {
    {"idle_ticks", 0}, {"party_max", 1},  {"kill_exp_pm", 2}, {"level_points", 3},  {"stat_cap", 4},
    {"skill_step", 5}, {"crit_pm", 6},    {"rage_pm", 7},     {"side_bonus", 8},    {"back_bonus", 9},
    {"counter_step", 10}, {"lose_on_hero_death", 11},
};
constexpr RowWordTable kValueKeyTable{kValueKeyWords, valueKeyCount};

// The first member, the note, is empty. A missing row here would be filled with zeros, and so
// become a second idle_ticks row.
constexpr ValueRow kBuiltinValueRows[valueKeyCount] = {
    {{}, 1800, ValueKey::idle_ticks}, {{}, 6, ValueKey::party_max},     {{}, 200, ValueKey::kill_exp_pm},
    {{}, 5, ValueKey::level_points},  {{}, 100, ValueKey::stat_cap},    {{}, 10, ValueKey::skill_step},
    {{}, 1200, ValueKey::crit_pm},    {{}, 2000, ValueKey::rage_pm},    {{}, 2, ValueKey::side_bonus},
    {{}, 4, ValueKey::back_bonus},    {{}, 10, ValueKey::counter_step}, {{}, 1, ValueKey::lose_on_hero_death},
};

constexpr ValueRow kValueDefaults{};

const FieldSpec kValueFields[] = {
    {"note", FieldReader::string, FieldUse::note, false, offsetof(ValueRow, note)},
    {"value", FieldReader::int32, FieldUse::required, false, offsetof(ValueRow, value)},
    {"name", FieldReader::word, FieldUse::required, true, offsetof(ValueRow, key), 0, 1, &kValueKeyTable},
};

constexpr RowKindSpec kValueSpec{"Value",     sizeof(ValueRow), alignof(ValueRow), &kValueDefaults,
                             kValueFields, 3};

}  // namespace

const RowWordTable& valueKeyWords() { return kValueKeyTable; }
constexpr RowKindSpec valueKind = withBuiltins(kValueSpec, builtinList<kBuiltinValueRows>);


// The first row with the key wins, and a stored 0 is returned as a real value. With only the
// built-in rows, party_max gives 6; the fallback serves a rule set without the key.
std::int32_t ruleValue(const Rules& rules, ValueKey key, std::int32_t fallback) {
    for (const ValueRow& row : rules.view<ValueRow>())
        if (row.key == key) return row.value;
    return fallback;
}

std::int32_t ruleValue(ValueKey key, std::int32_t fallback) { return ruleValue(activeRules(), key, fallback); }

// The note and the value play no part: two rows for the same constant are equal whatever they set.
bool rowKeyEqual(const ValueRow& a, const ValueRow& b) { return a.key == b.key; }

}  // namespace halvren::rules
