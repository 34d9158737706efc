/*
 * Keeps the steps of a frame in a table: video, world, camera. The video step sets videoPlaying in
 * the context the steps share, and the other two read it, so it must stay first. The camera step
 * must follow the world step, whose new tick it measures.
 */
#include "app/update_steps.h"

#include <SDL3/SDL.h>

#include "app/app.h"
#include "app/run_loop.h"
#include "app/video_host.h"
#include "world/world_tick.h"

namespace halvren::app {

namespace {

void runVideo(App& app, UpdateContext& context) {
    // Stays true in the frame in which the video ends, so the world waits for the next one.
    context.videoPlaying = stepPlayingVideo(app, SDL_GetTicks());
    // Its clock restarts after the video.
    if (context.videoPlaying) app.gameView.clock.lastTick = 0;
}

void runWorld(App& app, UpdateContext& context) {
    world::GameView& view = app.gameView;
    if (context.videoPlaying || !view.viewLoaded || !view.world) return;
    advanceWorldClock(view.clock, context.now, [&app] { return tickWorld(app); });
}

void runCamera(App& app, UpdateContext& context) {
    world::GameView& view = app.gameView;
    if (context.videoPlaying || !view.viewLoaded || !view.world) return;
    // The camera steps once per tick since the last frame.
    const std::uint64_t steps = cameraSteps(view.world->tick, app.animationTick);
    app.animationTick = view.world->tick;
    stepCamera(app, steps);
}

constexpr UpdateStep steps[] = {
    {"video", runVideo},
    {"world", runWorld},
    {"camera", runCamera},
};

}  // namespace

std::span<const UpdateStep> updateSteps() { return steps; }

Status tickWorld(App& app) {
    // A missing world is a success and counts no tick.
    if (!app.gameView.world) return {};
    ++app.updateCounts.worldTicks;
    return world::worldTick(*app.gameView.world);
}

void stepCamera(App& app, std::uint64_t steps) { app.updateCounts.cameraSteps += steps; }

}  // namespace halvren::app
