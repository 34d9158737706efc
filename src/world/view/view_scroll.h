#pragma once

// Scrolling the view over the background it shows.

#include <cstdint>

#include "world/state/view/camera_projection.h"
#include "world/state/view/view_camera.h"

namespace halvren::world {

// Moves the scroll by (dx, dy), kept within 0 and the shown picture's size
// less 640 × 480 (a coordinate that is not a number becomes 0). In play the
// view's follow flag is given and cleared.
void scrollViewBy(state::ViewCamera& camera, state::Vec2 pictureSize, std::uint8_t* follow, float dx, float dy);

}  // namespace halvren::world
