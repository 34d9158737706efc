/*
 * Defines the Setting row: its fields, its defaults and the comparison of two rows by key. The
 * kind has no built-in rows, so its public spec is a plain copy of the local one.
 */
#include "rules/rows/setting_row.h"

#include <cstddef>
#include <iterator>

#include "rules/rows/row_kind.h"
#include "rules/rows/typed_row.h"

namespace halvren::rules {

namespace {

using F = FieldReader;
using U = FieldUse;
using S = SettingRow;

// The three values each have their own presence flag, whose offset comes second, so a given 0
// differs from no value.
const FieldSpec kSettingFields[] = {
    {"name", F::exactString, U::required, true, offsetof(S, name)},
    {"weapon", F::nameOrId, U::defaulted, true, offsetof(S, weapon)},
    {"weapon_class", F::nameOrIdClass, U::defaulted, true, offsetof(S, weapon)},
    {"int", F::int32, U::optional, false, offsetof(S, intValue), offsetof(S, hasInt)},
    {"float", F::float32, U::optional, false, offsetof(S, floatValue), offsetof(S, hasFloat)},
    {"rgba", F::rgb, U::optional, false, offsetof(S, color), offsetof(S, hasColor)},
};

constexpr S kSettingDefaults{};
constexpr RowKindSpec kSettingSpec{"Setting", sizeof(S), alignof(S), &kSettingDefaults, kSettingFields,
                               std::size(kSettingFields)};

}  // namespace

constexpr RowKindSpec settingKind = kSettingSpec;

// Calls the three-argument overload, which works from the spec's field table; it does not call
// itself.
bool rowKeyEqual(const SettingRow& a, const SettingRow& b) { return rowKeyEqual(kSettingSpec, &a, &b); }

}  // namespace halvren::rules
