#pragma once

// The HUD strip along the bottom of the play view: the side margins, the
// strip, the party's portraits with their health, the turn number, the
// pressed button, the weapon slot and the shutters over the buttons that
// cannot be used now.

#include <cstdint>

#include "base/result.h"
#include "world/state/view/game_ui_state.h"
#include "world/state/world.h"

struct SDL_Renderer;

namespace halvren::ui {

struct GameUi;

// What the strip needs of the frame target.
struct HudFrame {
    std::uint32_t upscale = 1;
    float marginX = 0.0f, marginY = 0.0f;
};

// The per-tick work (can-act and its sounds, the shutters' slide) when the
// World tick moved, then the margins, the strip, the portraits and their
// health, the turn number in a battle and the pressed button (`input`: the
// hovered and pressed buttons; none draws no pressed frame).
Status drawBattlePanel(GameUi& ui, SDL_Renderer* renderer, world::state::World& world,
                       const world::state::GameUiState* input, const HudFrame& frame);
// The selected hero's hand weapon with its recharge or ammunition count.
Status drawWeaponSlot(GameUi& ui, SDL_Renderer* renderer, world::state::World& world, const HudFrame& frame);
// The shutter frame of every HUD row that has a shutter.
Status drawButtonShutters(GameUi& ui, SDL_Renderer* renderer, const HudFrame& frame);

// The shutters' per-tick step: n ticks (at most 30) towards the open frame
// when enabled, towards the closed one when not; never NaN.
float stepShutter(float position, float openFrame, float closedFrame, bool enabled, std::uint64_t ticks);
// The health bar's pixels under a portrait: hp / max (max below 2 as 1) of
// 38, at most `frameWidth`.
std::int32_t healthBarPixels(std::int32_t hp, std::int32_t maxHp, std::int32_t frameWidth);

}  // namespace halvren::ui
