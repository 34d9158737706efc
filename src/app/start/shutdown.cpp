#include "app/start/shutdown.h"

#include <SDL3/SDL.h>

#include "app/app.h"
#include "app/start/providers.h"

namespace halvren::app {

void releaseApp(App& app) {
    if (app.video.player) {
        // The mixer points into the player's sound track.
        if (app.audio.on && app.video.player->soundId != 0) data::stopSound(app.audio.mixer, app.video.player->soundId);
        data::closeVideoPlayer(*app.video.player);
        app.video.player.reset();
    }
    app.video.queue.clear();
    app.video.queue.shrink_to_fit();
    destroyFrameTextures(app.frame);
    world::closeGameView(app.gameView);
    closeViewerArchive(app.screens.viewer);
    app.screenState.reset();  // its thumbnails go while the renderer lives
    app.screens.dialogueText = {};
    app.screens.reportOverlay.reset();
}

void releaseSession(App& app, SessionResources& resources) {
    releaseApp(app);
    releaseScreenResources(app.screens.resources);
    releaseProviders(app);
    resources.audioStream.reset();
    app.audio.mixer.playing.clear();  // nothing may point into the cache's sounds
    app.audio.cache.reset();
    app.renderer = nullptr;
    resources.window.renderer.reset();
    resources.window.headless.reset();
    app.window = nullptr;
    resources.window.window.reset();
    if (resources.sdlStarted) {
        SDL_Quit();
        resources.sdlStarted = false;
    }
    // The mods folders, the level archive list and the data folder are paths:
    // nothing stays open.
    app.levelArchives.clear();
}

}  // namespace halvren::app
