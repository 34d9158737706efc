#pragma once

// The frame's pieces that other screens draw, each called at its place in
// drawFrame's modes. A piece whose screen is not built yet draws nothing;
// its owner fills its body (ui/screens/frame_pieces.cpp) or moves the
// definition into its own file.

#include "base/result.h"

struct SDL_Renderer;

namespace halvren::ui {

struct FrameSources;

// Mode 4: the menu page, or the credits on the credits page.
Status drawMenuScreen(SDL_Renderer* renderer, const FrameSources& sources);

// Mode 7: the inventory screen, then the weapon skills panel.
Status drawInventoryScreen(SDL_Renderer* renderer, const FrameSources& sources);

// Mode 8 up to its notice line: the scene, the filter, the overlays, the
// dialogue box, the HUD and the item screens over the play view
// (ui/screens/play_view_frame.cpp).
Status drawPlayView(SDL_Renderer* renderer, const FrameSources& sources);

}  // namespace halvren::ui
