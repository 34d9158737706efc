/*
 * Checks how a level's camera fields become a projection and how world points go through it.
 * readCameraFields turns loosely typed level variables into numbers, makeCameraProjection builds
 * the eye, axes, scale and centre from them and the background size, and projectWorldPoint uses
 * the result. A projection that cannot be built has to come back wholly zero, with present 0, and
 * projecting through such a camera gives the isometric view instead.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "script/runtime/runtime.h"
#include "world/view/camera_projection.h"
#include "world/state/view/projected_point.h"
#include "world/state/world.h"

namespace halvren::world {
namespace {

using namespace script;
using namespace script::runtime;

// A camera 100 units behind and 50 above its target, 60 degrees wide.
CameraFields onCamera() {
    // The target is left unset and counts as the origin. Tests start from this valid camera and
    // change only what they are about.
    CameraFields f;
    f.perspective = 1;
    f.eyeX = 0.0f;
    f.eyeY = 50.0f;
    f.eyeZ = -100.0f;
    f.fov = 60.0f;
    f.cameraScale = 0.02f;
    f.floorZ = 3.0f;
    f.aspectRatio = 2.0f;
    return f;
}
constexpr BackgroundSize kBackground{1000.0f, 600.0f};

float length(state::Vec3 v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
float dot(state::Vec3 a, state::Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

TEST(CameraProjection, MadeFromTheFields) {
    const state::CameraProjection c = makeCameraProjection(onCamera(), kBackground);
    ASSERT_EQ(c.present, 1);
    EXPECT_EQ(c.eye, (state::Vec3{0.0f, 50.0f, -100.0f}));
    EXPECT_NEAR(length(c.forward), 1.0f, 1e-6);
    EXPECT_NEAR(length(c.right), 1.0f, 1e-6);
    EXPECT_NEAR(length(c.up), 1.0f, 1e-6);
    EXPECT_NEAR(dot(c.forward, c.right), 0.0f, 1e-6);
    EXPECT_NEAR(dot(c.forward, c.up), 0.0f, 1e-6);
    // From the eye to the target is (0, -50, 100), whose length is the root of 12500, about 111.8;
    // the y part is therefore about -0.447.
    EXPECT_NEAR(c.forward.y, -50.0f / std::sqrt(12500.0f), 1e-6);
    // Half the background's width over the tangent of half the angle: 500 / tan 30° is about 866.
    EXPECT_NEAR(c.scale.x, 500.0f / std::tan(3.1415927f / 6.0f), 1e-2);
    // The aspect ratio of 2 divides the vertical scale, to about 433.
    EXPECT_FLOAT_EQ(c.scale.y, c.scale.x / 2.0f);
    EXPECT_EQ(c.centre, (state::Vec2{500.0f, 300.0f}));
    EXPECT_FLOAT_EQ(c.worldScale, 0.02f);
    EXPECT_FLOAT_EQ(c.floorOffset, 3.0f);
}

TEST(CameraProjection, BankTurnsTheUpVector) {
    CameraFields f = onCamera();
    f.eyeY = 0.0f;  // looking straight along +z
    f.cameraBank = 90.0f;
    const state::CameraProjection c = makeCameraProjection(f, kBackground);
    ASSERT_EQ(c.present, 1);
    // The sign fixes the direction of the roll: 90 degrees take the up vector from +y to -x, not
    // to +x.
    EXPECT_NEAR(c.up.x, -1.0f, 1e-5);
    EXPECT_NEAR(c.up.y, 0.0f, 1e-5);
}

TEST(CameraProjection, OffCasesLeaveEveryFieldZero) {
    // Being static, both constants can be used in the lambdas below without a capture.
    static constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    static constexpr float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        CameraFields fields;
        // Rows that name no background get the valid one, so that only their camera fields can be
        // the reason for the zero result.
        std::optional<BackgroundSize> background = kBackground;
    };
    // Changes a copy of the valid camera, which keeps the rows independent of each other.
    auto with = [](auto change) {
        CameraFields f = onCamera();
        change(f);
        return f;
    };
    // The angles fail for different reasons: half of 0 has a tangent of 0 to divide by, half of
    // 180 has no finite one, and half of 270 has a tangent of -1, which would flip the picture. In
    // the straight-up row the view runs along the y axis itself.
    const Case cases[] = {
        {"perspective 0", with([](CameraFields& f) { f.perspective = 0; })},
        {"no background size", onCamera(), std::nullopt},
        {"zero-wide background", onCamera(), BackgroundSize{0.0f, 600.0f}},
        {"eye on the target", with([](CameraFields& f) { f.eyeY = 0.0f, f.eyeZ = 0.0f; })},
        {"straight up", with([](CameraFields& f) { f.eyeY = 0.0f, f.eyeZ = 0.0f, f.targetY = 80.0f; })},
        {"fov 0", with([](CameraFields& f) { f.fov = 0.0f; })},
        {"fov negative", with([](CameraFields& f) { f.fov = -30.0f; })},
        {"fov 180", with([](CameraFields& f) { f.fov = 180.0f; })},
        {"fov 270", with([](CameraFields& f) { f.fov = 270.0f; })},
        {"fov NaN", with([](CameraFields& f) { f.fov = nan; })},
        {"eye NaN", with([](CameraFields& f) { f.eyeX = nan; })},
        {"eye infinite", with([](CameraFields& f) { f.eyeZ = -inf; })},
        {"scale infinite", with([](CameraFields& f) { f.cameraScale = inf; })},
    };
    for (const Case& c : cases) {
        const state::CameraProjection made = makeCameraProjection(c.fields, c.background);
        // Comparing with a default projection covers the whole struct, so a result that is marked
        // absent but has some fields filled fails too. A NaN left in a compared float fails as
        // well, since NaN equals nothing.
        EXPECT_EQ(made, state::CameraProjection{}) << c.what;
    }
}

TEST(CameraProjection, DefaultsForScaleAndAspect) {
    struct Case {
        float cameraScale, aspectRatio;
        float worldScale;
        bool focalYEqualsX;
    };
    // A scale or ratio of zero or below counts as not given: the scale becomes 0.0057 and the
    // ratio 1. A ratio of 4 takes the vertical scale to a quarter of the horizontal one.
    const Case cases[] = {{0.0f, 0.0f, 0.0057f, true}, {-1.0f, -2.0f, 0.0057f, true}, {0.5f, 1.0f, 0.5f, true},
                          {0.5f, 4.0f, 0.5f, false}};
    for (const Case& c : cases) {
        CameraFields f = onCamera();
        f.cameraScale = c.cameraScale;
        f.aspectRatio = c.aspectRatio;
        const state::CameraProjection made = makeCameraProjection(f, kBackground);
        ASSERT_EQ(made.present, 1);
        EXPECT_FLOAT_EQ(made.worldScale, c.worldScale);
        EXPECT_EQ(made.scale.y == made.scale.x, c.focalYEqualsX) << c.aspectRatio;
    }
}

TEST(CameraProjection, FieldsReadFromTheLevelObject) {
    state::World world;
    ScriptObject& level = **world.runtime->createObject("level", nullptr);
    // Stored with kind any, the values keep the type they are given here, which leaves the
    // conversion to readCameraFields. Text is read with its blanks ignored, true counts as 1, and
    // "abc" and nil give 0.
    auto set = [&](std::string_view name, ScriptValue value) {
        ASSERT_TRUE(setObjectVar(level, name, {value, VarKind::any}));
    };
    set("perspective", ScriptValue::ofString(" 1 "));
    set("eye_x", ScriptValue::ofInt(3));
    set("eye_y", ScriptValue::ofString(" 2.5 "));
    set("eye_z", ScriptValue::ofBool(true));
    set("target_x", ScriptValue::ofString("abc"));
    set("fov", ScriptValue::ofFloat(45.0f));
    set("camera_bank", ScriptValue::nil());
    const CameraFields f = readCameraFields(level);
    EXPECT_EQ(f.perspective, 1);
    EXPECT_FLOAT_EQ(f.eyeX, 3.0f);
    EXPECT_FLOAT_EQ(f.eyeY, 2.5f);
    EXPECT_FLOAT_EQ(f.eyeZ, 1.0f);
    EXPECT_FLOAT_EQ(f.targetX, 0.0f);
    EXPECT_FLOAT_EQ(f.fov, 45.0f);
    EXPECT_FLOAT_EQ(f.cameraBank, 0.0f);
    EXPECT_FLOAT_EQ(f.aspectRatio, 0.0f);  // missing
    // The fields that were never set do not stand in the way: an eye at (3, 2.5, 1), a target at
    // the origin and an angle of 45 are enough.
    EXPECT_EQ(makeCameraProjection(f, kBackground).present, 1);

    ScriptObject& truncated = **world.runtime->createObject("level2", nullptr);
    // 0.9 is cut to 0 and not rounded to 1, so this level has its perspective off.
    ASSERT_TRUE(setObjectVar(truncated, "perspective", {ScriptValue::ofFloat(0.9f), VarKind::float_}));
    EXPECT_EQ(readCameraFields(truncated).perspective, 0);
}


// Both views with their depths: larger is nearer. The perspective one is −w
// along the forward axis (0.0001 at least, so a point behind the eye lands
// far off screen); the isometric one (0.5 x + 0.8660254 y + z) / 1.4121.
TEST(ProjectWorldPoint, BothViewsWithTheirDepths) {
    // Left as it is made, with present 0, which selects the isometric view.
    state::CameraProjection iso;
    state::CameraProjection camera;
    camera.present = 1;
    camera.eye = {0.0f, 0.0f, 0.0f};
    camera.forward = {0.0f, 0.0f, 1.0f};
    camera.right = {1.0f, 0.0f, 0.0f};
    camera.up = {0.0f, 1.0f, 0.0f};
    camera.scale = {100.0f, 200.0f};
    camera.centre = {320.0f, 240.0f};
    camera.worldScale = 2.0f;
    struct Case {
        const char* what;
        const state::CameraProjection* camera;
        state::Vec3 point;
        state::ProjectedPoint expected;
    };
    // For the point (100, 40, 14), t is 50 + 34.641 = 84.641. Height is taken from it for the
    // screen, 70.641 / 1.4121 = 50.03, and added for the depth, 98.641 / 1.4121 = 69.85.
    const float t = 0.5f * 100.0f + 0.8660254f * 40.0f;
    const Case cases[] = {
        {"isometric origin", &iso, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}},
        {"isometric", &iso, {100.0f, 40.0f, 14.0f},
         {0.8660254f * 100.0f - 20.0f, (t - 14.0f) / 1.4121f, (t + 14.0f) / 1.4121f}},
        // Camera space (2x, 2z, 2y) = (10, 5, 50): w 50.
        {"ahead of the eye", &camera, {5.0f, 25.0f, 2.5f}, {320.0f + 100.0f * 10.0f / 50.0f, 240.0f - 200.0f * 5.0f / 50.0f, -50.0f}},
        {"behind the eye", &camera, {0.5f, -25.0f, 0.0f}, {320.0f + 100.0f * 1.0f / 0.0001f, 240.0f, -0.0001f}},
    };
    // World y and z trade places on the way into camera space. The point ahead lands at (340,
    // 220); the one behind has its w of -50 raised to 0.0001, which puts x a million pixels to the
    // right.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const state::ProjectedPoint p = state::projectWorldPoint(*c.camera, c.point);
        EXPECT_FLOAT_EQ(p.x, c.expected.x);
        EXPECT_FLOAT_EQ(p.y, c.expected.y);
        EXPECT_FLOAT_EQ(p.depth, c.expected.depth);
        const state::Vec2 flat = state::projectToBackground(*c.camera, c.point);
        // Exact equality is meant: the flat projection has to give the very same numbers, only
        // without the depth.
        EXPECT_EQ(flat.x, p.x);
        EXPECT_EQ(flat.y, p.y);
    }
}

}  // namespace
}  // namespace halvren::world
