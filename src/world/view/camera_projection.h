#pragma once

// The level camera's projection made from the level object's camera fields.

#include <cstdint>
#include <optional>

#include "script/runtime/object.h"
#include "world/state/view/camera_projection.h"

namespace halvren::world {

// The level object's camera variables as the set-up reads them.
struct CameraFields {
    std::int32_t perspective = 0;
    float eyeX = 0.0f, eyeY = 0.0f, eyeZ = 0.0f;
    float targetX = 0.0f, targetY = 0.0f, targetZ = 0.0f;
    float fov = 0.0f;  // degrees across the background's width
    float cameraScale = 0.0f;
    float floorZ = 0.0f;
    float cameraBank = 0.0f;  // degrees
    float aspectRatio = 0.0f;
};

struct BackgroundSize {
    float width = 0.0f;
    float height = 0.0f;
};

// `perspective` read as an int and the other eleven as floats; a missing
// variable reads 0.
CameraFields readCameraFields(script::runtime::ScriptObject& level);

// The projection, or one with every field 0 when it is off: perspective 0,
// no known background size, eye on the target, a view along the up hint,
// an opening outside (0, 180) degrees (no finite tangent), or any value
// that is not finite.
state::CameraProjection makeCameraProjection(const CameraFields& fields, std::optional<BackgroundSize> background);

}  // namespace halvren::world
