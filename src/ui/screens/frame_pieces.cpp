#include "ui/screens/frame_pieces.h"

#include <SDL3/SDL.h>

#include "ui/draw_frame.h"
#include "ui/screens/frame_ops.h"

namespace halvren::ui {

Status drawInventoryScreen(SDL_Renderer*, const FrameSources&) { return {}; }

}  // namespace halvren::ui
