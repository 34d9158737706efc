/*
 * Maps world points to background points and back, by perspective when a camera is present and by
 * a fixed isometric turn otherwise. Each inverse needs a height, because a background point alone
 * fixes only a line through the world.
 */
#include "world/state/view/camera_projection.h"

#include <algorithm>
#include <cmath>

#include "world/state/view/projected_point.h"

namespace halvren::world::state {

namespace {

constexpr float kCos30 = 0.8660254f;
constexpr float kIsoDivisor = 1.4121f;  // not √2: the levels were drawn with it

float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

}  // namespace

ProjectedPoint projectWorldPoint(const CameraProjection& camera, Vec3 point) {
    if (camera.present == 0) {
        const float t = 0.5f * point.x + kCos30 * point.y;
        return {kCos30 * point.x - 0.5f * point.y, (t - point.z) / kIsoDivisor, (t + point.z) / kIsoDivisor};
    }
    const float q = camera.worldScale;
    const Vec3 v{q * point.x - camera.eye.x, q * point.z - camera.eye.y, q * point.y - camera.eye.z};
    // The floor on the depth keeps the divisions below from hitting zero or flipping sign.
    const float w = std::max(dot(camera.forward, v), 0.0001f);
    return {camera.centre.x + camera.scale.x * dot(camera.right, v) / w,
            camera.centre.y - camera.scale.y * dot(camera.up, v) / w, -w};
}

Vec2 projectToBackground(const CameraProjection& camera, Vec3 point) {
    const ProjectedPoint p = projectWorldPoint(camera, point);
    return {p.x, p.y};
}

Vec3 backgroundToWorldAt(const CameraProjection& camera, float x, float y, float height) {
    if (camera.present == 0) {
        // Undoes y = (t - z) / kIsoDivisor to recover t, then turns back by 30 degrees. World (0,
        // 10, 0) projects to about (-5, 6.13); here v is 8.66 and the result is (0, 10, 0) again.
        const float v = kIsoDivisor * y + height;
        return {kCos30 * x + 0.5f * v, kCos30 * v - 0.5f * x, height};
    }
    const float u = (x - camera.centre.x) / camera.scale.x;
    const float w = (camera.centre.y - y) / camera.scale.y;
    const Vec3 d{camera.forward.x + u * camera.right.x + w * camera.up.x,
                 camera.forward.y + u * camera.right.y + w * camera.up.y,
                 camera.forward.z + u * camera.right.z + w * camera.up.z};
    const float q = camera.worldScale;
    // The plane's height is scaled into camera space, where y is up, before the ray is cut.
    const float t = std::fabs(d.y) > 0.000001f ? (q * height + camera.floorOffset - camera.eye.y) / d.y : 0.0f;
    // Swaps y and z back to world order; worldScale must not be zero.
    return {(camera.eye.x + t * d.x) / q, (camera.eye.z + t * d.z) / q, (camera.eye.y + t * d.y) / q};
}

}  // namespace halvren::world::state
