#pragma once

// The large centred messages of the play view: the scene's caption strip
// (SIGNATURE_ON), the turn banners "Player Turn" and "Enemy Turn", and the
// results "Victory" and "Game Over".

#include <cstdint>
#include <string_view>

#include "base/result.h"
#include "render/scene/text_draw.h"
#include "world/state/view/game_ui_state.h"

struct SDL_Renderer;

namespace halvren::classic {
struct ClassicTextTable;
}
namespace halvren::world::state {
struct World;
}

namespace halvren::ui {

struct GameUi;

// The caption's alpha at `seconds` after SIGNATURE_ON: shown from 2 to 8 s,
// fading in over the first second and out over the last; below 0: not shown.
float captionAlpha(float seconds);

// What the banner pass draws this frame.
enum class BannerKind : std::uint8_t { none, gameOver, victory, turn };
struct BannerLook {
    BannerKind kind = BannerKind::none;
    std::string_view text;
    float x = 320.0f, y = 0.0f, scale = 1.0f;
    render::TextColour colour;
    float brightness = 1.0f;  // game over and victory
    float alpha = 1.0f;       // the turn banner
};

struct BannerInputs {
    const world::state::World& world;
    const classic::ClassicTextTable* texts = nullptr;
    bool reportOpen = false;        // the battle report covers the victory
    bool gameOverCaptured = false;  // the game-over screen has taken over
};

// One frame of the banner state: follows the battle's phase (a banner
// starts on a change from the player's turn to the enemy's or back, after a
// phase was seen), steps the running banner once per world tick since its
// last step, and says what to draw.
BannerLook stepTurnBanner(world::state::TurnBanner& banner, const BannerInputs& inputs);

// The caption frame of the signature strip at (0, 440), faded by its time.
Status fadeBanner(GameUi& ui, SDL_Renderer* renderer, const world::state::World& world, std::uint32_t upscale);

// stepTurnBanner's look drawn in the message font.
Status drawBannerLook(GameUi& ui, SDL_Renderer* renderer, const BannerLook& look);

}  // namespace halvren::ui
