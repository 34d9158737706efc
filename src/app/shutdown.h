#pragma once

#include <memory>

#include "app/window.h"

struct SDL_AudioStream;

namespace halvren::app {

struct App;

// What the session made beside the App, released after it.
struct SessionResources {
    SDL_AudioStream* audioStream = nullptr;
    std::unique_ptr<HeadlessOutput> headlessOutput;  // freed after the renderer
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
