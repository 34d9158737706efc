/*
 * Shifts the camera scroll, clamping each axis on its own, then clears the follow flag if one is
 * given.
 */
#include "world/view/view_scroll.h"

#include <algorithm>
#include <cmath>

namespace halvren::world {

namespace {

float clampScroll(float value, float limit) {
    if (std::isnan(value)) return 0.0f;
    return std::clamp(value, 0.0f, limit);
}

}  // namespace

void scrollViewBy(state::ViewCamera& camera, state::Vec2 pictureSize, std::uint8_t* follow, float dx, float dy) {
    // A picture narrower than 640 gives limit 0, so std::clamp never gets an upper bound below its
    // lower one.
    const float limitX = std::max(0.0f, pictureSize.x - 640.0f);
    const float limitY = std::max(0.0f, pictureSize.y - 480.0f);
    camera.scroll_x = clampScroll(camera.scroll_x + dx, limitX);
    camera.scroll_y = clampScroll(camera.scroll_y + dy, limitY);
    if (follow != nullptr) *follow = 0;
}

}  // namespace halvren::world
