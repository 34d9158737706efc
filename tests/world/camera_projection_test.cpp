#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "script/runtime/runtime.h"
#include "world/view/camera_projection.h"
#include "world/state/world.h"

namespace halvren::world {
namespace {

using namespace script;
using namespace script::runtime;

// A camera 100 units behind and 50 above its target, 60 degrees wide.
CameraFields onCamera() {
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
    EXPECT_NEAR(c.forward.y, -50.0f / std::sqrt(12500.0f), 1e-6);
    EXPECT_NEAR(c.scale.x, 500.0f / std::tan(3.1415927f / 6.0f), 1e-2);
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
    EXPECT_NEAR(c.up.x, -1.0f, 1e-5);
    EXPECT_NEAR(c.up.y, 0.0f, 1e-5);
}

TEST(CameraProjection, OffCasesLeaveEveryFieldZero) {
    static constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    static constexpr float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        CameraFields fields;
        std::optional<BackgroundSize> background = kBackground;
    };
    auto with = [](auto change) {
        CameraFields f = onCamera();
        change(f);
        return f;
    };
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
        EXPECT_EQ(made, state::CameraProjection{}) << c.what;
    }
}

TEST(CameraProjection, DefaultsForScaleAndAspect) {
    struct Case {
        float cameraScale, aspectRatio;
        float worldScale;
        bool focalYEqualsX;
    };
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
    EXPECT_EQ(makeCameraProjection(f, kBackground).present, 1);

    ScriptObject& truncated = **world.runtime->createObject("level2", nullptr);
    ASSERT_TRUE(setObjectVar(truncated, "perspective", {ScriptValue::ofFloat(0.9f), VarKind::float_}));
    EXPECT_EQ(readCameraFields(truncated).perspective, 0);
}

}  // namespace
}  // namespace halvren::world
