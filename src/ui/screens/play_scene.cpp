/*
 * Draws the level's scene for one frame and puts the renderer's target, scale and viewport back
 * afterwards. At a zoom of about 1 the scene goes straight into the current target. Otherwise it
 * goes into a world layer kept in the frame target, whose middle part is then stretched over the
 * original target. The caller's overScene hook runs between the two steps, so what it draws is
 * zoomed with the scene.
 */
#include "ui/screens/play_scene.h"

#include <SDL3/SDL.h>

#include <cmath>

#include "base/log.h"
#include "render/frame_target.h"
#include "render/scene/draw_scene.h"
#include "render/scene/view_sync.h"
#include "world/levels/game_view.h"
#include "world/state/view/play_view.h"

namespace halvren::ui {

namespace {

Status sceneSdlFailed() {
    logSdlError();
    return Error::Sdl;
}

// The world layer at the size of the target at factor f, made again on a change of size.
Status prepareWorldLayer(SDL_Renderer* renderer, render::FrameTarget& frame, std::uint32_t f) {
    // With no margins and f = 2 the layer is 1280 × 960; margins widen it on both sides before the
    // factor applies.
    const int w = static_cast<int>((640.0f + 2.0f * frame.marginX) * static_cast<float>(f));
    const int h = static_cast<int>((480.0f + 2.0f * frame.marginY) * static_cast<float>(f));
    if (frame.worldLayer) {
        float tw = 0.0f, th = 0.0f;
        SDL_GetTextureSize(frame.worldLayer.get(), &tw, &th);
        if (static_cast<int>(tw) != w || static_cast<int>(th) != h) frame.worldLayer.reset();
    }
    if (!frame.worldLayer) {
        frame.worldLayer.reset(SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, w, h));
        if (!frame.worldLayer) return sceneSdlFailed();
    }
    return {};
}

}  // namespace

Status drawPlayScene(SDL_Renderer* renderer, const PlaySceneSources& sources) {
    world::state::LevelView& view = sources.view;
    const world::state::ViewCamera& camera = sources.gameView.camera;
    render::FrameTarget& frame = sources.frame;
    if (const world::state::PlayView* play = sources.playView) {
        // In drawPlayView the HUD sets this flag after the scene is drawn, so the value read here
        // comes from the frame before.
        view.hover_suppressed = play->game_ui.hovered.on != 0 ? 1 : 0;
        view.targeting_mode = play->held_item != nullptr || play->give_item != nullptr || play->attack_mode != 0;
    }
    const float zoom = camera.zoom * frame.worldZoom;
    const float mx = frame.marginX, my = frame.marginY;
    render::SceneInput input;
    const float shakeX = view.world != nullptr ? view.world->shake_x : 0.0f;
    const float shakeY = view.world != nullptr ? view.world->shake_y : 0.0f;
    // Taking the margin off moves the view's origin in from the target's edge, so the margins show
    // more of the world.
    input.scrollX = camera.scroll_x + shakeX - mx;
    input.scrollY = camera.scroll_y + shakeY - my;
    // Undoes the enlargement about the middle: at zoom 2 without margins, a pointer at x 480 maps
    // to (480 - 320) / 2 + 320 = 400.
    input.pointerX = (camera.pointer_x - 320.0f) / zoom + 320.0f + mx;
    input.pointerY = (camera.pointer_y + my - 240.0f) / zoom + 240.0f + my;
    input.spriteUpscale = frame.spriteUpscale;
    input.clockMs = sources.gameView.clock.lastUpdate;
    if (sources.playView != nullptr) {
        input.actions = &sources.playView->verb_popup;
        input.walkMarker = &sources.playView->click_marker;
        input.attackMode = sources.playView->attack_mode;
    }
    input.grid = sources.grid;

    // Saved before anything is redirected; the error returns below happen while the caller's
    // target is still set.
    SDL_Texture* target = SDL_GetRenderTarget(renderer);
    SDL_Rect viewport{};
    const bool hadViewport = SDL_RenderViewportSet(renderer);
    SDL_GetRenderViewport(renderer, &viewport);
    float scaleX = 1.0f, scaleY = 1.0f;
    SDL_GetRenderScale(renderer, &scaleX, &scaleY);
    const bool zoomed = std::fabs(zoom - 1.0f) > 0.001f;
    const std::uint32_t f = render::modelLayerFactor(frame.factor, zoom);
    if (zoomed) {
        HV_TRY(prepareWorldLayer(renderer, frame, f));
        if (!SDL_SetRenderTarget(renderer, frame.worldLayer.get())) return sceneSdlFailed();
        SDL_SetRenderScale(renderer, static_cast<float>(f), static_cast<float>(f));
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
    }
    SDL_SetRenderViewport(renderer, nullptr);
    // A failure is held in `drawn`, not returned at once, because the target, scale and viewport
    // must be restored first.
    Status drawn = render::drawScene(view, renderer, input);
    if (drawn && sources.overScene != nullptr) {
        SDL_SetRenderViewport(renderer, nullptr);
        drawn = sources.overScene(renderer, sources.overSceneContext);
    }
    if (zoomed) {
        SDL_SetRenderTarget(renderer, target);
        SDL_SetRenderScale(renderer, scaleX, scaleY);
        SDL_SetRenderViewport(renderer, nullptr);
        if (drawn) {
            // The middle of the view enlarged by the zoom.
            const float cx = 320.0f + mx, cy = 240.0f + my, ff = static_cast<float>(f);
            // At zoom 2, f = 2 and no margins this is x 320, y 240, 640 × 480: the central half of
            // a 1280 × 960 layer in each direction.
            const SDL_FRect source{(cx - cx / zoom) * ff, (cy - cy / zoom) * ff, 2.0f * cx / zoom * ff,
                                   2.0f * cy / zoom * ff};
            if (!SDL_RenderTexture(renderer, frame.worldLayer.get(), &source, nullptr)) drawn = sceneSdlFailed();
        }
    }
    // Null restores the state of having no viewport set; passing the saved rectangle would pin one
    // instead.
    SDL_SetRenderViewport(renderer, hadViewport ? &viewport : nullptr);
    return drawn;
}

}  // namespace halvren::ui
