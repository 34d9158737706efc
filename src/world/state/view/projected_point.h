#pragma once

// A world point's background point with its depth: the one projection every
// drawer of the scene, the battle and the console projects with.

#include "world/state/view/camera_projection.h"

namespace halvren::world::state {

// Depth is larger for nearer points: through the camera −w, w the distance
// along the forward axis (at least 0.0001); in the isometric view
// (0.5 x + 0.8660254 y + z) / 1.4121. The rasteriser's depth is its negative.
struct ProjectedPoint {
    float x = 0.0f, y = 0.0f, depth = 0.0f;
    bool operator==(const ProjectedPoint&) const = default;
};

// projectToBackground's point (its x and y) with the depth.
ProjectedPoint projectWorldPoint(const CameraProjection& camera, Vec3 point);

}  // namespace halvren::world::state
