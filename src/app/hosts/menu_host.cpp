/*
 * Runs in-game menu actions by building a MenuHost from the App and handing it to the world floor.
 * The world floor reaches back through plain function pointers, each paired with a context pointer
 * that is the App itself. A host is built anew for each action, so its optional parts are looked
 * up at that moment.
 */
#include "app/hosts/menu_host.h"

#include "app/app.h"
#include "app/hosts/level_view_entry.h"
#include "app/hosts/video_host.h"
#include "data/sound/mixer.h"

namespace halvren::app {

namespace {

void playVideos(void* context, std::string_view list) {
    App& app = *static_cast<App*>(context);
    // The list is queued first, since playNextVideo starts from what the queue holds.
    data::queueVideos(app.video, nullptr, list);
    data::VideoHost host = videoHostOf(app);
    data::playNextVideo(app.video, host);
}

void playUiSound(void* context, std::string_view name) {
    App& app = *static_cast<App*>(context);
    // Without sound or a cache the request is dropped, and a sound that is not found stays silent;
    // neither counts as an error for the menu.
    if (!app.audio.on || !app.audio.cache) return;
    const data::Sound* sound = app.audio.cache->getSound(data::SoundArchive::effects, name, ".wav");
    if (sound != nullptr) (void)data::startSound(app.audio.mixer, data::SoundCategory::sfx, *sound, 1.0f, 0.0f, false);
}

// The game-over question is answered: its background goes, and with it the screen.
void dropGameOver(void* context) {
    App& app = *static_cast<App*>(context);
    // The picture and both flags go together: routeKeyDown sends every key it gets that far to the
    // question while game_over_up is set.
    app.screens.resources.game.gameOverBackground.reset();
    app.playView.game_ui.game_over_up = 0;
    app.playView.game_ui.game_over_requested = 0;
}

world::MenuHost menuHostOf(App& app) {
    world::MenuHost host;
    host.screen = app.screenState ? &*app.screenState : nullptr;
    host.entry = levelViewEntry(app);
    host.datFolder = app.dataFolder;
    host.savesFolder = app.savesFolder;
    host.thumbnail = app.saveThumbnail ? &*app.saveThumbnail : nullptr;
    host.renderer = app.renderer;
    host.hud = app.screens.resources.game.present;
    host.quit = &app.quit;
    host.playVideos = &playVideos;
    host.videoContext = &app;
    host.playUiSound = &playUiSound;
    host.soundContext = &app;
    host.dropConfirmation = &dropGameOver;
    host.confirmationContext = &app;
    return host;
}

}  // namespace

Status runMenuAction(App& app, std::uint64_t slot, world::MenuAction action) {
    world::MenuHost host = menuHostOf(app);
    return world::runMenuAction(app.gameView, host, slot, action);
}

Status answerConfirmation(App& app, bool yes) {
    world::MenuHost host = menuHostOf(app);
    return world::answerConfirmation(app.gameView, host, yes);
}

Status runMenuCommand(App& app, const world::MenuCommand& command) {
    return runMenuAction(app, command.value, command.action);
}

}  // namespace halvren::app
