#pragma once

// The camera beside the game view: which part of the background the
// 640 × 480 view shows, and at which zoom. Background pixels throughout.

#include <cstdint>

namespace halvren::world::state {

// The eased move to a newly focused fighter in battle.
struct CameraFocusMove {
    float from_x = 0.0f, from_y = 0.0f, to_x = 0.0f, to_y = 0.0f, t = 0.0f;
    std::uint8_t moving = 0;
};

// A scripted pan.
struct CameraPan {
    float start_x = 0.0f, start_y = 0.0f, end_x = 0.0f, end_y = 0.0f;
    float pan_progress = 0.0f, rate = 0.0f;
    std::uint8_t active = 0;
};

struct ViewCamera {
    float zoom_step = 0.0f;  // how far zoom moves toward wanted_zoom per step
    float scroll_x = 0.0f, scroll_y = 0.0f;  // the background point at the view's top-left
    CameraFocusMove focus_move;
    float wanted_zoom = 1.0f;
    CameraPan pan;
    // In the logical frame, from the event handler; the view's centre until the pointer moves.
    float pointer_x = 320.0f, pointer_y = 240.0f;
    float zoom = 1.0f;
    std::uint8_t edge_scroll_off = 0;  // 1 under --shot and --frames
};

}  // namespace halvren::world::state
