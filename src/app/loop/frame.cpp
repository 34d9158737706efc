/*
 * Draws one frame of the game, from the scene settings through the UI to the window. The frame
 * target is begun first, since the scene options and the UI sources read its factor and margins;
 * then the scene and UI are drawn, and an interactive frame goes on through gamma, overlay, shots
 * and recording to the present. A non-interactive frame stops after the optional shot. The save
 * thumbnail reuses the same drawing with the menu briefly closed. Timings of the stages are added
 * to the shared performance counters along the way.
 */
#include "app/loop/frame.h"
#include "platform/sdl_handles.h"

#include <SDL3/SDL.h>

#include <cmath>

#include "app/app.h"
#include "app/loop/perf_report.h"
#include "app/loop/run_loop.h"
#include "app/loop/update_steps.h"
#include "base/log.h"
#include "data/image/texture_set.h"
#include "render/frame_target.h"
#include "render/scene/view_sync.h"
#include "render/scene/world_objects.h"
#include "ui/draw_frame.h"
#include "ui/frame_png.h"

namespace halvren::app {

namespace {

constexpr std::uint32_t kThumbnailWidth = 213, kThumbnailHeight = 160;

// Maps the frame through the gamma table; a failed read-back skips it.
void applyGamma(App& app) {
    // Values within half a point of 100 count as neutral and skip the costly read-back.
    if (std::fabs(app.gamma.value - 100.0f) < 0.5f) return;
    // The table is rebuilt only when the setting differs from the value it was last built for.
    if (app.gamma.tableSource != app.gamma.value) {
        buildGammaTable(app.gamma.value, app.gamma.table);
        app.gamma.tableSource = app.gamma.value;
    }
    platform::SurfaceHandle frame = ui::readFrameRgba(app.renderer);
    if (!frame) return;
    SDL_Surface* s = frame.get();
    for (int y = 0; y < s->h; ++y) {
        // Rows are stepped by the pitch, which may exceed 4 × width. Only the first three bytes of
        // each pixel are mapped, so alpha is kept.
        auto* row = static_cast<std::uint8_t*>(s->pixels) + std::size_t(y) * static_cast<std::size_t>(s->pitch);
        for (int x = 0; x < s->w; ++x) {
            std::uint8_t* p = row + 4 * x;
            p[0] = app.gamma.table[p[0]];
            p[1] = app.gamma.table[p[1]];
            p[2] = app.gamma.table[p[2]];
        }
    }
    // The streaming texture is kept between frames and replaced only when the frame's size
    // changes.
    platform::TextureHandle& gamma = app.frame.gamma;
    if (gamma) {
        float w = 0.0f, h = 0.0f;
        SDL_GetTextureSize(gamma.get(), &w, &h);
        if (static_cast<int>(w) != s->w || static_cast<int>(h) != s->h) gamma.reset();
    }
    if (!gamma) {
        gamma.reset(SDL_CreateTexture(app.renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STREAMING, s->w, s->h));
        if (!gamma) return;
    }
    SDL_Texture* texture = gamma.get();
    SDL_UpdateTexture(texture, nullptr, s->pixels, s->pitch);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
    // Over the whole target, whatever the viewport and scale of the UI area.
    SDL_Rect viewport{};
    // Whether a viewport was set is remembered separately, because the query returns a rectangle
    // even when none was; restoring that rectangle would pin the viewport to it.
    const bool hadViewport = SDL_RenderViewportSet(app.renderer);
    SDL_GetRenderViewport(app.renderer, &viewport);
    float sx = 1.0f, sy = 1.0f;
    SDL_GetRenderScale(app.renderer, &sx, &sy);
    SDL_SetRenderViewport(app.renderer, nullptr);
    SDL_SetRenderScale(app.renderer, 1.0f, 1.0f);
    SDL_RenderTexture(app.renderer, texture, nullptr, nullptr);
    SDL_SetRenderScale(app.renderer, sx, sy);
    SDL_SetRenderViewport(app.renderer, hadViewport ? &viewport : nullptr);
}

// What the scene takes from the frame, the view and the screens this frame.
void fillSceneOptions(App& app) {
    render::SceneOptions& scene = app.scene;
    scene.factor = app.frame.factor;
    scene.zoom = app.gameView.camera.zoom;
    scene.worldZoom = app.frame.worldZoom;
    scene.margins = render::Margins{app.frame.marginX, app.frame.marginY};
    // The scene gets a pointer into the App's own optional, so the draw context must stay in place
    // while the scene is used.
    scene.drawContext = app.drawContext ? &*app.drawContext : nullptr;
    const ui::GameUi& game = app.screens.resources.game;
    scene.combatFont = game.present ? &game.messageFont.text : nullptr;
    const world::state::World* world = app.gameView.world.get();
    // The keypad counts as open only with a loaded world, its safe resources present and a safe
    // being targeted.
    const bool keypad = world != nullptr && app.screens.resources.safe.present && world->safe_target != nullptr;
    const bool menu = app.screenState && app.screenState->menu_open != 0;
    scene.overlayScreenOpen = app.playView.inventory.open != 0 || menu || keypad;
}

// The developer's layers, which the command line, the keys and the console toggle on the screens.
void copyDebugLayers(App& app) {
    // These view fields are overwritten on every frame with a loaded view, so a layer has to be
    // toggled on the screens; a change made on the view would not last.
    world::state::LevelView& view = app.gameView.view;
    view.objects = app.screens.showObjects ? 1 : 0;
    view.areas = app.screens.showAreas ? 1 : 0;
    view.cells = app.screens.cellsLayer ? 1 : 0;
    view.walk_layer = app.screens.walkOverlay;
}

render::FrameSettings frameSettingsOf(const config::Settings& settings) {
    return render::FrameSettings{settings.scaling, settings.upscale, settings.hires};
}

// An interactive run only warns about a failed shot and carries on, while a non-interactive one
// returns the error to its caller.
Status saveShot(App& app, const std::string& path, bool interactive) {
    Status saved = ui::saveFramePng(app.renderer, path);
    if (!saved && interactive) warnShotFailed(path, saved.error());
    return interactive ? Status{} : saved;
}

// The scaling pass, the window shot when one is pending, and the present.
// A window never shown skips the scaling pass unless its shot is taken: the
// frame is the same, and the scaled copy was most of a headless frame's fill.
Status presentFrame(App& app) {
    if (app.windowHidden && !app.windowShotPath) {
        // The scaling pass is skipped here, so the render target is set back to the window before
        // the present.
        SDL_SetRenderTarget(app.renderer, nullptr);
    } else {
        HV_TRY(render::drawScalingPass(app.renderer, app.frame, app.settings.scaling));
    }
    if (app.windowShotPath) {
        std::string path = std::move(*app.windowShotPath);
        // The request is cleared before the shot is tried, so a failing path isn't retried every
        // frame. Moving the string out alone would leave the optional set.
        app.windowShotPath.reset();
        // The logical presentation is off only while the window is read back, then the usual one
        // is applied again for the present.
        render::setWindowPresentation(app.renderer, app.frame, SDL_LOGICAL_PRESENTATION_DISABLED);
        Status shot = ui::saveFramePng(app.renderer, path);
        render::applyPresentation(app.renderer, app.frame, app.settings.scaling);
        if (!shot) warnShotFailed(path, shot.error());
    }
    if (!SDL_RenderPresent(app.renderer)) {
        logSdlError();
        return Error::Sdl;
    }
    return {};
}

}  // namespace

// Returns early with an error when drawing, the numbered path, a non-interactive shot or the
// present fails; the steps after that point are then left out for this frame.
Status renderFrame(App& app, const FrameRequest& request) {
    followWorldChanges(app);
    const std::uint64_t drawStart = SDL_GetPerformanceCounter();
    const render::SceneSize scene{app.gameView.view_loaded, app.gameView.backgroundWidth,
                                  app.gameView.backgroundHeight};
    render::beginFrame(app.renderer, app.frame, frameSettingsOf(app.settings), scene);
    if (app.gameView.view_loaded) {
        fillSceneOptions(app);
        // The layer flags are copied before the sync, which is handed the same view.
        copyDebugLayers(app);
        render::syncViewTargets(app.gameView.view, app.scene);
    }
    ui::FrameSources sources{app.screens, app.gameView, app.console, app.video,
                             app.screenState ? &*app.screenState : nullptr, data::outputOf(app.audio)};
    sources.playView = &app.playView;
    sources.grid = &app.gridDisplay;
    sources.transition = ui::TransitionFrame{&app.transition.capture, app.transition.step, app.transition.active};
    sources.frame = &app.frame;
    sources.marginX = app.frame.marginX;
    sources.marginY = app.frame.marginY;
    sources.modelScale = app.scene.modelScale;
    sources.levelArchives = &app.levelArchives;
    // The menu looks its title model up where the world's natives do.
    sources.menuModels = app.modelCache ? &*app.modelCache : nullptr;
    // The fixed-step runs blink the console cursor by their own clock, so a picture repeats.
    sources.consoleClockMs = app.batch || app.inputScriptActive ? app.fixedStepClock : SDL_GetTicks();
    sources.sceneOnly = request.sceneOnly;
    // The status is held back until the part times below are collected, so ticks from a failed
    // draw don't spill into the next frame's figures.
    const Status drawn = ui::drawFrame(app.renderer, sources);
    // The world-objects pass's parts into the timing display, counted once.
    render::ScenePartTimes& parts = render::scenePartTimes();
    // Each exchange reads a counter and zeroes it in one step, so no tick is added twice.
    addPerfTime(PerfPhase::shadow, parts.shadow_cast_ticks.exchange(0) + parts.shadow_apply_ticks.exchange(0));
    addPerfTime(PerfPhase::models, parts.depth_prep_ticks.exchange(0) + parts.model_raster_ticks.exchange(0));
    addPerfTime(PerfPhase::upload, parts.upload_ticks.exchange(0));
    HV_TRY(drawn);
    if (!request.interactive) {
        if (request.savePath) return saveShot(app, *request.savePath, false);
        return {};
    }
    // Gamma comes before the overlay, so the debug line keeps its own colours, and before the shot
    // and recording, so both include the correction.
    applyGamma(app);
    if (app.screens.perfOverlay) ui::drawDebugLine(app.renderer, 2.0f, 2.0f, formatPerfOverlay(perfCounters()));
    if (request.savePath) HV_TRY(saveShot(app, *request.savePath, true));
    if (app.recordFolder) {
        // A path that can't be formed ends the frame with its error, but a failed save only warns.
        // The number advances either way, so a failed save leaves a gap in the sequence.
        HV_TRY_ASSIGN(std::string path, numberedPngPath(*app.recordFolder, app.recordFrameNumber, 5));
        if (Status saved = ui::saveFramePng(app.renderer, path); !saved) {
            logWarningf("record ", path, ": ", errorName(saved.error()));
        }
        ++app.recordFrameNumber;
    }
    const std::uint64_t presentStart = SDL_GetPerformanceCounter();
    // The draw phase runs from the start of drawing to here, so it also takes in gamma, the
    // overlay and any PNG written.
    addPerfTime(PerfPhase::draw, presentStart - drawStart);
    HV_TRY(presentFrame(app));
    const std::uint64_t end = SDL_GetPerformanceCounter();
    addPerfTime(PerfPhase::present, end - presentStart);
    endPerfFrame(perfCounters(), end, SDL_GetPerformanceFrequency());
    applyAutoDetail(perfCounters(), app.frame);
    return {};
}

// Picks the nearest source pixel up and to the left, without blending. With 480 source rows and
// 160 thumbnail rows, row 159 reads 159 × 480 / 160 = 477; rounding down keeps the index below the
// source size. The products are 64-bit so large sizes can't overflow.
void scaleThumbnail(const std::uint8_t* pixels, std::uint32_t w, std::uint32_t h, std::size_t pitch,
                    data::RgbaImage& thumbnail) {
    for (std::uint32_t i = 0; i < thumbnail.height; ++i) {
        const std::uint8_t* row = pixels + static_cast<std::size_t>(std::uint64_t{i} * h / thumbnail.height) * pitch;
        for (std::uint32_t j = 0; j < thumbnail.width; ++j) {
            const std::uint8_t* from = row + 4 * static_cast<std::size_t>(std::uint64_t{j} * w / thumbnail.width);
            std::copy(from, from + 4, thumbnail.at(j, i));
        }
    }
}

void captureSaveThumbnail(App& app) {
    if (!app.screenState) return;
    world::state::ScreenState& screen = *app.screenState;
    // The menu is closed just for this drawing so that it doesn't appear in the thumbnail, and its
    // earlier value is put back afterwards.
    const std::uint8_t wasOpen = screen.menu_open;
    screen.menu_open = 0;
    // Being a lambda, its early returns all lead back to the line that restores the menu.
    const auto take = [&]() {
        if (!renderFrame(app, FrameRequest{})) return;
        platform::SurfaceHandle frame = ui::readFrameRgba(app.renderer);
        if (!frame || frame->w <= 0 || frame->h <= 0) return;
        // The image is allocated on the first capture and overwritten by later ones.
        if (!app.saveThumbnail) {
            auto image = data::makeRgbaImage(kThumbnailWidth, kThumbnailHeight);
            if (!image) return;
            app.saveThumbnail = std::move(*image);
        }
        const SDL_Surface* s = frame.get();
        scaleThumbnail(static_cast<const std::uint8_t*>(s->pixels), static_cast<std::uint32_t>(s->w),
                       static_cast<std::uint32_t>(s->h), static_cast<std::size_t>(s->pitch), *app.saveThumbnail);
        const data::RgbaImage& thumb = *app.saveThumbnail;
        // The old texture goes first, so a failed upload leaves no thumbnail rather than a stale
        // one; failures before this point keep the previous texture.
        screen.thumbnail.reset();
        if (auto texture = data::createTextureFromRgba(app.renderer, thumb)) screen.thumbnail = std::move(*texture);
    };
    take();
    screen.menu_open = wasOpen;
}

}  // namespace halvren::app
