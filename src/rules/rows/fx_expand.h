#pragma once

// Code steps replaced by the built-in steps of their coded effects, before
// the effect rows are installed.

#include "rules/rows/fx_rows.h"

namespace halvren::rules {

struct ExtraRulesBuilder;

// The program's own rows in lookup order, already expanded.
RowList builtinWeaponFxList();
RowList builtinFighterFxList();

// The built-in steps a code step stands for; null (the step is kept) for a
// number that names no effect.
const FxStepList* codedEffectSteps(CodedEffect effect);

// Only OutOfMemory can fail. The old step arrays stay in the arena.
Result<WeaponFxRow> expandWeaponFxRow(script::Arena& arena, const WeaponFxRow& row);
Result<FighterFxRow> expandFighterFxRow(script::Arena& arena, const FighterFxRow& row);

// Every WeaponFx row of the builder, then every FighterFx row, in place.
Status expandEffectRows(script::Arena& arena, ExtraRulesBuilder& builder);

}  // namespace halvren::rules
