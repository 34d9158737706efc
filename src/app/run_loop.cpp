/*
 * Runs the interactive loop: each pass takes scripted input and events, works out focus and pause,
 * advances the world, draws if something changed, then sleeps off the rest of the frame's time.
 * World time and drawing are decoupled: advanceWorldClock turns elapsed milliseconds into whole
 * ticks, while decideDraw compares a RedrawKey with the last one drawn. The small functions for
 * pace, clock and gamma take their inputs as arguments, and the loop ties them to the App's state.
 */
#include "app/run_loop.h"

#include <SDL3/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/app.h"
#include "app/audio_stream.h"
#include "app/event_routing.h"
#include "app/frame_target.h"
#include "app/input_script.h"
#include "app/perf_report.h"
#include "base/log.h"
#include "ui/draw_frame.h"
#include "ui/frame_png.h"
#include "world/world_tick.h"

namespace halvren::app {

namespace {

// Longest path numberedPngPath accepts, counting folder, number and extension.
constexpr std::size_t pathLimit = 600;
constexpr std::uint32_t hiddenPace = 30;
// Stands in for "no limit" when a frame is skipped, since without a present nothing else would
// slow the loop.
constexpr std::uint32_t unchangedPace = 120;
// Redrawing goes on this long past the status text's end, because RedrawKey holds nothing about
// the status.
constexpr std::uint64_t statusGraceMs = 100;

// Frees the read-back surface on every return path of applyGamma.
struct SurfaceOwner {
    SDL_Surface* surface = nullptr;
    ~SurfaceOwner() {
        if (surface) SDL_DestroySurface(surface);
    }
};

// Maps the frame through the gamma table; a failed read-back skips it.
void applyGamma(App& app) {
    // 100 means an exponent of 1, which changes nothing, so values within half a unit skip the
    // costly read-back.
    if (std::fabs(app.gamma - 100.0f) < 0.5f) return;
    // The table is rebuilt only when the setting differs from the one it was built for.
    if (app.gammaTableSource != app.gamma) {
        buildGammaTable(app.gamma, app.gammaTable);
        app.gammaTableSource = app.gamma;
    }
    SurfaceOwner frame{ui::readFrameRgba(app.renderer)};
    if (!frame.surface) return;
    SDL_Surface* s = frame.surface;
    for (int y = 0; y < s->h; ++y) {
        auto* row = static_cast<std::uint8_t*>(s->pixels) + std::size_t(y) * static_cast<std::size_t>(s->pitch);
        for (int x = 0; x < s->w; ++x) {
            std::uint8_t* p = row + 4 * x;
            // Only the three colour bytes are mapped; the fourth, alpha, stays as read.
            p[0] = app.gammaTable[p[0]];
            p[1] = app.gammaTable[p[1]];
            p[2] = app.gammaTable[p[2]];
        }
    }
    // A reference into the App, so the texture is kept between frames and remade only when the
    // frame size changes.
    SDL_Texture*& texture = app.frame.gamma;
    if (texture) {
        float w = 0.0f, h = 0.0f;
        SDL_GetTextureSize(texture, &w, &h);
        if (static_cast<int>(w) != s->w || static_cast<int>(h) != s->h) {
            SDL_DestroyTexture(texture);
            texture = nullptr;
        }
    }
    if (!texture) {
        texture = SDL_CreateTexture(app.renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STREAMING, s->w, s->h);
        if (!texture) return;
    }
    SDL_UpdateTexture(texture, nullptr, s->pixels, s->pitch);
    // The mapped frame must replace the picture beneath it, not blend with it.
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
    // Over the whole target, whatever the viewport and scale of the UI area.
    SDL_Rect viewport{};
    // Remembers whether a viewport was set at all, so that an unset one is restored as unset and
    // not as a fixed rectangle.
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

// Gathers what can change the picture between two frames. The World's address is included because
// a replaced World may have the same tick count. Status text, console and overlay are not, so
// runGameLoop forces a draw for those.
RedrawKey redrawKeyOf(const App& app) {
    RedrawKey key;
    key.world = app.gameView.world.get();
    key.tick = app.gameView.world ? app.gameView.world->tickCounter : 0;
    key.scrollX = app.scrollX;
    key.scrollY = app.scrollY;
    key.pointerX = app.pointerX;
    key.pointerY = app.pointerY;
    key.zoom = app.currentZoom;
    key.factor = app.frame.factor;
    key.layout = app.frame.marginX + app.frame.worldZoom + app.frame.marginY * 1000.0f;
    return key;
}

// The order matters: gamma maps the finished frame, the overlay goes on top unmapped, and PNGs are
// saved before presenting, after which the back buffer can no longer be relied on.
Status drawAndPresent(App& app, InputScript& script) {
    if (SDL_CursorVisible()) SDL_HideCursor();
    const std::uint64_t drawStart = SDL_GetPerformanceCounter();
    beginFrame(app);
    HV_TRY(ui::drawFrame(app));
    applyGamma(app);
    if (app.perfOverlay) ui::drawDebugLine(app.renderer, 2.0f, 2.0f, formatPerfOverlay(perfCounters()));
    if (script.shotPath) {
        // The request is cleared before saving, so a failed shot warns once and is not tried again
        // each frame.
        std::string path = std::move(*script.shotPath);
        script.shotPath.reset();
        if (Status shot = ui::saveFramePng(app, path); !shot) warnShotFailed(path, shot.error());
    }
    if (app.recordFolder) {
        // A path over the limit ends the loop with an error, while a failed save only warns and
        // its number is still used up.
        HV_TRY_ASSIGN(std::string path, numberedPngPath(*app.recordFolder, app.recordFrameNumber, 5));
        if (Status saved = ui::saveFramePng(app, path); !saved) {
            logWarningf("record ", path, ": ", errorName(saved.error()));
        }
        ++app.recordFrameNumber;
    }
    // Taken after the PNG work, so saving counts as draw time and waiting for vsync as present
    // time.
    const std::uint64_t presentStart = SDL_GetPerformanceCounter();
    addPerfTime(PerfPhase::draw, presentStart - drawStart);
    HV_TRY(presentFrame(app));
    const std::uint64_t end = SDL_GetPerformanceCounter();
    addPerfTime(PerfPhase::present, end - presentStart);
    endPerfFrame(perfCounters(), end, SDL_GetPerformanceFrequency());
    applyAutoDetail(perfCounters(), app.frame);
    return {};
}

void update(App& app, bool fixedStep) {
    const std::uint64_t start = SDL_GetPerformanceCounter();
    std::uint64_t now = 0;
    if (fixedStep) {
        // One step per frame whatever the real time, so a scripted or batch run gives the same
        // ticks on a slow machine.
        app.fixedStepClock += worldStepMs;
        now = app.fixedStepClock;
    } else {
        now = SDL_GetTicks();
    }
    world::GameView& view = app.gameView;
    if (view.viewLoaded && view.world) {
        world::World& w = *view.world;
        advanceWorldClock(view.clock, now, [&w] { return world::worldTick(w); });
        // The camera steps once per tick since the last frame (no camera yet).
        (void)cameraSteps(w.tickCounter, app.animationTick);
        app.animationTick = w.tickCounter;
    }
    addPerfTime(PerfPhase::update, SDL_GetPerformanceCounter() - start);
}

}  // namespace

// Runs the ticks that are due and returns how many succeeded. Each whole step of elapsed time
// gives clock.speed ticks.
std::uint64_t advanceWorldClock(world::WorldClock& clock, std::uint64_t now, const std::function<Status()>& tick) {
    clock.lastUpdate = now;
    // A lastTick of 0 means not started. In all these cases the clock only takes the current time,
    // so time spent paused or stopped is never caught up.
    if (clock.lastTick == 0 || clock.paused || clock.stopped || now < clock.lastTick) {
        clock.lastTick = now;
        return 0;
    }
    if (now - clock.lastTick < worldStepMs) return 0;
    if (clock.speed == 0) {
        // Frozen, but kept in phase so that no backlog builds up.
        clock.lastTick = now - ((now - clock.lastTick - worldStepMs) % worldStepMs);
        return 0;
    }
    std::uint64_t ran = 0;
    while (now - clock.lastTick >= worldStepMs) {
        for (std::uint32_t i = 0; i < clock.speed; ++i) {
            if (Status ticked = tick(); !ticked) {
                world::logWorldTickFailure(ticked.error());
                // The failed tick is not counted, and no more run while stopped stays set.
                clock.stopped = true;
                return ran;
            }
            ++ran;
        }
        // Adds a step instead of taking now, so the remainder carries over to the next frame.
        clock.lastTick += worldStepMs;
    }
    return ran;
}

DrawDecision decideDraw(bool alwaysDraw, const RedrawKey& key, std::optional<RedrawKey>& lastDrawn,
                        std::uint32_t pace) {
    if (alwaysDraw) {
        // Forgetting the key makes the first frame after a forced one draw as well, which clears
        // what only the forced frames showed.
        lastDrawn.reset();
        return {true, pace};
    }
    if (lastDrawn && *lastDrawn == key) return {false, pace == 0 ? unchangedPace : pace};
    lastDrawn = key;
    return {true, pace};
}

// Frames per second, 0 for no limit. The order is the priority: fixed-step runs are never slowed,
// hidden beats unfocused, and a background limit of 0 falls back to the normal one.
std::uint32_t framePace(const PaceInputs& in) {
    if (in.fixedStep) return 0;
    if (in.hidden) return hiddenPace;
    if (in.unfocused && in.fpsBackground > 0) return in.fpsBackground;
    return in.fpsLimit;
}

// A pace of 30 gives 33,333,333 ns; 0 gives no wait.
std::uint64_t frameBudgetNs(std::uint32_t pace) { return pace == 0 ? 0 : 1000000000ull / pace; }

std::uint64_t cameraSteps(std::uint64_t tickCounter, std::uint64_t lastAnimatedTick) {
    // A lower counter, as after a World is replaced, would wrap the unsigned subtraction.
    if (tickCounter < lastAnimatedTick) return 0;
    // At most 30 steps: a gap of 100 ticks gives 30.
    return std::min<std::uint64_t>(tickCounter - lastAnimatedTick, 30);
}

void buildGammaTable(float gamma, std::array<std::uint8_t, 256>& table) {
    // At gamma 200 the exponent is 0.5, so entry 64 becomes 128. The floor of 0.1 avoids dividing
    // by zero; entries 0 and 255 keep their values at any setting.
    const double e = 1.0 / std::max(double(gamma) / 100.0, 0.1);
    for (int i = 0; i < 256; ++i) {
        table[static_cast<std::size_t>(i)] =
            static_cast<std::uint8_t>(std::lround(std::pow(i / 255.0, e) * 255.0));
    }
}

Result<std::string> numberedPngPath(std::string_view folder, std::uint64_t number, int digits) {
    char numberText[32];
    // digits is a minimum width: 42 with 5 digits gives 00042, and longer numbers are not cut to
    // it.
    std::snprintf(numberText, sizeof numberText, "%0*llu", digits, static_cast<unsigned long long>(number));
    std::string path = text::cat(folder, "/", numberText, ".png");
    if (path.size() > pathLimit) return Error::NoSpaceLeft;
    return path;
}

Status runGameLoop(App& app, LoopContext& context, InputScript& script, SDL_AudioStream* stream, bool audioOn,
                   std::optional<std::uint64_t> quitDeadline) {
    const CommandLineOptions& options = *context.options;
    for (;;) {
        const std::uint64_t frameStart = SDL_GetTicksNS();
        if (quitDeadline && SDL_GetTicks() >= *quitDeadline) return {};

        if (script.active && feedInputScript(app, script) == ScriptProgress::ended) return {};

        bool anyEvent = false;
        SDL_Event event;
        // The queue is drained before the update, but a quit or an error returns at once and
        // leaves later events unhandled.
        while (SDL_PollEvent(&event)) {
            anyEvent = true;
            EventResult result = handleEvent(app, context, event);
            if (result.error) return *result.error;
            if (result.quit) return {};
        }
        if (app.quit) return {};

        // Fixed-step runs skip the focus test below, so they neither pause nor slow down in the
        // background.
        const bool fixedStep = app.inputScriptActive || options.frames > 0 || !options.shotPath.empty();
        bool unfocused = false;
        bool hidden = false;
        if (!fixedStep && !options.active) {
            const SDL_WindowFlags flags = SDL_GetWindowFlags(context.window);
            unfocused = (flags & SDL_WINDOW_INPUT_FOCUS) == 0;
            hidden = unfocused && (flags & (SDL_WINDOW_OCCLUDED | SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)) != 0;
        }
        bool paused = false;
        if (app.settings.pauseBackground && unfocused) {
            // Only the first paused pass notes the time and pauses the audio device.
            if (!app.pause.paused) {
                app.pause.since = SDL_GetTicks();
                app.pause.paused = true;
                if (audioOn) SDL_PauseAudioStreamDevice(stream);
            }
            paused = true;
            // Makes advanceWorldClock start afresh on return, so the time away does not come back
            // as a burst of ticks.
            if (app.gameView.viewLoaded) app.gameView.clock.lastTick = 0;
        } else if (app.pause.paused) {
            // The world clock restarts by itself; a playing video's start tick
            // moves by the pause once videos exist.
            app.pause = BackgroundPause{};
            if (audioOn) SDL_ResumeAudioStreamDevice(stream);
        }
        const std::uint32_t pace =
            framePace({fixedStep, hidden, unfocused, app.settings.fpsBackground, app.settings.fpsLimit});

        // A pause holds back world, audio and mix dump, but a visible window is still drawn below.
        if (!paused) {
            update(app, fixedStep);
            if (audioOn) topUpAudio(stream, pace);
            if (context.mixDump) HV_TRY(appendMixDump(*context.mixDump));
        }

        std::uint32_t effectivePace = pace;
        if (!hidden) {
            const std::uint64_t now = SDL_GetTicks();
            const bool statusShown = !app.status.text.empty() && now < app.status.until + statusGraceMs;
            // Each of these can alter the picture without altering the key, or needs a frame
            // regardless.
            const bool always = fixedStep || anyEvent || script.shotPath || app.perfOverlay ||
                                !app.gameView.viewLoaded || app.console.open || statusShown;
            const DrawDecision decision = decideDraw(always, redrawKeyOf(app), app.lastDrawn, pace);
            effectivePace = decision.pace;
            if (decision.draw) HV_TRY(drawAndPresent(app, script));
        }

        if (const std::uint64_t budget = frameBudgetNs(effectivePace); budget > 0) {
            const std::uint64_t elapsed = SDL_GetTicksNS() - frameStart;
            // Sleeps only for what is left of the budget; a frame that overran starts the next one
            // at once.
            if (budget > elapsed) SDL_DelayPrecise(budget - elapsed);
        }
    }
}

}  // namespace halvren::app
