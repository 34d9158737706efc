#include "app/video_host.h"

#include "app/app.h"

namespace halvren::app {

data::VideoHost videoHostOf(App& app) {
    data::VideoHost host;
    host.renderer = app.renderer;
    host.gamePath = app.startPath;
    host.mixer = &app.audio.mixer;
    host.soundOn = app.audio.on;
    // Seam: the level's sound state and the project's video assets come with
    // the level view; until then a loaded level only loses its sound effects.
    host.interruptLevel = [&app] { return app.gameView.viewLoaded; };
    host.resumeLevel = [](bool) {};
    return host;
}

bool stepPlayingVideo(App& app, std::uint64_t nowMs) {
    if (!app.video.player) return false;
    data::VideoPlayer& player = *app.video.player;
    if (!player.finished) {
        const std::uint64_t since = nowMs > player.startTick ? nowMs - player.startTick : 0;
        data::advanceVideo(player, static_cast<double>(since) / 1000.0);
    }
    if (player.finished) {
        data::VideoHost host = videoHostOf(app);
        data::finishVideo(app.video, host, false);
    }
    return true;
}

}  // namespace halvren::app
