/*
 * Runs the interactive mode: each pass feeds the script, drains the events, checks the focus,
 * updates the game and its sound, draws if needed and sleeps off the rest of the frame's time. The
 * decisions on clock, pace and redrawing sit in small functions that work on plain values, and
 * runGameLoop joins them. A world clock whose lastTick is 0 starts afresh at its next advance,
 * which is how menus and background pauses drop the time they took.
 */
#include "app/loop/run_loop.h"

#include <SDL3/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/app.h"
#include "app/loop/audio_stream.h"
#include "app/input/event_routing.h"
#include "app/loop/frame.h"
#include "app/input/input_script.h"
#include "app/loop/perf_report.h"
#include "app/loop/update_steps.h"
#include "base/fs.h"
#include "base/log.h"
#include "world/tick/world_tick.h"

namespace halvren::app {

namespace {

constexpr std::size_t pathLimit = 600;
constexpr std::uint32_t hiddenPace = 30;
constexpr std::uint32_t unchangedPace = 120;
// The redraw key knows nothing of the status text, so drawing is forced for this long past its end
// time.
constexpr std::uint64_t statusGraceMs = 100;

RedrawKey redrawKeyOf(const App& app) {
    RedrawKey key;
    key.world = app.gameView.world.get();
    key.tick = app.gameView.world ? app.gameView.world->tick : 0;
    key.scrollX = app.gameView.camera.scroll_x;
    key.scrollY = app.gameView.camera.scroll_y;
    key.pointerX = app.gameView.camera.pointer_x;
    key.pointerY = app.gameView.camera.pointer_y;
    key.zoom = app.gameView.camera.zoom;
    key.factor = app.frame.factor;
    key.layout = app.frame.marginX + app.frame.worldZoom + app.frame.marginY * 1000.0f;
    return key;
}

void update(App& app, bool fixedStep) {
    const std::uint64_t start = SDL_GetPerformanceCounter();
    UpdateContext context;
    // The virtual clock is also the menu's in the fixed-step runs, so it
    // runs on behind a menu page.
    if (fixedStep) {
        // One world step per frame, so the run depends on the number of frames and not on how fast
        // they are drawn.
        app.fixedStepClock += worldStepMs;
        context.now = app.fixedStepClock;
    } else {
        context.now = SDL_GetTicks();
    }
    if (updateHeldByMenu(app)) {
        // The clock restarts once the menu closes, without a catch-up burst.
        if (app.gameView.view_loaded) app.gameView.clock.lastTick = 0;
        return;
    }
    for (const UpdateStep& step : updateSteps()) step.run(app, context);
    addPerfTime(PerfPhase::update, SDL_GetPerformanceCounter() - start);
}

}  // namespace

bool updateHeldByMenu(const App& app) {
    return app.screenState && app.screenState->menu_open != 0 && !app.video.player;
}

void keepTextInputInStep(App& app, SDL_Window* window) {
    if (!app.screenState || app.console.open || window == nullptr) return;
    // Compared with SDL's own state, so that text input is started or stopped only on a change.
    const bool active = SDL_TextInputActive(window);
    const bool wanted = app.screenState->menu_open != 0 && app.screenState->typing != 0;
    if (wanted && !active) SDL_StartTextInput(window);
    else if (!wanted && active) SDL_StopTextInput(window);
}

std::uint64_t advanceWorldClock(world::WorldClock& clock, std::uint64_t now, const std::function<Status()>& tick) {
    clock.lastUpdate = now;
    // In all these cases now becomes the new starting point, and the time since the last tick is
    // dropped rather than caught up.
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
    // After 100 ms at speed 2, three steps run six ticks and lastTick moves on by 99; the last 1
    // ms counts towards the next step.
    while (now - clock.lastTick >= worldStepMs) {
        for (std::uint32_t i = 0; i < clock.speed; ++i) {
            if (Status ticked = tick(); !ticked) {
                world::logWorldTickFailure(ticked.error());
                // The flag makes later calls return at the top, so the failing world isn't ticked
                // again until something clears it. The failed tick isn't in the count returned.
                clock.stopped = true;
                return ran;
            }
            ++ran;
        }
        clock.lastTick += worldStepMs;
    }
    return ran;
}

DrawDecision decideDraw(bool alwaysDraw, const RedrawKey& key, std::optional<RedrawKey>& lastDrawn,
                        std::uint32_t pace) {
    if (alwaysDraw) {
        // Forgetting the key makes the first frame after a forced stretch draw, even if the view
        // is the same as before it.
        lastDrawn.reset();
        return {true, pace};
    }
    if (lastDrawn && *lastDrawn == key) return {false, pace == 0 ? unchangedPace : pace};
    lastDrawn = key;
    return {true, pace};
}

std::uint32_t framePace(const PaceInputs& in) {
    if (in.fixedStep) return 0;
    // Tested before the focus, because the loop sets hidden only along with unfocused and the
    // other order would hide this case.
    if (in.hidden) return hiddenPace;
    // A background limit of 0 means none is set, and the ordinary limit applies.
    if (in.unfocused && in.fpsBackground > 0) return in.fpsBackground;
    return in.fpsLimit;
}

// Whole nanoseconds, rounded down: a pace of 60 gives 16666666.
std::uint64_t frameBudgetNs(std::uint32_t pace) { return pace == 0 ? 0 : 1000000000ull / pace; }

std::uint64_t cameraSteps(std::uint64_t tickCounter, std::uint64_t lastAnimatedTick) {
    if (tickCounter < lastAnimatedTick) return 0;
    return std::min<std::uint64_t>(tickCounter - lastAnimatedTick, 30);
}

void buildGammaTable(float gamma, std::array<std::uint8_t, 256>& table) {
    // Gamma 100 gives exponent 1 and leaves values alone; 200 gives 0.5 and lifts 64 to 128. The
    // floor of 0.1 keeps zero or negative gamma from breaking the division and caps the exponent
    // at 10.
    const double e = 1.0 / std::max(double(gamma) / 100.0, 0.1);
    for (int i = 0; i < 256; ++i) {
        table[static_cast<std::size_t>(i)] =
            static_cast<std::uint8_t>(std::lround(std::pow(i / 255.0, e) * 255.0));
    }
}

Result<std::string> numberedPngPath(std::string_view folder, std::uint64_t number, int digits) {
    char numberText[32];
    // Pads but never cuts: with 3 digits, 7 becomes 007 and 1234 stays 1234.
    std::snprintf(numberText, sizeof numberText, "%0*llu", digits, static_cast<unsigned long long>(number));
    std::string path = text::cat(folder, "/", numberText, ".png");
    if (path.size() > pathLimit) return fs::pathTooLong(path);
    return path;
}

Status runGameLoop(App& app, LoopContext& context, InputScript& script, SDL_AudioStream* stream, bool audioOn,
                   std::optional<std::uint64_t> quitDeadline) {
    const config::CommandLineOptions& options = *context.options;
    for (;;) {
        // Taken before any work, so that the delay at the end makes up only what the whole pass
        // has left over.
        const std::uint64_t frameStart = SDL_GetTicksNS();
        if (quitDeadline && SDL_GetTicks() >= *quitDeadline) return {};

        if (script.active && feedInputScript(app, script) == ScriptProgress::ended) return {};

        bool anyEvent = false;
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            anyEvent = true;
            HV_TRY_ASSIGN(EventResult result, handleEvent(app, context, event));
            if (result.quit) return {};
        }
        if (app.quit) return {};
        keepTextInputInStep(app, context.window);

        const bool fixedStep = app.inputScriptActive || options.frames > 0 || !options.shotPath.empty();
        bool unfocused = false;
        bool hidden = false;
        // Scripted, counted and shot runs skip the focus check, so they are neither paused nor
        // slowed when the window is in the background.
        if (!fixedStep && !options.active) {
            const SDL_WindowFlags flags = SDL_GetWindowFlags(context.window);
            unfocused = (flags & SDL_WINDOW_INPUT_FOCUS) == 0;
            hidden = unfocused && (flags & (SDL_WINDOW_OCCLUDED | SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)) != 0;
        }
        bool paused = false;
        if (app.settings.pauseBackground && unfocused) {
            // The start of the pause is noted once; overwriting it on later passes would lose the
            // length that the video is shifted by.
            if (!app.pause.paused) {
                app.pause.since = SDL_GetTicks();
                app.pause.paused = true;
                if (audioOn) SDL_PauseAudioStreamDevice(stream);
            }
            paused = true;
            if (app.gameView.view_loaded) app.gameView.clock.lastTick = 0;
        } else if (app.pause.paused) {
            // The world clock restarts by itself; a playing video resumes at
            // the picture where it stopped.
            if (app.video.player) app.video.player->startTick += SDL_GetTicks() - app.pause.since;
            // Cleared only after the video's shift, which needs the start of the pause.
            app.pause = BackgroundPause{};
            if (audioOn) SDL_ResumeAudioStreamDevice(stream);
        }
        const std::uint32_t pace =
            framePace({fixedStep, hidden, unfocused, app.settings.fpsBackground, app.settings.fpsLimit});

        if (!paused) {
            // Kept outside update, which returns early on a menu page, just where this music is
            // wanted.
            keepMenuMusic(app);
            update(app, fixedStep);
            if (audioOn) topUpAudio(app.audio.mixer, stream, pace);
            if (context.mixDump) HV_TRY(appendMixDump(app.audio.mixer, *context.mixDump));
        }

        std::uint32_t effectivePace = pace;
        if (!hidden) {
            const std::uint64_t now = SDL_GetTicks();
            const bool statusShown = !app.screens.status.text.empty() && now < app.screens.status.until + statusGraceMs;
            const bool menuShown = app.screenState && app.screenState->menu_open != 0;
            // Lists what can change the picture without changing the redraw key. A waiting shot is
            // here too, as a skipped frame would not write it.
            const bool always = fixedStep || anyEvent || script.shotPath || app.screens.perfOverlay || app.video.player ||
                                !app.gameView.view_loaded || app.console.open || statusShown || menuShown;
            const DrawDecision decision = decideDraw(always, redrawKeyOf(app), app.lastDrawn, pace);
            effectivePace = decision.pace;
            if (decision.draw) {
                if (SDL_CursorVisible()) SDL_HideCursor();
                FrameRequest request{true, std::move(script.shotPath)};
                // Moving from an optional leaves it engaged, so without the reset the next pass
                // would take it for another shot.
                script.shotPath.reset();
                HV_TRY(renderFrame(app, request));
            }
        }

        if (const std::uint64_t budget = frameBudgetNs(effectivePace); budget > 0) {
            const std::uint64_t elapsed = SDL_GetTicksNS() - frameStart;
            // A pass that overruns its budget gets no delay, and the lost time isn't taken from
            // the next one.
            if (budget > elapsed) SDL_DelayPrecise(budget - elapsed);
        }
    }
}

}  // namespace halvren::app
