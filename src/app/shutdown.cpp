#include "app/shutdown.h"

#include <SDL3/SDL.h>

#include "app/app.h"

namespace halvren::app {

void releaseApp(App& app) {
    app.videoQueue.clear();
    app.videoQueue.shrink_to_fit();
    destroyFrameTextures(app.frame);
    world::closeGameView(app.gameView);
}

void releaseSession(App& app, SessionResources& resources) {
    releaseApp(app);
    // The screens' resources, the render resources and the model, texture and
    // sound sources are released here, in that order, once they exist.
    if (resources.audioStream) {
        SDL_DestroyAudioStream(resources.audioStream);
        resources.audioStream = nullptr;
    }
    if (app.renderer) {
        SDL_DestroyRenderer(app.renderer);
        app.renderer = nullptr;
    }
    if (app.window) {
        SDL_DestroyWindow(app.window);
        app.window = nullptr;
    }
    if (resources.sdlStarted) {
        SDL_Quit();
        resources.sdlStarted = false;
    }
    // The mods folders, the level archive list and the data folder are paths:
    // nothing stays open.
    app.levelArchives.clear();
}

}  // namespace halvren::app
