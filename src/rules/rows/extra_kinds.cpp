/*
 * Maps an extra slot to its kind's spec and, through the spec, to its built-in list or row. A slot
 * outside the table gives a null spec and an empty list.
 */
#include "rules/rows/extra_kinds.h"

#include "rules/rows/extra_store.h"
#include "rules/rows/row_kind.h"

namespace halvren::rules {

namespace {

// Indexed by slot value, so an entry must move together with its enumerator in ExtraSlot.
constexpr const RowKindSpec* kExtraSpecs[extraSlotCount] = {
    &weaponFxKind,   &fighterFxKind,  &abilitiesKind, &fighterStrikeKind, &aiScoringKind,  &panelPlaceKind,
    &windowsKind,    &mainMenuKind,   &exeVideoKind,  &exeMusicKind,      &materialKind,   &postChainKind,
    &districtMusicKind, &uiSoundsKind, &exeAnimsKind, &uiEffectsKind,     &uiAssetsKind,   &holdPointsKind,
    &speakerKind,    &gridFloorKind,  &transformKind, &midDialogKind,     &deviceKind,     &stateEffectKind,
    &repeatTrimKind, &canvasKind,
};

// The canvas has no built-in list, only the row a project without one draws in.
constexpr CanvasRow kBuiltinCanvas{};

}  // namespace

const RowKindSpec* extraKindSpecAt(ExtraSlot slot) {
    const auto i = static_cast<std::size_t>(slot);
    return i < extraSlotCount ? kExtraSpecs[i] : nullptr;
}

RowList extraKindBuiltInList(ExtraSlot slot) {
    const RowKindSpec* spec = extraKindSpecAt(slot);
    return spec && spec->builtins ? spec->builtins() : RowList{};
}

const void* extraKindBuiltInRow(ExtraSlot slot) {
    // Kinds kept as lists get null here even when they have built-in rows.
    if (extraKeep(slot) != ExtraKeep::currentRow) return nullptr;
    if (slot == ExtraSlot::Canvas) return &kBuiltinCanvas;
    // The first row of the built-in list serves as the current row.
    return extraKindBuiltInList(slot).rows;
}

}  // namespace halvren::rules
