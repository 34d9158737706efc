/*
 * Draws one frame in the single mode that frameModeOf picks from the sources, then fills the
 * captures that were asked for. drawFrame clears the target, handles the transition and the
 * game-over screen itself and hands the other modes to drawMode. The captures come last because
 * they read back what has just been drawn, and a filled one changes the mode of later frames: the
 * transition's slot leads to drawTransition, the game-over background to drawGameOver. The mode
 * functions rely on the conditions frameModeOf has tested and dereference those pointers without a
 * check of their own.
 */
#include "ui/draw_frame.h"

#include <SDL3/SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "app/config/tuning.h"
#include "base/log.h"
#include "base/text.h"
#include "classic/classic_texts.h"
#include "console/console.h"
#include "data/video/video_queue.h"
#include "render/frame_target.h"
#include "ui/hud/hud_layout.h"
#include "ui/screens/frame_pieces.h"
#include "ui/screens/frame_view.h"
#include "ui/screens/console_overlay.h"
#include "ui/screens/info_overlay.h"
#include "ui/screens.h"
#include "ui/text/viewer_captions.h"
#include "world/levels/game_view.h"
#include "world/interact/safe_keypad.h"
#include "world/view/sound_director.h"
#include "world/state/view/play_view.h"
#include "world/state/view/screen_state.h"

namespace halvren::ui {

namespace {

// Logs before returning, while SDL's error text still belongs to the call that failed.
Status frameSdlFailed() {
    logSdlError();
    return Error::Sdl;
}

// A null viewport is the whole target, margins included. Captured frames span that area, so they
// have to be drawn back under it to keep their size.
Status wholeTargetViewport(SDL_Renderer* renderer) {
    if (!SDL_SetRenderViewport(renderer, nullptr)) return frameSdlFailed();
    return {};
}

// Null while the game's UI set is not present; callers then leave out the sprites and the cursor
// that come from it.
GameUi* gameUiOf(const FrameSources& s) {
    GameUi& ui = s.screens.resources.game;
    return ui.present ? &ui : nullptr;
}

world::state::World* worldOf(const FrameSources& s) { return s.gameView.world.get(); }

// Mode 1: the old level's last frame squeezed towards the middle line by 60
// pixels a step, and the loading animation over it.
Status drawTransition(SDL_Renderer* renderer, const FrameSources& s) {
    HV_TRY(wholeTargetViewport(renderer));
    const float h = 480.0f + 2.0f * s.marginY;
    // With no margin, step 3 leaves a band of 480 - 180 = 300 pixels starting at y 90, and from
    // step 8 on nothing is left. A marginY of 60 makes h 600, so the band lasts until step 10.
    const float band = std::max(h - 60.0f * static_cast<float>(s.transition.step), 0.0f);
    if (band > 0.0f) {
        const SDL_FRect dst{0.0f, (h - band) / 2.0f, 640.0f + 2.0f * s.marginX, band};
        if (!SDL_RenderTexture(renderer, s.transition.capture->get(), nullptr, &dst)) return frameSdlFailed();
    }
    // The animation is placed in 640 by 480 coordinates, so the viewport has to go back inside the
    // margins first.
    setFrameViewport(renderer, s.marginX, s.marginY);
    GameUi* ui = gameUiOf(s);
    if (ui == nullptr || ui->spinner.empty()) return {};
    const std::uint32_t step = s.transition.step;
    // Steps 0 to 8 show frame 0, then each step moves one frame on and wraps: with 4 frames, step
    // 13 gives 5 % 4 = 1. The test for 8 keeps the unsigned subtraction from wrapping below zero.
    const std::size_t frame = (step < 8 ? 0 : step - 8) % ui->spinner.textures.size();
    const data::TextureSize size = ui->spinner.sizes[frame];
    return drawSpriteFrame(ui->spinner, renderer, frame, std::floor((640.0f - static_cast<float>(size.width)) / 2.0f),
                           std::floor((480.0f - static_cast<float>(size.height)) / 2.0f), spriteUpscaleOf(s));
}

// Mode 2: the captured frame under the question whether to repeat the battle.
Status drawGameOver(SDL_Renderer* renderer, const FrameSources& s, GameUi& ui) {
    HV_TRY(wholeTargetViewport(renderer));
    if (!SDL_RenderTexture(renderer, ui.gameOverBackground.get(), nullptr, nullptr)) return frameSdlFailed();
    setFrameViewport(renderer, s.marginX, s.marginY);
    const config::TunableColor title = config::tunableColor("cftGameOver", {240, 64, 64});
    const config::TunableColor selected = config::tunableColor("cftGameOverSelected", {255, 140, 40});
    const config::TunableColor choose = config::tunableColor("cftGameOverChoose", {170, 60, 10});
    // Answer 0 is Yes and any other value is No. Without a play view Yes is shown as selected.
    const bool yes = s.playView == nullptr || s.playView->game_ui.game_over_answer == 0;
    struct Line {
        std::int32_t id;
        std::string_view fallback;
        float y, scale;
        config::TunableColor colour;
    };
    // The two answers swap both colour and scale, so the selected one is larger (0.6 against 0.5)
    // as well as brighter.
    const Line lines[] = {
        {500, "Game Over", 220, 2.25f, title},
        {531, "Repeat Battle", 300, 0.6f, title},
        {532, "Yes", 330, yes ? 0.6f : 0.5f, yes ? selected : choose},
        {533, "No", 355, yes ? 0.5f : 0.6f, yes ? choose : selected},
    };
    for (const Line& line : lines) {
        HV_TRY(drawUiText(ui, renderer, classic::textById(line.id, line.fallback), 320.0f, line.y, line.scale,
                          line.colour.red, line.colour.green, line.colour.blue));
    }
    return drawPointerCursor(ui, renderer, s);
}

// Mode 3: the video frame, fitted when larger than the view, and the
// signature strip's caption fading in and out between 2 and 8 seconds.
Status drawVideo(SDL_Renderer* renderer, const FrameSources& s) {
    if (!SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255) || !SDL_RenderClear(renderer)) return frameSdlFailed();
    const data::VideoPlayer& player = *s.video.player;
    // Until the player has shown its first frame the screen stays black, as the texture holds no
    // picture to draw yet.
    if (player.texture && player.framesShown > 0) {
        const float w = static_cast<float>(player.width), h = static_cast<float>(player.height);
        SDL_FRect dst{player.x, static_cast<float>(player.y), w, player.doubled ? 2.0f * h : h};
        if (w > 640.0f || h > 480.0f) {
            // The smaller of the two ratios keeps the proportions and fits both sides: 800 by 450
            // gives min(0.8, 1.07) = 0.8, so 640 by 360 drawn at y 60.
            const float k = std::min(640.0f / w, 480.0f / h);
            dst = SDL_FRect{(640.0f - w * k) / 2.0f, (480.0f - h * k) / 2.0f, w * k, h * k};
        }
        if (!SDL_RenderTexture(renderer, player.texture.get(), nullptr, &dst)) return frameSdlFailed();
    }
    GameUi* ui = gameUiOf(s);
    if (!player.caption || ui == nullptr || ui->intro.empty() || !ui->intro.textures[0]) return {};
    const double t = static_cast<double>(SDL_GetTicks() - player.startTick) / 1000.0;
    if (t < 2.0 || t > 8.0) return {};
    // One second of fading at each end: 2.5 s gives 0.5, 5 s gives 1 and 7.75 s gives 0.25.
    const float alpha = t < 3.0 ? static_cast<float>(t - 2.0) : t > 7.0 ? static_cast<float>(8.0 - t) : 1.0f;
    SDL_Texture* strip = ui->intro.textures[0].get();
    if (!SDL_SetTextureAlphaModFloat(strip, alpha)) return frameSdlFailed();
    // The alpha belongs to the shared texture and not to this one draw. The result is therefore
    // held back until the alpha is 1 again, so a failed draw cannot leave the strip faded for its
    // next use.
    const Status drawn = drawSpriteFrame(ui->intro, renderer, 0, 0.0f, 440.0f, spriteUpscaleOf(s));
    if (!SDL_SetTextureAlphaModFloat(strip, 1.0f)) return frameSdlFailed();
    return drawn;
}

// Mode 5: the picture over a checkerboard, its caption in the info overlay.
Status drawViewer(SDL_Renderer* renderer, const FrameSources& s) {
    // 40 by 30 cells of 16 pixels cover the 640 by 480 view exactly; cells whose i + j is odd get
    // the darker grey.
    for (int j = 0; j < 30; ++j) {
        for (int i = 0; i < 40; ++i) {
            const Uint8 grey = (i + j) % 2 ? 48 : 64;
            const SDL_FRect cell{i * 16.0f, j * 16.0f, 16.0f, 16.0f};
            if (!SDL_SetRenderDrawColor(renderer, grey, grey, grey, 255) || !SDL_RenderFillRect(renderer, &cell))
                return frameSdlFailed();
        }
    }
    ArchiveViewer& viewer = s.screens.viewer;
    data::TextureSet& image = viewer.image;
    const std::size_t frame = viewer.shownFrame;
    const world::state::ViewCamera& camera = s.gameView.camera;
    // An index past the loaded textures, as with an empty image, leaves just the checkerboard.
    if (frame < image.textures.size()) {
        const data::TextureSize size = image.sizes[frame];
        const float w = static_cast<float>(size.width), h = static_cast<float>(size.height);
        // Each axis decides for itself: a side that fills the view follows the camera's scroll, a
        // shorter one is centred. A picture of 800 by 200 is drawn at x = -scroll_x and y = 140.
        HV_TRY(drawSpriteFrame(image, renderer, frame, w >= 640.0f ? -camera.scroll_x : (640.0f - w) / 2.0f,
                               h >= 480.0f ? -camera.scroll_y : (480.0f - h) / 2.0f, spriteUpscaleOf(s)));
    }
    if (s.screens.debugOverlays) {
        LineBuffer entry{};
        CaptionBuffer caption{};
        HV_TRY(drawInfoOverlay(renderer, infoEntryLine(entry, s),
                               viewerCaptionLine(caption, viewer, s.screens.viewerAutoplay)));
    }
    return drawConsoleOverlay(renderer, s.console, s.consoleClockMs);
}

// Mode 6: the level under the keypad, the key held under the pointer lit,
// the digits typed so far right-aligned on the display.
Status drawSafe(SDL_Renderer* renderer, const FrameSources& s) {
    HV_TRY(drawLevelScene(renderer, s));
    setFrameViewport(renderer, s.marginX, s.marginY);
    SafeUi& safe = s.screens.resources.safe;
    HV_TRY(drawSpriteFrame(safe.safe, renderer, 0, 210.0f, 100.0f, spriteUpscaleOf(s)));
    // Where each lit key goes, counted from the keypad's corner at 210, 100: key 0 lands at 256,
    // 123. The order must match the key numbers that safeKeyAt returns.
    static constexpr std::array<std::array<float, 2>, 12> kKeyOffsets{{
        {46, 23}, {87, 24}, {126, 24}, {46, 67}, {87, 66}, {127, 67},
        {45, 107}, {87, 108}, {125, 106}, {46, 143}, {85, 146}, {127, 143},
    }};
    const world::state::SafeScreen& screen = s.playView->safe;
    const world::state::ViewCamera& camera = s.gameView.camera;
    // The key goes dark when the pointer slides off it while still held. The range test comes
    // before the number is used as an index into the 12 offsets. Frame 0 is the keypad itself, so
    // key k is lit by frame k + 1.
    if (screen.armed != 0 && screen.pressed_key >= 0 && screen.pressed_key < 12 &&
        world::safeKeyAt(camera.pointer_x, camera.pointer_y) == screen.pressed_key) {
        const auto key = static_cast<std::size_t>(screen.pressed_key);
        HV_TRY(drawSpriteFrame(safe.safe, renderer, key + 1, 210.0f + kKeyOffsets[key][0], 100.0f + kKeyOffsets[key][1], spriteUpscaleOf(s)));
    }
    // Limited to the size of the code, so the loops below cannot read past its end whatever the
    // count says.
    const std::size_t digits = std::min<std::size_t>(screen.digits, screen.code.size());
    if (safe.atlas.textures.size() >= 3 && safe.atlas.textures[2] && digits > 0) {
        std::int64_t width = 0;
        // The width has to be known before the first digit is drawn, because the text ends at x
        // 410: three digits with an advance of 12 start at 374. Both loops pass over absent
        // glyphs, otherwise the measured and the drawn width would differ.
        for (std::size_t i = 0; i < digits; ++i) {
            const data::FontRect& glyph = safe.safeFont[static_cast<std::uint8_t>(screen.code[i])];
            if (glyph.present) width += glyph.advance;
        }
        float x = 410.0f - static_cast<float>(width);
        const render::FrameTexture sheet = spriteTextureOf(safe.atlas, renderer, 2, s);
        const float factor = sheet.factor;
        for (std::size_t i = 0; i < digits; ++i) {
            const data::FontRect& glyph = safe.safeFont[static_cast<std::uint8_t>(screen.code[i])];
            if (!glyph.present) continue;
            // The source rectangle grows with the sheet's factor while the target keeps the font's
            // own size, so an enlarged sheet adds detail without moving the digits. The top works
            // out as 326 + glyph.y, which keeps the glyphs' heights relative to one another.
            const SDL_FRect src{glyph.x * factor, glyph.y * factor, glyph.width * factor, glyph.height * factor};
            const SDL_FRect dst{x, 365.0f - (39.0f - static_cast<float>(glyph.y)), static_cast<float>(glyph.width),
                                static_cast<float>(glyph.height)};
            if (!SDL_RenderTexture(renderer, sheet.texture, &src, &dst)) return frameSdlFailed();
            x += static_cast<float>(glyph.advance);
        }
    }
    if (GameUi* ui = gameUiOf(s)) HV_TRY(drawPointerCursor(*ui, renderer, s));
    return {};
}

// The play view is read without a test because frameModeOf picks this mode only when there is one.
Status drawInventoryMode(SDL_Renderer* renderer, const FrameSources& s) {
    HV_TRY(drawInventoryScreen(renderer, s));
    GameUi* ui = gameUiOf(s);
    // The inventory draws the item it holds in place of the cursor.
    if (ui != nullptr && s.playView->held_item == nullptr && s.playView->inventory.dragged == nullptr)
        HV_TRY(drawPointerCursor(*ui, renderer, s));
    return {};
}

Status drawPlayMode(SDL_Renderer* renderer, const FrameSources& s) {
    HV_TRY(drawPlayView(renderer, s));
    // Leaves before the cursor kind is chosen too, so a frame of the scene alone does not write to
    // the game-UI state.
    if (s.sceneOnly) return {};
    setFrameViewport(renderer, s.marginX, s.marginY);
    if (s.screens.debugOverlays) {
        LineBuffer entry{}, level{};
        HV_TRY(drawInfoOverlay(renderer, infoEntryLine(entry, s), levelLine(level, s)));
    }
    HV_TRY(drawConsoleOverlay(renderer, s.console, s.consoleClockMs));
    const world::state::World* world = worldOf(s);
    const bool cutscene = world != nullptr && world->gui_disabled != 0;
    // A cutscene hides the cursor, except while the console is open.
    if (cutscene && !s.console.open) return {};
    GameUi* ui = gameUiOf(s);
    if (ui == nullptr) return {};
    // The kind is chosen again right before the cursor is drawn, from this frame's pointer, zoom
    // and scroll. Without a play view or a world the kind is left as it was.
    if (s.playView != nullptr && s.gameView.world) {
        const world::state::ViewCamera& camera = s.gameView.camera;
        const world::PointerView pointer{camera.pointer_x, camera.pointer_y, camera.zoom,
                                         s.frame != nullptr ? s.frame->worldZoom : 1.0f, s.marginY, camera.scroll_x,
                                         camera.scroll_y};
        world::state::GameUiState& state = s.playView->game_ui;
        state.cursor_kind = chooseCursorKind(*s.gameView.world, *s.playView, state, pointer);
    }
    return drawPointerCursor(*ui, renderer, s);
}

Status drawMode(SDL_Renderer* renderer, const FrameSources& s, FrameMode mode) {
    switch (mode) {
    case FrameMode::video: return drawVideo(renderer, s);
    case FrameMode::menu: {
        // The status is kept until the sounds have been served, so a failed draw does not hold
        // them back.
        const Status drawn = drawMenuScreen(renderer, s);
        world::playPendingUiSounds(s.audio, s.screenState);
        return drawn;
    }
    case FrameMode::viewer: return drawViewer(renderer, s);
    case FrameMode::safe: return drawSafe(renderer, s);
    case FrameMode::inventory: return drawInventoryMode(renderer, s);
    default: return drawPlayMode(renderer, s);
    }
}

// The transition's capture: the first frame drawn after it started.
void serveTransitionCapture(SDL_Renderer* renderer, const FrameSources& s) {
    // Only an empty slot is filled, so later frames of the transition cannot overwrite the
    // picture. If the capture yields nothing, the slot stays empty, frameModeOf goes on choosing
    // another mode, and the next frame tries again.
    if (s.transition.active && s.transition.capture != nullptr && !*s.transition.capture)
        *s.transition.capture = captureScreenTexture(renderer);
}

// The game-over background, when asked for; the question is up once it exists.
void serveGameOverCapture(SDL_Renderer* renderer, const FrameSources& s) {
    GameUi* ui = gameUiOf(s);
    if (ui == nullptr || s.playView == nullptr) return;
    world::state::GameUiState& state = s.playView->game_ui;
    if (state.game_over_requested != 1) return;
    // The request is cleared before the capture, so it is served once even when the capture fails;
    // game_over_up is then not set.
    state.game_over_requested = 0;
    ui->gameOverBackground = captureScreenTexture(renderer);
    if (ui->gameOverBackground) state.game_over_up = 1;
}

}  // namespace

// The order decides when several conditions hold at once: a filled transition capture hides even
// the game-over question, and a video hides the menu. Whoever moves or loosens a test must check
// the mode's draw function, since drawVideo, drawSafe and drawInventoryMode dereference what is
// tested here.
FrameMode frameModeOf(const FrameSources& s) {
    if (s.transition.active && s.transition.capture != nullptr && *s.transition.capture) return FrameMode::transition;
    GameUi* ui = gameUiOf(s);
    if (ui != nullptr && ui->gameOverBackground) return FrameMode::gameOver;
    if (s.video.player) return FrameMode::video;
    if (s.screenState != nullptr && s.screenState->menu_open == 1) return FrameMode::menu;
    // With no level view loaded, the keypad, the inventory and the play view are out of reach and
    // the viewer is shown.
    if (!s.gameView.view_loaded) return FrameMode::viewer;
    const world::state::World* world = worldOf(s);
    if (s.screens.resources.safe.present && s.playView != nullptr && world != nullptr && world->safe_target != nullptr)
        return FrameMode::safe;
    if (s.screens.resources.inventory.present && s.playView != nullptr && s.playView->inventory.open == 1)
        return FrameMode::inventory;
    return FrameMode::play;
}

Status drawFrame(SDL_Renderer* renderer, const FrameSources& sources) {
    if (!SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255) || !SDL_RenderClear(renderer)) return frameSdlFailed();
    const FrameMode mode = frameModeOf(sources);
    if (mode == FrameMode::transition) return drawTransition(renderer, sources);
    if (mode == FrameMode::gameOver) {
        const Status drawn = drawGameOver(renderer, sources, *gameUiOf(sources));
        // A transition can start while the question is up; its capture then takes the game-over
        // screen as the old picture. The game-over capture is not served here, as its background
        // already exists.
        serveTransitionCapture(renderer, sources);
        return drawn;
    }
    const Status drawn = drawMode(renderer, sources, mode);
    // Both captures are served even when the drawing failed, and both may be taken from the same
    // frame. The status of the drawing is what the caller gets.
    serveGameOverCapture(renderer, sources);
    serveTransitionCapture(renderer, sources);
    return drawn;
}

}  // namespace halvren::ui
