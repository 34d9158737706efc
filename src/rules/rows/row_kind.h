#pragma once

// Every row kind's spec, and the typed face of a kind reached through the
// slot its row type names: its spec, its built-in rows, its parser.

#include "base/result.h"
#include "rules/rows/dispatch.h"
#include "rules/rows/row_spec.h"
#include "rules/rules.h"

namespace halvren::rules {

// Defined in each kind's own file; the dispatch tables list them by slot.
extern const RowKindSpec monsterAttackKind, heroAttackKind, wdelayHeroKind, resistKind, killIconKind, glowKind,
    skillIconKind, weaponSoundKind, fxAsKind, weaponClassKind, weaponFlagsKind, patternKind, medicineKind,
    healBonusKind, actionKind, expLevelKind, idleChatterKind, hiddenWeaponsKind, valueKind, aiProfileKind,
    campaignKind, characterKind, settingKind;
extern const RowKindSpec weaponFxKind, fighterFxKind, abilitiesKind, fighterStrikeKind, aiScoringKind,
    panelPlaceKind, windowsKind, mainMenuKind, exeVideoKind, exeMusicKind, materialKind, postChainKind,
    districtMusicKind, uiSoundsKind, exeAnimsKind, uiEffectsKind, uiAssetsKind, holdPointsKind, speakerKind,
    gridFloorKind, transformKind, midDialogKind, deviceKind, stateEffectKind, repeatTrimKind, canvasKind;

template <class Row>
const RowKindSpec& rowKindSpec() {
    if constexpr (requires { Row::ruleSlot; }) return *ruleKindSpec(Row::ruleSlot);
    else return *extraKindSpec(Row::extraSlot);
}

template <class Row>
RowView<Row> builtinRows() {
    const RowKindSpec& spec = rowKindSpec<Row>();
    const RowList list = spec.builtins ? spec.builtins() : RowList{};
    return {static_cast<const Row*>(list.rows), list.count};
}

template <class Row>
Result<Row> parseRow(script::Arena& arena, const ExprNode& call, const Row* base, RowError& code) {
    Row row;
    HV_TRY(rowKindSpec<Row>().parseRow(arena, call, base, &row, code));
    return row;
}

// For kinds that read no lists: the arena is never touched, so it never
// takes a block.
template <class Row>
Result<Row> parseRow(const ExprNode& call, const Row* base, RowError& code) {
    script::Arena none;
    return parseRow(none, call, base, code);
}

}  // namespace halvren::rules
