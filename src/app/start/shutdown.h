#pragma once

// Releases an App and its session's resources in reverse order of their making.

#include <memory>

#include "app/loop/window.h"

namespace halvren::app {

struct App;

// What the session made beside the App, released after it.
struct SessionResources {
    platform::AudioStreamHandle audioStream;
    GameWindow window;  // the App's window and renderer borrow from it
    bool sdlStarted = false;
};

// Releases what the App holds: the video queue, the presentation textures,
// the game view and its world, the viewer image and archive.
void releaseApp(App& app);

// The whole release sequence over what exists, in its fixed order: the App,
// the screen resources, the render resources and the texture and model
// sources, the audio stream and the sound cache, then the renderer, the
// window and SDL.
void releaseSession(App& app, SessionResources& resources);

}  // namespace halvren::app
