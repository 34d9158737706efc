/*
 * Turns the world's battle and game-over state into at most one large message per frame, and draws
 * the timed caption strip as a separate pass. drawTurnBanner collects the inputs, stepTurnBanner
 * advances the TurnBanner kept in the play view and returns a BannerLook, and drawBannerLook puts
 * that look on screen. Results are computed afresh from tick counters, while a turn banner is a
 * running text record that has to be stepped. Time is counted in world ticks, with 30 taken as one
 * second.
 */
#include "ui/hud/turn_banners.h"

#include <SDL3/SDL.h>

#include <algorithm>

#include "app/config/tuning.h"
#include "base/log.h"
#include "battle/state/battle_state.h"
#include "battle/texts/combat_texts.h"
#include "classic/classic_texts.h"
#include "core/item_queries.h"
#include "render/scene/sprite_frames.h"
#include "ui/draw_frame.h"
#include "ui/screens.h"
#include "ui/screens/frame_view.h"
#include "ui/screens/play_pieces.h"
#include "ui/ui_assets.h"
#include "world/levels/game_view.h"
#include "world/state/view/play_view.h"
#include "world/state/world.h"

namespace halvren::ui {

namespace {

using battle::state::BattlePhase;

constexpr config::TunableKey kGameOverColour{"cftGameOver"};
constexpr config::TunableKey kVictoryColour{"cftVictory"};
// Ids into the classic text table; the English words given where they are used are the fallbacks.
constexpr std::uint32_t kGameOverText = 500, kVictoryText = 501, kPlayerTurnText = 517, kEnemyTurnText = 518;
constexpr float kResultScale = 2.25f;

// Maps channels of 0 to 255 onto 0 to 1, so the default victory red of 90 becomes about 0.35.
render::TextColour colourOf(config::TunableColor c) {
    return {static_cast<float>(c.red) / 255.0f, static_cast<float>(c.green) / 255.0f,
            static_cast<float>(c.blue) / 255.0f};
}

// "Game Over" or "Victory", at a brightness of at most 1.
BannerLook resultLook(const BannerInputs& in, bool victory, float brightness) {
    BannerLook look;
    look.kind = victory ? BannerKind::victory : BannerKind::gameOver;
    look.text = victory ? core::textByIdIn(in.texts, kVictoryText, "Victory")
                        : core::textByIdIn(in.texts, kGameOverText, "Game Over");
    look.y = victory ? 240.0f : 220.0f;
    look.scale = kResultScale;
    look.colour = victory ? colourOf(config::tunableColor(kVictoryColour, {90, 174, 170}))
                          : colourOf(config::tunableColor(kGameOverColour, {240, 64, 64}));
    // Callers pass ticks / 30, which keeps growing: 15 ticks give 0.5, and from 30 ticks on the
    // cap holds it at 1.
    look.brightness = std::min(brightness, 1.0f);
    return look;
}

// Builds the record that stepTurnBanner then advances. Its place on screen is not taken from here:
// the look uses x 320 and a y worked out from the elapsed value.
world::state::TextEffect bannerText(const BannerInputs& in, bool enemy) {
    const std::string_view text = enemy ? core::textByIdIn(in.texts, kEnemyTurnText, "Enemy Turn")
                                        : core::textByIdIn(in.texts, kPlayerTurnText, "Player Turn");
    return battle::makeCombatText(0.0f, 0.0f, 0.0f, text,
                                  enemy ? battle::CombatTextKind::monster_turn : battle::CombatTextKind::player_turn);
}

// Colour and alpha by the record's phase: white fading in, a flash from
// white to the colour, the colour held, the colour fading out.
void turnColour(const world::state::TextEffect& text, BannerLook& look) {
    const render::TextColour own{static_cast<float>(text.colour[0]) / 255.0f, static_cast<float>(text.colour[1]) / 255.0f,
                                 static_cast<float>(text.colour[2]) / 255.0f};
    const float a = text.progress;
    switch (text.phase) {
    case world::state::TextEffectPhase::rising:
        look.colour = {1.0f, 1.0f, 1.0f};
        look.alpha = a;
        break;
    case world::state::TextEffectPhase::descending:
        // Blends from white at a = 1 down to the own colour at a = 0; an own red of 0.2 with a =
        // 0.5 gives 0.6.
        look.colour = {own.r + a * (1.0f - own.r), own.g + a * (1.0f - own.g), own.b + a * (1.0f - own.b)};
        look.alpha = 1.0f;
        break;
    case world::state::TextEffectPhase::holding:
        look.colour = own;
        look.alpha = 1.0f;
        break;
    case world::state::TextEffectPhase::fading:
        look.colour = own;
        look.alpha = a;
        break;
    }
}

}  // namespace

float captionAlpha(float t) {
    // Written as a negated comparison so that a NaN time also counts as not shown. At exactly 2
    // and 8 seconds the result is 0, which is still a drawn, fully transparent caption.
    if (!(t >= 2.0f) || t > 8.0f) return -1.0f;
    // The two ramps mirror each other: 2.5 s and 7.5 s both give 0.5.
    if (t < 3.0f) return t - 2.0f;
    if (t > 7.0f) return 8.0f - t;
    return 1.0f;
}

// The order of the checks sets the priority: game over, then no battle, then a won or lost battle,
// and last the turn banner. The returned look holds only a view of its text, so draw it before the
// banner or the text table changes.
BannerLook stepTurnBanner(world::state::TurnBanner& banner, const BannerInputs& in) {
    const world::state::World& world = in.world;
    // Returns before the banner is touched, so its record stays as it was. Once the game-over
    // screen has taken over, this is skipped and the battle checks below decide.
    if (world.game_over.on != 0 && !in.gameOverCaptured)
        return resultLook(in, false, static_cast<float>(world.game_over.ticks) / 30.0f);
    if (!world.inBattle || world.battle == nullptr) {
        // Clearing the record also clears phase_seen, so the first phase of the next battle is
        // only noted and starts no banner.
        banner = {};
        return {};
    }
    const battle::state::BattleState& battle = *world.battle;
    const std::uint8_t phase = static_cast<std::uint8_t>(static_cast<std::uint8_t>(battle.phase) & 7u);
    if (banner.phase_seen == 0 || banner.last_phase != phase) {
        // The old values are read before they are overwritten, as the comparisons below need the
        // phase being left.
        const bool seenBefore = banner.phase_seen != 0;
        const std::uint8_t before = banner.last_phase;
        banner.last_phase = phase;
        banner.phase_seen = 1;
        constexpr auto player = static_cast<std::uint8_t>(BattlePhase::player);
        constexpr auto enemy = static_cast<std::uint8_t>(BattlePhase::enemy);
        // Only a direct step between the two turns starts a banner; a change from the player's
        // turn to won, for instance, just records the new phase.
        if (seenBefore && before == player && phase == enemy) {
            banner.text = bannerText(in, true);
            banner.active = 1;
        } else if (seenBefore && before == enemy && phase == player) {
            banner.text = bannerText(in, false);
            banner.active = 1;
        }
        // The step tick is not kept up while no banner runs. Without this reset a new banner would
        // be stepped through all the ticks since the last one and could end at once.
        banner.last_step_tick = world.tick;
    }
    if (battle.phase == BattlePhase::won) {
        // Victory waits 90 ticks, three seconds: tick 91 shows it at brightness 1/30 and tick 120
        // reaches full brightness.
        if (battle.outcome_ticks < 91 || in.reportOpen) return {};
        return resultLook(in, true, static_cast<float>(battle.outcome_ticks - 90) / 30.0f);
    }
    if (battle.phase == BattlePhase::lost) {
        if (in.gameOverCaptured) return {};
        // Defeat has no such wait, so 15 ticks after the outcome the text is already at half
        // brightness.
        return resultLook(in, false, static_cast<float>(battle.outcome_ticks) / 30.0f);
    }
    if (banner.active == 0) return {};
    // A tick counter that went back steps nothing.
    const std::uint64_t steps = world.tick > banner.last_step_tick ? world.tick - banner.last_step_tick : 0;
    // Stored even when the counter went back, so that stepping resumes from the lower value.
    banner.last_step_tick = world.tick;
    // One step per tick keeps the speed independent of the frame rate: a frame that spans three
    // ticks takes three steps. A record that ends midway is cleared and the remaining steps are
    // dropped.
    for (std::uint64_t i = 0; i < steps; ++i)
        if (!world::state::stepTextEffect(banner.text)) {
            banner.text = {};
            banner.active = 0;
            return {};
        }
    // A delayed text stays active and is stepped, but nothing is drawn until the delay has run
    // out.
    if (banner.text.start_delay > 0) return {};
    BannerLook look;
    look.kind = BannerKind::turn;
    look.text = banner.text.shown();
    // The text climbs as it ages: an elapsed value of 10 puts it at y 240.
    look.y = 250.0f - banner.text.elapsed;
    look.scale = banner.text.scale;
    turnColour(banner.text, look);
    return look;
}

Status fadeBanner(GameUi& ui, SDL_Renderer* renderer, const world::state::World& world, std::uint32_t upscale) {
    const world::state::Signature& caption = world.signature;
    // The caption's duration field serves as the frame index here, so it is checked against both
    // the textures and the sizes before use.
    if (caption.on == 0 || caption.duration >= ui.intro.textures.size() || caption.duration >= ui.intro.sizes.size())
        return {};
    // A start tick in the future counts as zero elapsed ticks, which captionAlpha reports as not
    // shown.
    const std::uint64_t ticks = world.tick >= caption.start_tick ? world.tick - caption.start_tick : 0;
    const float alpha = captionAlpha(static_cast<float>(ticks) / 30.0f);
    if (alpha < 0.0f) return {};
    const render::FrameTexture frame = render::spriteFrameTexture(ui.intro, renderer, caption.duration, upscale);
    if (frame.texture == nullptr) return {};
    const data::TextureSize size = ui.intro.sizes[caption.duration];
    SDL_SetTextureAlphaModFloat(frame.texture, alpha);
    // The size comes from the strip's table and not from the texture, so the upscale factor does
    // not change the area covered.
    const SDL_FRect at{0.0f, 440.0f, static_cast<float>(size.width), static_cast<float>(size.height)};
    const bool drawn = SDL_RenderTexture(renderer, frame.texture, nullptr, &at);
    if (!drawn) logSdlError();
    // The alpha belongs to the texture and would carry over to its next use, so it is put back
    // even after a failed draw.
    SDL_SetTextureAlphaModFloat(frame.texture, 1.0f);
    return drawn ? Status() : Status(Error::Sdl);
}

Status drawBannerLook(GameUi& ui, SDL_Renderer* renderer, const BannerLook& look) {
    switch (look.kind) {
    case BannerKind::none: return {};
    case BannerKind::gameOver:
    case BannerKind::victory:
        return render::drawText(ui.messageFont.text, renderer, look.text, look.x, look.y, look.scale, look.colour,
                                look.brightness, SDL_BLENDMODE_BLEND, false);
    case BannerKind::turn:
        return render::drawTextFaded(ui.messageFont.text, renderer, look.text, look.x, look.y, look.scale, look.colour,
                                     look.alpha);
    }
    return {};
}

// The play view's two passes.
Status fadeBanner(SDL_Renderer* renderer, const FrameSources& sources) {
    if (!sources.screens.resources.game.present || !sources.gameView.world) return {};
    return fadeBanner(sources.screens.resources.game, renderer, *sources.gameView.world, spriteUpscaleOf(sources));
}

// Advances the banner as well as drawing it. Stepping goes by world ticks, so a second call within
// the same tick moves nothing further.
Status drawTurnBanner(SDL_Renderer* renderer, const FrameSources& sources) {
    if (!sources.screens.resources.game.present || !sources.gameView.world || sources.playView == nullptr) return {};
    GameUi& ui = sources.screens.resources.game;
    world::state::GameUiState& state = sources.playView->game_ui;
    // An open hero card is what counts as the battle report, and a loaded game-over background as
    // the captured game over.
    const BannerInputs inputs{*sources.gameView.world, classic::currentClassicTexts(), state.hero_card.open != 0,
                              static_cast<bool>(ui.gameOverBackground)};
    return drawBannerLook(ui, renderer, stepTurnBanner(state.turn_banner, inputs));
}

}  // namespace halvren::ui
