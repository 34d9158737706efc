/*
 * Turns the camera variables of a level object into a ready projection, in two stages.
 * readCameraFields copies the script variables into a plain record, and makeCameraProjection does
 * the maths on that record alone, so it can run without a script object. It builds three
 * perpendicular axes from eye, target and bank, then the focal lengths from the opening and the
 * background's width. Any input it cannot use gives the blank projection.
 */
#include "world/view/camera_projection.h"

#include <cmath>
#include <string_view>

#include "script/symbols.h"

namespace halvren::world {

namespace {

using script::runtime::ScriptObject;
using script::runtime::VarSlot;
using state::Vec3;

// The name must resolve to a symbol before the object is searched; an unknown symbol and a missing
// variable both come back as null.
const VarSlot* variable(ScriptObject& object, std::string_view name) {
    const auto id = script::lookupSymbol(name);
    return id ? script::runtime::findObjectVariable(object, *id) : nullptr;
}

float floatVariable(ScriptObject& object, std::string_view name) {
    const VarSlot* slot = variable(object, name);
    return slot != nullptr ? script::runtime::valueAsFloat(slot->value) : 0.0f;
}

Vec3 cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float lengthSquared(Vec3 a) { return a.x * a.x + a.y * a.y + a.z * a.z; }
Vec3 scaled(Vec3 a, float k) { return {a.x * k, a.y * k, a.z * k}; }
bool finite(Vec3 a) { return std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(a.z); }

}  // namespace

CameraFields readCameraFields(ScriptObject& level) {
    CameraFields fields;
    const VarSlot* perspective = variable(level, "perspective");
    fields.perspective = perspective != nullptr ? script::valueAsInt(perspective->value) : 0;
    fields.eyeX = floatVariable(level, "eye_x");
    fields.eyeY = floatVariable(level, "eye_y");
    fields.eyeZ = floatVariable(level, "eye_z");
    fields.targetX = floatVariable(level, "target_x");
    fields.targetY = floatVariable(level, "target_y");
    fields.targetZ = floatVariable(level, "target_z");
    fields.fov = floatVariable(level, "fov");
    fields.cameraScale = floatVariable(level, "camera_scale");
    fields.floorZ = floatVariable(level, "floor_z");
    fields.cameraBank = floatVariable(level, "camera_bank");
    fields.aspectRatio = floatVariable(level, "aspect_ratio");
    return fields;
}

state::CameraProjection makeCameraProjection(const CameraFields& fields, std::optional<BackgroundSize> background) {
    const state::CameraProjection off;
    if (fields.perspective == 0 || !background) return off;
    const Vec3 eye{fields.eyeX, fields.eyeY, fields.eyeZ};
    const Vec3 d{fields.targetX - eye.x, fields.targetY - eye.y, fields.targetZ - eye.z};
    const float distanceSquared = lengthSquared(d);
    // Written so that NaN fails every test and turns the camera off.
    if (!(distanceSquared >= 1e-12f) || !std::isfinite(distanceSquared)) return off;
    // At 180 degrees or more the half-angle's tangent is infinite or negative.
    if (!(fields.fov > 0.0f && fields.fov < 180.0f)) return off;
    const Vec3 forward = scaled(d, 1.0f / std::sqrt(distanceSquared));
    const float bank = fields.cameraBank * 0.017453292f;
    // The hint is the y axis turned by the bank: 0 degrees gives (0, 1, 0), 90 degrees gives about
    // (-1, 0, 0).
    const Vec3 upHint{-std::sin(bank), std::cos(bank), 0.0f};
    const Vec3 r = cross(forward, upHint);
    const float rSquared = lengthSquared(r);
    // The cross product shrinks to zero when the view runs along the hint, for example straight
    // along y with no bank; there is then no right axis to normalise.
    if (!(rSquared >= 1e-12f)) return off;
    const Vec3 right = scaled(r, 1.0f / std::sqrt(rSquared));
    // Half the opening in radians: 90 degrees gives a tangent of 1, so a background 640 wide gets
    // a focal length of 320.
    const float tangent = std::tan(fields.fov * 3.1415927f / 360.0f);
    const float focalX = (background->width * 0.5f) / tangent;
    state::CameraProjection camera;
    camera.eye = eye;
    camera.forward = forward;
    camera.right = right;
    // Both factors are unit length and perpendicular, so this needs no normalising.
    camera.up = cross(right, forward);
    // A ratio that is zero, negative or NaN counts as 1, which makes both focal lengths equal.
    camera.scale = {focalX, focalX / (fields.aspectRatio > 0.0f ? fields.aspectRatio : 1.0f)};
    camera.centre = {background->width * 0.5f, background->height * 0.5f};
    camera.worldScale = fields.cameraScale > 0.0f ? fields.cameraScale : 0.0057f;
    camera.floorOffset = fields.floorZ;
    camera.present = 1;
    // Right and forward need no test of their own, since a bad component in either would show up
    // in their cross product. A background of zero width ends here through its zero scale.
    const bool usable = finite(camera.eye) && finite(camera.up) && std::isfinite(camera.scale.x) &&
                        std::isfinite(camera.scale.y) && camera.scale.x != 0.0f && camera.scale.y != 0.0f &&
                        std::isfinite(camera.centre.x) && std::isfinite(camera.centre.y) &&
                        std::isfinite(camera.worldScale) && std::isfinite(camera.floorOffset);
    return usable ? camera : off;
}

}  // namespace halvren::world
