#pragma once

// The camera's App parts: the frame values it reads and the keyboard seam read from SDL.

#include "world/view/camera.h"

namespace halvren::app {

struct App;

// The margins, world zoom, background and switches of this App's view.
world::CameraFrame cameraFrameOf(const App& app);

// The size of the picture the view shows: the location's background in
// play, else the archive viewer's shown frame (0 × 0 without one).
world::state::Vec2 shownPictureSize(const App& app);

// Scrolls the view within the shown picture; in play it stops following the selection.
void scrollViewBy(App& app, float dx, float dy);

// The arrows and modifiers SDL holds now.
world::KeyboardState readSdlKeyboard();

}  // namespace halvren::app
