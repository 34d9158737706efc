#include "app/loop/update_steps.h"

#include <SDL3/SDL.h>

#include "app/app.h"
#include "app/hosts/camera_host.h"
#include "app/hosts/level_switch_host.h"
#include "app/hosts/level_up_sheet.h"
#include "app/loop/run_loop.h"
#include "app/hosts/video_host.h"
#include "world/levels/idle_chatter.h"
#include "world/view/camera.h"
#include "world/tick/world_tick.h"
#include "base/error.h"
#include "base/log.h"
#include "world/view/sound_director.h"

namespace halvren::app {

namespace {

// Videos a scriptlet asked for go to the App's queue; the fixed-step runs drop them.
void takeWorldVideos(App& app, UpdateContext&) {
    world::GameView& view = app.gameView;
    if (!view.view_loaded || !view.world || view.world->video_queue.empty()) return;
    std::vector<world::state::VideoRequest> requests = std::move(view.world->video_queue);
    view.world->video_queue.clear();
    if (app.batch) return;
    for (world::state::VideoRequest& request : requests)
        app.video.queue.push_back({std::move(request.name), request.x, request.y, request.doubled != 0,
                                   request.restart_level_music != 0});
    data::VideoHost host = videoHostOf(app);
    data::playNextVideo(app.video, host);
}

void runVideo(App& app, UpdateContext& context) {
    context.videoPlaying = stepPlayingVideo(app, SDL_GetTicks());
    // Its clock restarts after the video.
    if (context.videoPlaying) app.gameView.clock.lastTick = 0;
}

void runWorld(App& app, UpdateContext& context) {
    world::GameView& view = app.gameView;
    if (context.videoPlaying || context.ended || app.transition.active || !view.view_loaded || !view.world) return;
    advanceWorldClock(view.clock, context.now, [&app] { return tickWorld(app); });
}

// In play mode the party's idle chatter, over the ticks the camera is about to step;
// a failure stops the game world, the program runs on.
void runIdleChatter(App& app, UpdateContext& context) {
    world::GameView& view = app.gameView;
    if (!app.playMode || context.videoPlaying || context.ended || !view.view_loaded || !view.world || view.clock.stopped) return;
    const std::uint64_t steps = cameraSteps(view.world->tick, view.step_tick);
    if (Status chatted = world::tickIdleChatter(*view.world, view.idle_chatter_ticks, steps); !chatted) {
        world::logIdleChatterFailure(chatted.error());
        view.clock.stopped = true;
    }
}

void runCamera(App& app, UpdateContext& context) {
    world::GameView& view = app.gameView;
    if (context.videoPlaying || context.ended || !view.view_loaded || !view.world) return;
    // The camera steps once per tick since the last frame.
    const std::uint64_t steps = cameraSteps(view.world->tick, view.step_tick);
    view.step_tick = view.world->tick;
    stepCamera(app, steps);
}

// The battle transition's frames: its counter grows each frame and the
// switch waits for the tenth frame past the eighth; the world holds meanwhile.
void runTransition(App& app, UpdateContext& context) {
    if (context.videoPlaying || !app.transition.active) return;
    ++app.transition.step;
    const std::uint32_t k = app.transition.step > 8 ? app.transition.step - 8 : 0;
    if (k >= 10) context.transitionDone = true;
    else context.ended = true;
}

void runLevelChecks(App& app, UpdateContext& context) {
    if (context.videoPlaying || context.ended || context.transitionDone || !app.gameView.view_loaded) return;
    if (checkLevelFlow(app, context.now)) context.ended = true;
}

// The batch runs switch from tickWorld, at once.
void runLevelSwitch(App& app, UpdateContext& context) {
    if (app.batch || context.videoPlaying || context.ended || !app.gameView.view_loaded) return;
    if (switchRequestedLevel(app, true)) context.ended = true;
}

void runWorldChange(App& app, UpdateContext&) { followWorldChanges(app); }

// A hero with level points waiting gets the level-up sheet, one hero at a time.
void runLevelUpSheet(App& app, UpdateContext& context) {
    if (context.videoPlaying || context.ended) return;
    openLevelUpSheet(app);
}

// What the level's ticks asked for becomes sound, once a frame; a failure
// is only a warning.
void runSound(App& app, UpdateContext&) {
    world::GameView& view = app.gameView;
    if (!view.view_loaded || !view.world) return;
    const Status played = world::updateAudio(view.view.sound, *view.world, view.camera.scroll_x, view.camera.scroll_y);
    if (!played) logWarningf("sound: ", errorName(played.error()));
}

void runBattlePopups(App& app, UpdateContext&) {
    if (app.gameView.view_loaded && app.gameView.world) world::pumpBattlePopups(*app.gameView.world);
}

constexpr UpdateStep steps[] = {
    {"battle popups", runBattlePopups},
    {"world videos", takeWorldVideos},
    {"video", runVideo},
    {"transition", runTransition},
    {"world", runWorld},
    {"level checks", runLevelChecks},
    {"level switch", runLevelSwitch},
    {"world change", runWorldChange},
    {"level-up sheet", runLevelUpSheet},
    {"idle chatter", runIdleChatter},
    {"camera", runCamera},
    {"sound", runSound},
};

}  // namespace

std::span<const UpdateStep> updateSteps() { return steps; }

Status tickWorld(App& app) {
    if (!app.gameView.world) return {};
    ++app.updateCounts.worldTicks;
    app.gameView.world->play_screens = app.playMode ? 1 : 0;
    HV_TRY(world::worldTick(*app.gameView.world));
    if (app.batch && app.gameView.view_loaded) {
        checkLevelFlow(app, app.fixedStepClock);
        switchRequestedLevel(app, false);
    }
    followWorldChanges(app);
    return {};
}

void followWorldChanges(App& app) {
    world::state::PlayView& view = app.playView;
    if (view.world_changes_seen == app.gameView.world_changes) return;
    world::state::forgetWorldObjects(view);
    // Leaving a battle ends its report, also when another battle is loaded
    // over it: a card closed there would keep the next won report shut.
    view.game_ui.hero_card = world::state::HeroCard{};
    view.world_changes_seen = app.gameView.world_changes;
}

void stepCamera(App& app, std::uint64_t steps) {
    app.updateCounts.cameraSteps += steps;
    world::GameView& view = app.gameView;
    if (!view.world) return;
    const world::CameraFrame frame = cameraFrameOf(app);
    for (std::uint64_t i = 0; i < steps; ++i) world::updateCamera(view.camera, *view.world, frame);
}

}  // namespace halvren::app
