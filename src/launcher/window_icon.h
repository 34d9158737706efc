#pragma once

#include "platform/sdl_handles.h"

struct SDL_Window;

namespace halvren::launcher {

// The program's embedded 256 × 256 icon as an RGBA32 surface owning its
// pixels; none when it cannot be decoded.
platform::SurfaceHandle windowIconSurface();

// Sets the embedded icon on the window. A failure leaves the window without
// an icon; true when the icon was set.
bool loadWindowIcon(SDL_Window* window);

}  // namespace halvren::launcher
