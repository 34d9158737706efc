// The scene depth of the model layer: the fit of buffer samples to camera
// depths, the mapping chosen for a level, the converted scene depth and its
// cache.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "platform/worker_pool.h"
#include "render/light_targets.h"
#include "render/scene/scene_depth.h"
#include "script/runtime/runtime.h"
#include "support/image_fixtures.h"
#include "support/temp_dir.h"
#include "world/state/world.h"

namespace halvren::render {
namespace {

using world::state::CameraProjection;
using world::state::Vec3;

// Looking down the world's y axis from the origin: a point (x, y, 0) lands
// at background x = 50 + 100 x / y, y = 50, at camera depth y.
CameraProjection straightCamera() {
    CameraProjection camera;
    camera.forward = {0, 0, 1};
    camera.right = {1, 0, 0};
    camera.up = {0, 1, 0};
    camera.scale = {100, 100};
    camera.centre = {50, 50};
    camera.worldScale = 1;
    camera.present = 1;
    return camera;
}

// Point i at depth 10 + i over background column 10 + 5 i, where the buffer
// holds `sample(i)`.
struct Line {
    std::vector<Vec3> points;
    data::DepthBuffer buffer;
};
template <class Sample>
Line lineOf(int count, Sample sample) {
    Line line;
    line.buffer.width = 100;
    line.buffer.height = 100;
    line.buffer.samples.assign(100 * 100, 0);
    line.buffer.sampleCount = line.buffer.samples.size();
    for (int i = 0; i < count; ++i) {
        const float d = 10.0f + static_cast<float>(i);
        const float column = 10.0f + 5.0f * static_cast<float>(i) + 0.5f;
        line.points.push_back({(column - 50.0f) * d / 100.0f, d, 0.0f});
        line.buffer.samples[50 * 100 + static_cast<std::size_t>(column)] = sample(i);
    }
    return line;
}

TEST(SceneDepth, SampleUnderAPoint) {
    const Line line = lineOf(3, [](int i) { return static_cast<std::uint16_t>(1000 + i); });
    const DepthSample s = sampleDepthBuffer(straightCamera(), line.points[2], line.buffer);
    EXPECT_EQ(s.valid, 1);
    EXPECT_EQ(s.sample, 1002);
    EXPECT_FLOAT_EQ(s.depth, 12.0f);
    // Off the buffer: not valid, zero.
    const DepthSample off = sampleDepthBuffer(straightCamera(), {-100.0f, 10.0f, 0.0f}, line.buffer);
    EXPECT_EQ(off.valid, 0);
    EXPECT_EQ(off.sample, 0);
}

TEST(SceneDepth, FitNeedsFiveSamplesAndAFallingSlope) {
    // d = 70 − 0.001 v: the buffer's values fall as the depth grows.
    const auto falling = [](int i) { return static_cast<std::uint16_t>(60000 - 1000 * i); };
    struct Case {
        const char* name;
        Line line;
        bool valid;
    };
    const Case cases[] = {
        {"four samples", lineOf(4, falling), false},
        {"five samples", lineOf(5, falling), true},
        {"sixteen samples", lineOf(16, falling), true},
        {"a rising slope", lineOf(8, [](int i) { return static_cast<std::uint16_t>(1000 + 1000 * i); }), false},
        {"one value everywhere", lineOf(8, [](int) { return std::uint16_t{500}; }), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DepthMapping m = fitDepthMapping(straightCamera(), c.line.points, c.line.buffer);
        EXPECT_EQ(m.valid, c.valid ? 1 : 0);
        if (!c.valid) continue;
        EXPECT_NEAR(m.intercept, 70.0f, 1e-3f);
        EXPECT_NEAR(m.scale, 65.536f, 1e-3f);
        // Exact samples: the tolerance is its floor, 256 × 0.001.
        EXPECT_NEAR(m.tolerance, 0.256f, 1e-3f);
    }
}

TEST(SceneDepth, AnOutlierIsDroppedFromTheFit) {
    Line line = lineOf(12, [](int i) { return static_cast<std::uint16_t>(60000 - 1000 * i); });
    line.buffer.samples[50 * 100 + 10 + 5 * 6] = 50000;  // point 6 four units off the line
    const DepthMapping m = fitDepthMapping(straightCamera(), line.points, line.buffer);
    ASSERT_EQ(m.valid, 1);
    EXPECT_NEAR(m.intercept, 70.0f, 1e-2f);
    EXPECT_NEAR(m.scale, 65.536f, 1e-2f);
}

TEST(SceneDepth, ToleranceOfAMapping) {
    const Line line = lineOf(10, [](int i) { return static_cast<std::uint16_t>(60000 - 1000 * i); });
    // The true mapping: residuals 0, the tolerance its floor 65.536 × 256 / 65536.
    EXPECT_NEAR(mappingTolerance(straightCamera(), line.points, line.buffer, 70.0f, 65.536f).tolerance, 0.256f, 1e-4f);
    // One unit off everywhere: every residual is 1.
    EXPECT_NEAR(mappingTolerance(straightCamera(), line.points, line.buffer, 71.0f, 65.536f).tolerance, 1.0f, 1e-3f);
    EXPECT_EQ(mappingTolerance(straightCamera(), std::span<const Vec3>(line.points.data(), 4), line.buffer, 70, 65.536f).valid, 0);
}

// A view with a 16 × 8 layer at the factor over a World of the projection.
struct DepthRig {
    world::state::World world;
    world::state::LevelView view;
    ObjectPassState state;
    explicit DepthRig(std::uint32_t factor = 1, std::uint32_t width = 16, std::uint32_t height = 8) {
        view.world = &world;
        EXPECT_TRUE(createLightTargets(view, factor, width, height));
        view.background.hasDepth = true;
        view.background.depth.width = 12;
        view.background.depth.height = 6;
        for (std::uint32_t i = 0; i < 72; ++i) view.background.depth.samples.push_back(static_cast<std::uint16_t>(i * 100));
        view.background.depth.sampleCount = 72;
    }
    ~DepthRig() { freeLevelViewBuffers(view.light_layers, view.allocator); }
    const float* target() const {
        return static_cast<const float*>(view.light_layers.scale == 1 ? view.light_layers.depth.data
                                                                      : view.light_layers.downsample.data);
    }
};

TEST(SceneDepth, TheMappingOfALevel) {
    struct Case {
        const char* name;
        bool perspective, noDepth, isometricScale, viewDescription;
        DepthMode mode;
    };
    const Case cases[] = {
        {"no depth asked", false, true, true, false, DepthMode::none},
        {"isometric without a description", false, false, false, false, DepthMode::none},
        {"isometric with its description", false, false, true, false, DepthMode::isometric},
        {"perspective with a view description", true, false, false, true, DepthMode::camera},
        {"perspective with nothing to fit", true, false, false, false, DepthMode::none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DepthRig rig;
        if (c.perspective) rig.world.projection = straightCamera();
        rig.view.no_depth = c.noDepth ? 1 : 0;
        if (c.isometricScale) {
            rig.view.background.hasDepthScale = true;
            rig.view.background.gscale = 10;
            rig.view.background.g0 = 0;
            rig.view.background.g1 = 1000;
        }
        if (c.viewDescription) {
            rig.view.background.hasCamera = true;
            rig.view.background.vz = 3;
            rig.view.background.tz = -1;
            rig.view.background.tl = 200;
        }
        chooseDepthMapping(rig.view, rig.state);
        EXPECT_EQ(rig.state.mode, c.mode);
        if (c.viewDescription) {
            // intercept R + |E − T| = 204, scale R; no walk grid: tolerance 0.
            EXPECT_FLOAT_EQ(rig.state.mapping.intercept, 204.0f);
            EXPECT_FLOAT_EQ(rig.state.mapping.scale, 200.0f);
            EXPECT_FLOAT_EQ(rig.state.mapping.tolerance, 0.0f);
        }
    }
}

TEST(SceneDepth, TheSceneDepthOfEachMode) {
    const float inf = std::numeric_limits<float>::infinity();
    for (const std::uint32_t factor : {1u, 2u}) {
        SCOPED_TRACE(factor);
        DepthRig rig(factor);
        // Mode 0: nothing hides a model.
        rig.state.mode = DepthMode::none;
        fillSceneDepth(rig.view, rig.state, 0, 0);
        for (int i = 0; i < 16 * 8; ++i) ASSERT_EQ(rig.target()[i], inf);
        // Mode 2: intercept + tolerance − scale × v / 65536 inside, +infinity beyond the 12 × 6 buffer.
        rig.state.mode = DepthMode::camera;
        rig.state.mapping = {100.0f, 65536.0f, 1.0f, 1};
        fillSceneDepth(rig.view, rig.state, 2, 1);
        // Target (3, 2) is background (5, 3): v = (3 × 12 + 5) × 100 = 4100.
        EXPECT_FLOAT_EQ(rig.target()[2 * 16 + 3], 100.0f + 1.0f - 4100.0f);
        EXPECT_EQ(rig.target()[2 * 16 + 10], inf);  // background column 12
        EXPECT_EQ(rig.target()[5 * 16 + 0], inf);   // background row 6
        // Mode 1: −(row + h / 1.4121), h = 2 g (a − v) / (a − b); height 0 outside.
        rig.view.background.gscale = 10;
        rig.view.background.g0 = 0;
        rig.view.background.g1 = 1000;
        rig.state.mode = DepthMode::isometric;
        fillSceneDepth(rig.view, rig.state, 2, 1);
        EXPECT_FLOAT_EQ(rig.target()[2 * 16 + 3], -(3.0f + (2.0f * 10.0f * (0.0f - 4100.0f) / -1000.0f) / 1.4121f));
        EXPECT_FLOAT_EQ(rig.target()[2 * 16 + 10], -3.0f);
    }
}

// Rows converted or copied from the cache in pieces over a pool: every value
// as on one thread, at either factor, for each mode.
TEST(SceneDepth, TheSceneDepthInPiecesIsTheSameAsOnOneThread) {
    struct Case {
        DepthMode mode;
        std::uint32_t factor;
    };
    for (const Case c : {Case{DepthMode::camera, 1}, Case{DepthMode::isometric, 1}, Case{DepthMode::camera, 2},
                         Case{DepthMode::none, 1}}) {
        SCOPED_TRACE(static_cast<int>(c.mode) * 10 + static_cast<int>(c.factor));
        // 700 × 400: a row of 2800 bytes, so several pieces of rows.
        const auto fill = [&](DepthRig& rig, platform::WorkerPool* pool) {
            rig.view.background.gscale = 10;
            rig.view.background.g1 = 1000;
            rig.state.mode = c.mode;
            rig.state.mapping = {100.0f, 65536.0f, 1.0f, 1};
            fillSceneDepth(rig.view, rig.state, 3, -2, pool);
        };
        DepthRig alone(c.factor, 700, 400);
        fill(alone, nullptr);
        const std::size_t count = std::size_t{700} * 400;
        const std::vector<float> expected(alone.target(), alone.target() + count);
        for (const std::uint32_t workers : {1u, 3u}) {
            platform::WorkerPool pool(workers);
            DepthRig rig(c.factor, 700, 400);
            fill(rig, &pool);
            ASSERT_EQ(std::memcmp(rig.target(), expected.data(), count * sizeof(float)), 0) << workers << " converted";
            // The cache's copy over a scribbled layer.
            std::fill_n(const_cast<float*>(rig.target()), count, -7.0f);
            fill(rig, &pool);
            ASSERT_EQ(std::memcmp(rig.target(), expected.data(), count * sizeof(float)), 0) << workers << " copied";
        }
    }
}

TEST(SceneDepth, TheCacheFollowsScrollAndMapping) {
    DepthRig rig;
    rig.state.mode = DepthMode::camera;
    rig.state.mapping = {100.0f, 65536.0f, 0.0f, 1};
    fillSceneDepth(rig.view, rig.state, 0, 0);
    EXPECT_EQ(rig.state.scene_depth.valid, 1);
    // The same key copies the cache over what the layer holds.
    float* target = static_cast<float*>(rig.view.light_layers.depth.data);
    target[0] = -5.0f;
    fillSceneDepth(rig.view, rig.state, 0, 0);
    EXPECT_FLOAT_EQ(target[0], 100.0f);
    // Another scale converts again.
    rig.state.mapping.scale = 0.0f;
    fillSceneDepth(rig.view, rig.state, 0, 0);
    EXPECT_FLOAT_EQ(target[1], 100.0f);
    // A scroll that is not finite converts at 0 and keeps no cache.
    fillSceneDepth(rig.view, rig.state, std::numeric_limits<float>::quiet_NaN(), 0);
    EXPECT_EQ(rig.state.scene_depth.valid, 0);
    EXPECT_FLOAT_EQ(target[0], 100.0f);
}


// Depth sprites: anims whose depth_sprite names a raw spz frame of 16-bit
// samples stamp them over the scene depth at pos_x, pos_y less the scroll.
class DepthSprites : public ::testing::Test {
protected:
    void SetUp() override {
        rig.world.level_name = "arena";
        rig.state.mode = DepthMode::camera;
        rig.state.mapping = {100.0f, 65536.0f, 0.0f, 1};
        // Two 2 × 1 frames: samples 10, 20 and 30, 40.
        std::vector<testing::SpriteFrameFixture> frames = {testing::rawFrame(2, 1, 0, {10, 20}),
                                                           testing::rawFrame(2, 1, 0, {30, 40})};
        folder.write("levels/arena/sprites/Pillar.spz", testing::writeSprite(frames));
        rig.view.sprite_roots.roots.emplace_back(data::FolderRoot{folder.path()});
        fillSceneDepth(rig.view, rig.state, 0, 0);
    }
    script::runtime::ScriptObject& anim(std::string_view name, std::string_view sprite, std::int32_t frame) {
        script::runtime::ScriptObject* made = *rig.world.runtime->createObject(name, nullptr);
        rig.world.engineRecords.push_back(std::make_unique<world::state::WorldObject>());
        rig.world.engineRecords.back()->kind = world::state::ObjectKind::anim;
        made->engine = rig.world.engineRecords.back().get();
        const auto set = [&](std::string_view var, const script::ScriptValue& value, script::VarKind kind) {
            EXPECT_TRUE(script::runtime::setObjectVar(*made, var, {value, kind}));
        };
        set("depth_sprite", script::ScriptValue::ofString(texts.emplace_back(sprite)), script::VarKind::string);
        set("frame", script::ScriptValue::ofInt(frame), script::VarKind::int_);
        set("pos_x", script::ScriptValue::ofInt(5), script::VarKind::int_);
        set("pos_y", script::ScriptValue::ofInt(3), script::VarKind::int_);
        return *made;
    }
    float at(int x, int y) const { return rig.target()[y * 16 + x]; }
    DepthRig rig;
    testing::TempDir folder;
    std::list<std::string> texts;
};

TEST_F(DepthSprites, NamesAndFrames) {
    struct Case {
        const char* name;
        std::string sprite;
        std::int32_t frame;
        float first;  // the depth at background (5, 3)
    };
    const float scene = 100.0f - 65536.0f * (3 * 12 + 5) * 100.0f / 65536.0f;
    const Case cases[] = {
        {"frame 0, the name in another case", "PILLAR", 0, 100.0f - 10.0f},
        {"frame 1", "pillar", 1, 100.0f - 30.0f},
        {"-1 is the last frame", "pillar", -1, 100.0f - 30.0f},
        {"past the end wraps", "pillar", 2, 100.0f - 10.0f},
        {"\"(null)\"", "(null)", 0, scene},
        {"empty", "", 0, scene},
        {"109 characters", std::string(109, 'p'), 0, scene},
        {"missing file", "gone", 0, scene},
        {"leaving the folder", "../pillar", 0, scene},
    };
    script::runtime::ScriptObject* previous = nullptr;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (previous != nullptr) previous->active = 0;  // one anim at a time
        fillSceneDepth(rig.view, rig.state, 0, 0);
        previous = &anim("p" + std::to_string(n++), c.sprite, c.frame);
        stampDepthSprites(rig.view, rig.state, 0, 0);
        EXPECT_FLOAT_EQ(at(5, 3), c.first);
    }
}

TEST_F(DepthSprites, ScrollNoMappingAndOrder) {
    // The scroll moves the stamp; the earlier object wins where two overlap.
    anim("first", "pillar", 0);
    anim("second", "pillar", 1);
    stampDepthSprites(rig.view, rig.state, 2, 1);
    EXPECT_FLOAT_EQ(at(3, 2), 100.0f - 10.0f);
    EXPECT_FLOAT_EQ(at(4, 2), 100.0f - 20.0f);
    // Without a mapping nothing is stamped.
    rig.state.mode = DepthMode::none;
    fillSceneDepth(rig.view, rig.state, 0, 0);
    stampDepthSprites(rig.view, rig.state, 0, 0);
    EXPECT_EQ(at(5, 3), std::numeric_limits<float>::infinity());
}

}  // namespace
}  // namespace halvren::render
