/*
 * Describes the weapon and fighter effect rows as data. For each row struct a table of field specs
 * gives the script name, reader, use and byte offset of its fields, and a RowKindSpec joins that
 * table to the row's size, alignment and defaults. The two kinds at the end are these specs
 * combined with the built-in rows.
 */
#include "rules/rows/fx_rows.h"

#include <cstddef>

#include "rules/rows/fx_expand.h"
#include "rules/rows/fx_forms.h"
#include "rules/rows/row_forms.h"
#include "rules/rows/row_kind.h"

namespace halvren::rules {

namespace {

using F = FieldReader;
using U = FieldUse;

const WeaponFxRow kWeaponFxDefaults{};
// id and id_class point at the same NameOrId, as do who and who_class, so two script fields fill
// one member. launch also names its present flag, whose offset is counted from the start of the
// row, hence the sum.
const FieldSpec kWeaponFxFields[] = {
    {"id", F::nameOrId, U::required, true, offsetof(WeaponFxRow, id)},
    {"id_class", F::nameOrIdClass, U::defaulted, true, offsetof(WeaponFxRow, id)},
    {"who", F::nameOrId, U::defaulted, true, offsetof(WeaponFxRow, who)},
    {"who_class", F::nameOrIdClass, U::defaulted, true, offsetof(WeaponFxRow, who)},
    {"pre", F::list, U::defaulted, false, offsetof(WeaponFxRow, pre), 0, 4, nullptr, &fxStepCodec},
    {"shot", F::list, U::defaulted, false, offsetof(WeaponFxRow, shot), 0, 4, nullptr, &fxStepCodec},
    {"flash", F::list, U::defaulted, false, offsetof(WeaponFxRow, flash), 0, 4, nullptr, &fxStepCodec},
    {"hit", F::list, U::defaulted, false, offsetof(WeaponFxRow, hit), 0, 4, nullptr, &fxStepCodec},
    {"launch", F::record, U::optional, false, offsetof(WeaponFxRow, launch),
     offsetof(WeaponFxRow, launch) + offsetof(FxLaunchField, present), 4, nullptr, nullptr, &fxLaunchKind},
};
// The 9 is the length of kWeaponFxFields and has to change with it.
constexpr RowKindSpec kWeaponFxSpec{"WeaponFx",      sizeof(WeaponFxRow), alignof(WeaponFxRow), &kWeaponFxDefaults,
                                kWeaponFxFields, 9};

const FighterFxRow kFighterFxDefaults{};
const FieldSpec kFighterFxFields[] = {
    {"fighter", F::nameOrId, U::required, true, offsetof(FighterFxRow, fighter)},
    {"fighter_class", F::nameOrIdClass, U::defaulted, true, offsetof(FighterFxRow, fighter)},
    {"weapon", F::nameOrId, U::defaulted, true, offsetof(FighterFxRow, weapon)},
    {"weapon_class", F::nameOrIdClass, U::defaulted, true, offsetof(FighterFxRow, weapon)},
    {"pre", F::list, U::defaulted, false, offsetof(FighterFxRow, pre), 0, 4, nullptr, &fxStepCodec},
    {"hit", F::list, U::defaulted, false, offsetof(FighterFxRow, hit), 0, 4, nullptr, &fxStepCodec},
    {"second", F::list, U::defaulted, false, offsetof(FighterFxRow, second), 0, 4, nullptr, &fxStepCodec},
};
// The 7 likewise follows kFighterFxFields.
constexpr RowKindSpec kFighterFxSpec{"FighterFx",      sizeof(FighterFxRow), alignof(FighterFxRow), &kFighterFxDefaults,
                                 kFighterFxFields, 7};

}  // namespace

constexpr RowKindSpec weaponFxKind = withBuiltins(kWeaponFxSpec, builtinWeaponFxList),
                      fighterFxKind = withBuiltins(kFighterFxSpec, builtinFighterFxList);

}  // namespace halvren::rules
