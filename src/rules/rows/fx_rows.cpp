#include "rules/rows/fx_rows.h"

#include <cstddef>
#include <string>

#include "rules/rows/fx_print.h"
#include "rules/rows/row_forms.h"

namespace halvren::rules {

namespace {

using F = FieldReader;
using U = FieldUse;

Result<FxStepList> readSteps(script::Arena& arena, const ExprNode& node, RowError& code) {
    return parseFxSteps(node, arena, code);
}

Result<FxLaunchField> readLaunchField(script::Arena& arena, const ExprNode& value, RowError& code) {
    HV_TRY_ASSIGN(FxLaunch launch, parseFxLaunch(arena, value, code));
    return FxLaunchField{launch, true};
}

void writeLaunchField(std::string& out, const FxLaunchField& field) { writeFxLaunch(out, field.value); }

constexpr FieldCodec kStepsCodec = fieldCodec<FxStepList, readSteps, writeFxSteps>();
constexpr FieldCodec kLaunchCodec = fieldCodec<FxLaunchField, readLaunchField, writeLaunchField>();

const WeaponFxRow kWeaponFxDefaults{};
const FieldSpec kWeaponFxFields[] = {
    {"id", F::nameOrId, U::required, true, offsetof(WeaponFxRow, id)},
    {"id_class", F::nameOrIdClass, U::defaulted, true, offsetof(WeaponFxRow, id)},
    {"who", F::nameOrId, U::defaulted, true, offsetof(WeaponFxRow, who)},
    {"who_class", F::nameOrIdClass, U::defaulted, true, offsetof(WeaponFxRow, who)},
    {"pre", F::custom, U::defaulted, false, offsetof(WeaponFxRow, pre), 0, 4, nullptr, &kStepsCodec},
    {"shot", F::custom, U::defaulted, false, offsetof(WeaponFxRow, shot), 0, 4, nullptr, &kStepsCodec},
    {"flash", F::custom, U::defaulted, false, offsetof(WeaponFxRow, flash), 0, 4, nullptr, &kStepsCodec},
    {"hit", F::custom, U::defaulted, false, offsetof(WeaponFxRow, hit), 0, 4, nullptr, &kStepsCodec},
    {"launch", F::custom, U::optional, false, offsetof(WeaponFxRow, launch),
     offsetof(WeaponFxRow, launch) + offsetof(FxLaunchField, present), 4, nullptr, &kLaunchCodec},
};
const RowKindSpec kWeaponFxSpec{"WeaponFx",      sizeof(WeaponFxRow), alignof(WeaponFxRow), &kWeaponFxDefaults,
                                kWeaponFxFields, 9};

const FighterFxRow kFighterFxDefaults{};
const FieldSpec kFighterFxFields[] = {
    {"fighter", F::nameOrId, U::required, true, offsetof(FighterFxRow, fighter)},
    {"fighter_class", F::nameOrIdClass, U::defaulted, true, offsetof(FighterFxRow, fighter)},
    {"weapon", F::nameOrId, U::defaulted, true, offsetof(FighterFxRow, weapon)},
    {"weapon_class", F::nameOrIdClass, U::defaulted, true, offsetof(FighterFxRow, weapon)},
    {"pre", F::custom, U::defaulted, false, offsetof(FighterFxRow, pre), 0, 4, nullptr, &kStepsCodec},
    {"hit", F::custom, U::defaulted, false, offsetof(FighterFxRow, hit), 0, 4, nullptr, &kStepsCodec},
    {"second", F::custom, U::defaulted, false, offsetof(FighterFxRow, second), 0, 4, nullptr, &kStepsCodec},
};
const RowKindSpec kFighterFxSpec{"FighterFx",      sizeof(FighterFxRow), alignof(FighterFxRow), &kFighterFxDefaults,
                                 kFighterFxFields, 7};

}  // namespace

const RowKindSpec& weaponFxRowSpec() { return kWeaponFxSpec; }
const RowKindSpec& fighterFxRowSpec() { return kFighterFxSpec; }

Result<WeaponFxRow> parseWeaponFxRow(script::Arena& arena, const ExprNode& call, const WeaponFxRow* base,
                                     RowError& code) {
    return parseRowAs(kWeaponFxSpec, arena, call, base, code);
}

Result<FighterFxRow> parseFighterFxRow(script::Arena& arena, const ExprNode& call, const FighterFxRow* base,
                                       RowError& code) {
    return parseRowAs(kFighterFxSpec, arena, call, base, code);
}

}  // namespace halvren::rules
