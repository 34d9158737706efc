#include "app/video_host.h"

#include "app/app.h"

namespace halvren::app {

data::VideoHost videoHostOf(App& app) {
    data::VideoHost host;
    host.renderer = app.renderer;
    host.gamePath = app.startPath;
    host.mixer = &app.mixer;
    host.soundOn = app.soundOn;
    // Seam: the level's sound state and the project's video assets come with
    // the level view; until then a loaded level only loses its sound effects.
    host.interruptLevel = [&app] { return app.gameView.viewLoaded; };
    host.resumeLevel = [](bool) {};
    return host;
}

}  // namespace halvren::app
