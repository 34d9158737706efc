#pragma once

// The level camera's perspective projection and the mappings between world and background points.

#include <cstdint>

namespace halvren::world::state {

struct Vec2 {
    float x = 0.0f, y = 0.0f;
    bool operator==(const Vec2&) const = default;
};
struct Vec3 {
    float x = 0.0f, y = 0.0f, z = 0.0f;
    bool operator==(const Vec3&) const = default;
};

// Camera space puts the world's height second: a world point (x, y, z) is
// (q·x, q·z, q·y) there, q the world scale. All zero while not present.
struct CameraProjection {
    Vec3 eye;
    Vec3 forward;
    Vec3 right;
    Vec3 up;
    Vec2 scale;  // focal lengths in pixels, per screen axis
    Vec2 centre;  // the background point the camera looks through
    float worldScale = 0.0f;
    float floorOffset = 0.0f;
    std::uint8_t present = 0;  // 0: the isometric projection applies
    bool operator==(const CameraProjection&) const = default;
};

// A world point's background point: through the camera when present, else
// the fixed isometric projection. A point behind the eye gets the depth
// 0.0001 and lands far off screen.
Vec2 projectToBackground(const CameraProjection& camera, Vec3 point);

// The world point of a background point at a height: the camera's ray cut
// with that height's plane when present (a ray parallel to the floor gives
// the eye's own point), else the isometric inverse.
Vec3 backgroundToWorldAt(const CameraProjection& camera, float x, float y, float height);

}  // namespace halvren::world::state
