#pragma once

// The camera's App parts: the frame values it reads and the keyboard seam read from SDL.

#include "world/camera.h"

namespace halvren::app {

struct App;

// The margins, world zoom, background and switches of this App's view.
world::CameraFrame cameraFrameOf(const App& app);

// The arrows and modifiers SDL holds now.
world::KeyboardState readSdlKeyboard();

}  // namespace halvren::app
