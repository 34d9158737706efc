#pragma once

// What the play view draws itself over the scene: the level's screen filter,
// the fighters' health bars and state words, the object timers, the combat
// texts, the debug battle line, the letterbox and fade, and the notice line.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.h"
#include "battle/state/battle_state.h"
#include "classic/classic_texts.h"
#include "rules/rows/material_rows.h"
#include "ui/screens.h"
#include "world/state/world.h"

struct SDL_Renderer;

namespace halvren::render {
struct TextFont;
}

namespace halvren::ui {

// Effective zoom, the world layer's factor, the background point at the
// target's top left and the pointer's world point.
struct PlayGeometry {
    float zoom = 1.0f;
    std::uint32_t layerFactor = 1;
    float offsetX = 0.0f, offsetY = 0.0f;
    world::state::Vec2 pointer;
};
struct PlayGeometryInputs {
    float zoom = 1.0f, worldZoom = 1.0f;
    std::uint32_t factor = 1;
    float marginX = 0.0f, marginY = 0.0f;
    float scrollX = 0.0f, scrollY = 0.0f;
    world::state::Vec2 viewOffset;
    world::state::Vec2 pointer;
};
PlayGeometry playGeometry(const PlayGeometryInputs& in);

// The level's PostChain row: by the level's name, else by the name its
// battle location pairs it with, else the first unnamed row; none else.
const rules::PostChainRow* levelPostChain(std::string_view levelName);

// The fighter's state words joined with " + " (96 bytes at most, a word
// that no longer fits ending the list).
using StateWords = std::array<char, 96>;
std::string_view fighterStateWords(StateWords& buffer, const battle::state::FighterSlot& slot,
                                   const classic::ClassicTextTable* table);

// The debug battle line of the phase (a line past 160 bytes becomes the
// phase's plain word).
using BattleLineBuffer = std::array<char, 160>;
std::string_view debugBattleLine(BattleLineBuffer& buffer, world::state::World& world,
                                 const battle::state::BattleState& battle);

// The health bar's fill width for hit points of a maximum.
float healthBarWidth(std::int32_t hp, std::int32_t maxHp);

// Steps 5 to 8 over the scene: each fighter's bars (with the hud layer) and
// state words, the timers, the combat texts and (with the hud layer) the
// debug battle line. Without a font the words go in the debug font and the
// timers and combat texts are not drawn.
struct BattleOverlaySources {
    world::state::World& world;
    const render::TextFont* font = nullptr;
    const classic::ClassicTextTable* texts = nullptr;
    float offsetX = 0.0f, offsetY = 0.0f;
    bool hud = false;
};
Status drawWorldOverlays(SDL_Renderer* renderer, const BattleOverlaySources& sources);

// The letterbox bars and the fade over the whole target of width × height.
Status drawLetterboxAndFade(SDL_Renderer* renderer, const world::state::World& world, float width, float height);
// The fade's alpha: clamped to 0..1 first, then trunc(fade × 255).
std::uint8_t fadeAlpha(float fade);

// The notice the World asked for, kept two seconds from the frame that took it.
void takeNotice(world::state::World& world, StatusMessage& notice, std::uint64_t nowMs);
// Centred on x 320 at y 380 while it lasts.
Status drawNoticeLine(SDL_Renderer* renderer, const StatusMessage& notice, std::uint64_t nowMs);

}  // namespace halvren::ui
