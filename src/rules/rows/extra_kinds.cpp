#include "rules/rows/extra_kinds.h"

#include "rules/rows/ability_rows.h"
#include "rules/rows/extra_store.h"
#include "rules/rows/fx_rows.h"
#include "rules/rows/material_rows.h"
#include "rules/rows/menu_rows.h"
#include "rules/rows/music_rows.h"
#include "rules/rows/scene_rows.h"
#include "rules/rows/scoring_rows.h"
#include "rules/rows/ui_rows.h"

namespace halvren::rules {

namespace {

constexpr CanvasRow kBuiltinCanvas{};

template <class Row>
RowList one(const Row& row) {
    return {&row, 1};
}

}  // namespace

const RowKindSpec* extraKindSpecAt(ExtraSlot slot) {
    switch (slot) {
        case ExtraSlot::WeaponFx: return &weaponFxRowSpec();
        case ExtraSlot::FighterFx: return &fighterFxRowSpec();
        case ExtraSlot::Abilities: return &abilitiesRowSpec();
        case ExtraSlot::FighterStrike: return &fighterStrikeRowSpec();
        case ExtraSlot::AiScoring: return &aiScoringRowSpec();
        case ExtraSlot::PanelPlace: return &panelPlaceRowSpec();
        case ExtraSlot::Windows: return &windowsRowSpec();
        case ExtraSlot::MainMenu: return &mainMenuRowSpec();
        case ExtraSlot::ExeVideo: return &exeVideoRowSpec();
        case ExtraSlot::ExeMusic: return &exeMusicRowSpec();
        case ExtraSlot::Material: return &materialRowSpec();
        case ExtraSlot::PostChain: return &postChainRowSpec();
        case ExtraSlot::DistrictMusic: return &districtMusicRowSpec();
        case ExtraSlot::UiSounds: return &uiSoundsRowSpec();
        case ExtraSlot::ExeAnims: return &exeAnimsRowSpec();
        case ExtraSlot::UiEffects: return &uiEffectsRowSpec();
        case ExtraSlot::UiAssets: return &uiAssetsRowSpec();
        case ExtraSlot::HoldPoints: return &holdPointsRowSpec();
        case ExtraSlot::Speaker: return &speakerRowSpec();
        case ExtraSlot::GridFloor: return &gridFloorRowSpec();
        case ExtraSlot::Transform: return &transformRowSpec();
        case ExtraSlot::MidDialog: return &midDialogRowSpec();
        case ExtraSlot::Device: return &deviceRowSpec();
        case ExtraSlot::StateEffect: return &stateEffectRowSpec();
        case ExtraSlot::RepeatTrim: return &repeatTrimRowSpec();
        case ExtraSlot::Canvas: return &canvasRowSpec();
        default: return nullptr;
    }
}

RowList extraKindBuiltInList(ExtraSlot slot) {
    switch (slot) {
        case ExtraSlot::WeaponFx: return builtinWeaponFxRows();
        case ExtraSlot::FighterFx: return builtinFighterFxRows();
        case ExtraSlot::Abilities: return builtinAbilitiesRows();
        case ExtraSlot::FighterStrike: return builtinFighterStrikeRows();
        case ExtraSlot::AiScoring: return builtinAiScoringRows();
        case ExtraSlot::PanelPlace: return builtinPanelPlaceRows();
        case ExtraSlot::Windows: return one(builtinWindowsRow());
        case ExtraSlot::MainMenu: return one(builtinMainMenuRow());
        case ExtraSlot::ExeVideo: return builtinExeVideoRows();
        case ExtraSlot::ExeMusic: return one(builtinExeMusicRow());
        case ExtraSlot::PostChain: return builtinPostChainRows();
        case ExtraSlot::DistrictMusic: return builtinDistrictMusicRows();
        case ExtraSlot::UiSounds: return one(builtinUiSoundsRow());
        case ExtraSlot::ExeAnims: return one(builtinExeAnimsRow());
        case ExtraSlot::UiEffects: return one(builtinUiEffectsRow());
        case ExtraSlot::UiAssets: return one(builtinUiAssetsRow());
        case ExtraSlot::HoldPoints: return builtinHoldPointsRows();
        case ExtraSlot::Speaker: return builtinSpeakerRows();
        case ExtraSlot::GridFloor: return builtinGridFloorRows();
        case ExtraSlot::Transform: return builtinTransformRows();
        case ExtraSlot::MidDialog: return builtinMidDialogRows();
        case ExtraSlot::Device: return builtinDeviceRows();
        case ExtraSlot::StateEffect: return builtinStateEffectRows();
        case ExtraSlot::RepeatTrim: return builtinRepeatTrimRows();
        default: return {};
    }
}

const void* extraKindBuiltInRow(ExtraSlot slot) {
    if (extraKeep(slot) != ExtraKeep::currentRow) return nullptr;
    if (slot == ExtraSlot::Canvas) return &kBuiltinCanvas;
    return extraKindBuiltInList(slot).rows;
}

}  // namespace halvren::rules
