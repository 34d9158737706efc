#pragma once

// The slots of the extra row kinds and how each keeps its rows.

#include <cstddef>
#include <cstdint>

namespace halvren::rules {

// The 26 extra row kinds, in slot order.
enum class ExtraSlot : std::uint8_t {
    WeaponFx, FighterFx, Abilities, FighterStrike, AiScoring, PanelPlace, Windows, MainMenu, ExeVideo, ExeMusic,
    Material, PostChain, DistrictMusic, UiSounds, ExeAnims, UiEffects, UiAssets, HoldPoints, Speaker, GridFloor,
    Transform, MidDialog, Device, StateEffect, RepeatTrim, Canvas,
};
constexpr std::size_t extraSlotCount = 26;

// How the store keeps a kind: the builder's list as it is, a list that
// replaces the built-in one at install, or one current row.
enum class ExtraKeep : std::uint8_t { list, installedList, currentRow };
ExtraKeep extraKeep(ExtraSlot slot);

}  // namespace halvren::rules
