#include "render/raster/model_setup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "render/raster/layer_buffers.h"
#include "render/raster/model_data.h"

namespace halvren::render::raster {
namespace {

using world::state::CameraProjection;
using world::state::QueuedTriangle;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// A one-mesh model of the given triangles over the vertices, unit size 24,
// without bones; its derived data made.
data::Model meshModel(std::vector<data::ModelVertex> vertices, std::vector<std::array<std::uint32_t, 3>> triangles,
                      bool doubleSided = true) {
    data::Model model;
    data::ModelMesh mesh;
    mesh.vertices = std::move(vertices);
    mesh.weightRanges.assign(mesh.vertices.size(), {0, 0});
    mesh.triangles = std::move(triangles);
    model.meshes = {mesh};
    model.has2sFile = doubleSided;
    EXPECT_TRUE(completeModel(model));
    return model;
}

ModelInstance placedAt(float x, float y, float base = 0) {
    ModelInstance instance;
    instance.x = x, instance.y = y, instance.base = base;
    instance.scale = 1;
    instance.opacity = 1;
    instance.depth_write = 1;
    instance.valid = 1;
    return instance;
}

// A layer that queues, without lights unless a test sets them.
struct Layer {
    LayerBuffers buffers{256, 256, kNaN};
    world::state::ModelLayer& layer = buffers.layer;
    Layer() {
        layer.deferred = 1;
        for (int k = 0; k < 3; ++k) layer.lights.ambient[k] = layer.lights.directional_color[k] = 0;
        layer.screen_origin[0] = -128;  // the model's position lands mid-layer
        layer.screen_origin[1] = -128;
    }
    std::vector<QueuedTriangle> queued() const {
        return std::vector<QueuedTriangle>(layer.queued.items, layer.queued.items + layer.queued.count);
    }
};

struct IsoPoint {
    float x, y, depth;
};
IsoPoint iso(float x, float y, float z) {
    return {0.8660254f * x - 0.5f * y + 128, (0.5f * x + 0.8660254f * y - z) / 1.4121f + 128,
            -(0.5f * x + 0.8660254f * y + z) / 1.4121f};
}

// A face whose model-space normal is n: from the origin to u and to n × u.
data::Model faceWithNormal(world::state::Vec3 n) {
    const world::state::Vec3 u = std::fabs(n.x) < 0.9f ? world::state::Vec3{0, -n.z, n.y} : world::state::Vec3{-n.y, n.x, 0};
    const world::state::Vec3 v{n.y * u.z - n.z * u.y, n.z * u.x - n.x * u.z, n.x * u.y - n.y * u.x};
    // (A - B) × (C - B) with B the origin, A = u, C = v.
    return meshModel({{0, 0, 0, 0, 0}, {u.x, u.y, u.z, 0, 0}, {v.x, v.y, v.z, 0, 0}}, {{1, 0, 2}});
}

TEST(ModelSetup, AVertexLandsAtItsUnitSizeFromThePosition) {
    Layer l;
    const data::Model model = meshModel({{1, 0, 0, 0, 0}, {0, 0, 1, 0, 0}, {0, 0, 0, 0, 0}}, {{0, 1, 2}});
    FrameArena arena;
    ASSERT_TRUE(queueObjectModel(l.layer, arena, CameraProjection{}, model, placedAt(10, 20, 5)));
    const auto queued = l.queued();
    ASSERT_EQ(queued.size(), 1u);
    // (1, 0, 0) of unit size 24 at yaw 0: world (10 + 24, 20); model y is the height, model z the world y.
    const IsoPoint a = iso(34, 20, 5), b = iso(10, 44, 5);
    EXPECT_FLOAT_EQ(queued[0].vertices[0].x, a.x);
    EXPECT_FLOAT_EQ(queued[0].vertices[0].y, a.y);
    EXPECT_FLOAT_EQ(queued[0].vertices[0].depth, a.depth);
    EXPECT_FLOAT_EQ(queued[0].vertices[1].x, b.x);
    EXPECT_FLOAT_EQ(queued[0].vertices[1].y, b.y);
}

TEST(ModelSetup, LightingOfAVertex) {
    const world::state::Vec3 sun{0.79555726f, 0.23866719f, 0.5568901f};
    struct Case {
        const char* name;
        bool sunOn;
        float lightAt;  // distance of a point light along the normal, in radii; 0: none
        float expected;
    };
    const Case cases[] = {
        {"facing the sun: ambient 0.3 and the sun's 0.5", true, 0, 0.8f},
        {"a point light at half its radius, faced: 0.75 of its colour", false, 0.5f, 0.3f + 0.75f * 0.4f},
        {"a point light at its radius adds nothing", false, 1.0f, 0.3f},
        {"beyond it neither", false, 1.5f, 0.3f},
    };
    for (const Case& c : cases) {
        Layer l;
        for (int k = 0; k < 3; ++k) {
            l.layer.lights.ambient[k] = 0.3f;
            l.layer.lights.directional_color[k] = c.sunOn ? 0.5f : 0.0f;
        }
        // World normal n = -(N.x, N.z, N.y) at yaw 0: the model normal that faces the sun.
        const data::Model model = faceWithNormal({-sun.x, -sun.z, -sun.y});
        world::state::PointLight light;
        const float radius = 200;
        if (c.lightAt > 0) {
            // The face's first corner is at the origin: the light along the world normal from it.
            light = {sun.x * radius * c.lightAt, sun.y * radius * c.lightAt, sun.z * radius * c.lightAt, 0.4f, 0.4f, 0.4f, radius};
            l.layer.point_lights = &light;
            l.layer.point_light_count = 1;
        }
        FrameArena arena;
        ASSERT_TRUE(queueObjectModel(l.layer, arena, CameraProjection{}, model, placedAt(0, 0)));
        const auto queued = l.queued();
        ASSERT_EQ(queued.size(), 1u) << c.name;
        const world::state::LightColour at = queued[0].light[1];  // vertex 0, the corner at the origin
        EXPECT_NEAR(at.r, c.expected, 1e-5f) << c.name;
        EXPECT_NEAR(at.b, c.expected, 1e-5f) << c.name;
    }
}

TEST(ModelSetup, LightSaturatesAtOneAndANaNChannelIsOne) {
    Layer l;
    for (int k = 0; k < 3; ++k) l.layer.lights.ambient[k] = 3.0f;
    l.layer.lights.ambient[1] = kNaN;
    const data::Model model = meshModel({{1, 0, 0, 0, 0}, {0, 0, 1, 0, 0}, {0, 0, 0, 0, 0}}, {{0, 1, 2}});
    FrameArena arena;
    ASSERT_TRUE(queueObjectModel(l.layer, arena, CameraProjection{}, model, placedAt(0, 0)));
    const auto light = l.queued().at(0).light[0];
    EXPECT_EQ(light.r, 1.0f);
    EXPECT_EQ(light.g, 1.0f);
}

TEST(ModelSetup, WeldedVerticesShareOneNormal) {
    // A ridge of two faces, the ridge vertices doubled (as a texture seam does):
    // welded, both copies of a ridge vertex get the mean of the two faces.
    Layer l;
    for (int k = 0; k < 3; ++k) l.layer.lights.directional_color[k] = 1.0f;
    const data::Model model = meshModel({{0, 0, 0, 0, 0}, {0, 0, 1, 0, 0}, {1, 1, 0, 0, 0},   // face 1
                                         {0, 0, 0, 1, 0}, {0, 0, 1, 1, 0}, {-1, 1, 0, 0, 0}},  // face 2
                                        {{0, 1, 2}, {4, 3, 5}});
    EXPECT_EQ(model.weldMaps[0], (std::vector<std::uint32_t>{0, 1, 2, 0, 1, 5}));
    FrameArena arena;
    ASSERT_TRUE(queueObjectModel(l.layer, arena, CameraProjection{}, model, placedAt(0, 0)));
    const auto queued = l.queued();
    ASSERT_EQ(queued.size(), 2u);
    EXPECT_EQ(queued[0].light[0].r, queued[1].light[1].r);  // vertex 0 and its copy 3
    EXPECT_NE(queued[0].light[2].r, queued[1].light[2].r);  // the two faces' own corners differ
}

TEST(ModelSetup, BackFacesAreCulledUnlessTheModelIsDoubleSided) {
    const std::vector<data::ModelVertex> corners{{1, 0, 0, 0, 0}, {0, 0, 1, 0, 0}, {0, 0, 0, 0, 0}};
    for (const bool doubleSided : {false, true}) {
        Layer l;
        const data::Model model = meshModel(corners, {{0, 1, 2}, {0, 2, 1}}, doubleSided);
        FrameArena arena;
        ASSERT_TRUE(queueObjectModel(l.layer, arena, CameraProjection{}, model, placedAt(0, 0)));
        ASSERT_EQ(l.layer.queued.count, doubleSided ? 2u : 1u) << "double-sided " << doubleSided;
        // What stays of a one-sided model winds with a signed screen area of 0 or less.
        const auto& v = l.layer.queued.items[0].vertices;
        if (!doubleSided) {
            EXPECT_LE((v[1].x - v[0].x) * (v[2].y - v[0].y) - (v[2].x - v[0].x) * (v[1].y - v[0].y), 0.0f);
        }
    }
}

TEST(ModelSetup, FramesArePosedWithinTheModel) {
    // Bone 0 moves the vertex by 10 × (frame + 1) along model x.
    data::Model model = meshModel({{0, 0, 0, 0, 0}, {0, 0, 1, 0, 0}, {1, 0, 0, 0, 0}}, {{0, 1, 2}});
    model.bones = {{0, 0, 0}};
    model.boneCount = 1;
    model.meshes[0].weightRanges = {{0, 1}, {0, 1}, {0, 1}};
    model.meshes[0].weights = {{0, 1.0f}};
    const auto screenXOf = [&](std::uint32_t frames, std::uint32_t frame) {
        model.frameCount = frames;
        model.boneTransforms.clear();
        for (std::uint32_t f = 0; f < frames; ++f)
            model.boneTransforms.push_back({1, 0, 0, 0, 1, 0, 0, 0, 1, 10.0f * static_cast<float>(f + 1), 0, 0});
        Layer l;
        ModelInstance instance = placedAt(0, 0);
        instance.scale = 1.0f / 24.0f;  // unit factor 1
        instance.frame = frame;
        FrameArena arena;
        EXPECT_TRUE(queueObjectModel(l.layer, arena, CameraProjection{}, model, instance));
        return l.queued().at(0).vertices[0].x;
    };
    EXPECT_FLOAT_EQ(screenXOf(3, 1), iso(20, 0, 0).x);
    EXPECT_FLOAT_EQ(screenXOf(3, 7), iso(30, 0, 0).x);  // beyond the last: the last
    EXPECT_FLOAT_EQ(screenXOf(0, 2), iso(0, 0, 0).x);   // no frames: frame 0, the bind pose
}

TEST(ModelSetup, EachModelOpensATileSlotAndThe65thSharesThe64th) {
    Layer l;
    const data::Model model = meshModel({{0.1f, 0, 0, 0, 0}, {0, 0, 0.1f, 0, 0}, {0, 0, 0, 0, 0}}, {{0, 1, 2}});
    FrameArena arena;
    for (int i = 0; i < 65; ++i) {
        const float x = static_cast<float>(i % 8) * 12 - 40, y = static_cast<float>(i / 8) * 12 - 40;
        ASSERT_TRUE(queueObjectModel(l.layer, arena, CameraProjection{}, model, placedAt(x, y)));
        EXPECT_EQ(l.layer.slot_count, std::min<std::uint64_t>(i + 1, 64));
    }
    // The last slot holds the 64th and the 65th model's rectangles.
    const auto& last = l.layer.queued.items;
    const world::state::RasterRect& slot = l.layer.tile_slots[63];
    for (const std::uint64_t t : {63u, 64u}) {
        EXPECT_LE(slot.x0, static_cast<std::uint32_t>(std::floor(last[t].vertices[2].x)));
        EXPECT_GE(slot.x1, static_cast<std::uint32_t>(std::ceil(last[t].vertices[0].x)));
    }
    // A model that draws nothing leaves its slot empty, and the next one reuses it.
    Layer m;
    ASSERT_TRUE(queueObjectModel(m.layer, arena, CameraProjection{}, meshModel({}, {}), placedAt(0, 0)));
    ASSERT_TRUE(queueObjectModel(m.layer, arena, CameraProjection{}, model, placedAt(0, 0)));
    EXPECT_EQ(m.layer.slot_count, 1u);
}

TEST(ModelSetup, PassesOfTheModelAndOfWhatItCarries) {
    const data::RgbaImage glow{std::vector<std::uint8_t>(4, 255), 1, 1};
    Layer l;
    data::Model model = meshModel({{1, 0, 0, 0, 0}, {0, 0, 1, 0, 0}, {0, 0, 0, 0, 0}}, {{0, 1, 2}});
    model.bones = {{0, 0, 0}};
    model.boneCount = 1;
    model.frameCount = 1;
    model.boneTransforms = {{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}};
    model.points = {{"Hand", 0, 0, 0, {}, 0}};
    const data::Model sword = meshModel({{0, 1, 0, 0, 0}, {0, 0, 1, 0, 0}, {0, 0, 0, 0, 0}}, {{0, 1, 2}});
    ModelInstance instance = placedAt(0, 0);
    attachToNamedPoint(instance.held, model, sword, "hand");
    ASSERT_EQ(instance.held.present, 1);
    instance.light_textures[1] = LightTexture{world::state::materialOf(glow), 2.0f, {0.5f, 0}, 1, 1};
    instance.tint_on = 1;
    instance.tint[0] = 0.25f;
    instance.opacity = 0.5f;
    instance.depth_bias = 0.01f;
    FrameArena arena;
    ASSERT_TRUE(queueObjectModel(l.layer, arena, CameraProjection{}, model, instance));
    const auto q = l.queued();
    ASSERT_EQ(q.size(), 4u);  // main, second light texture, tint; the sword's main pass
    EXPECT_EQ(q[0].style.light_layer, nullptr);
    EXPECT_EQ(q[0].style.opacity, 0.5f);
    EXPECT_EQ(q[0].style.depth_bias, 0.01f);
    EXPECT_EQ(q[0].style.depth_write, 1);
    EXPECT_EQ(q[1].style.light_layer, &l.layer.additive);
    EXPECT_EQ(q[1].material.textured, 1);
    EXPECT_EQ(q[1].style.uv_scale, 2.0f);
    EXPECT_EQ(q[1].style.wrap, 1);
    EXPECT_EQ(q[1].light[0].g, 1.0f);
    EXPECT_EQ(q[2].style.light_layer, &l.layer.additive);
    EXPECT_EQ(q[2].material.textured, 0);
    EXPECT_EQ(q[2].light[2].r, 0.25f);
    EXPECT_EQ(q[3].style.light_layer, nullptr);  // the carried sword: its main pass only, unbiased
    EXPECT_EQ(q[3].style.opacity, 0.5f);
    EXPECT_EQ(q[3].style.depth_bias, 0.0f);
    EXPECT_EQ(l.layer.add_drawn, 1);

    Layer skipped;
    instance.skip_main = 1;
    ASSERT_TRUE(queueObjectModel(skipped.layer, arena, CameraProjection{}, model, instance));
    EXPECT_EQ(skipped.layer.queued.count, 2u);  // only the light passes; the sword skips too
}

TEST(ModelSetup, AttachedVerticesFollowTheCarriersBone) {
    data::Model carrier;
    carrier.bones = {{1, 2, 3}};
    carrier.boneCount = 1;
    carrier.frameCount = 2;
    carrier.boneTransforms = {{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}, {1, 0, 0, 0, 1, 0, 0, 0, 1, 10, 0, 0}};
    carrier.points = {{"", 0.5f, 0, 0, {0, 0, std::numbers::pi_v<float> / 2}, 0}, {"grip", 0, 0, 0, {}, 0}};
    data::Model attached = meshModel({{1, 0, 0, 0, 0}}, {});
    attached.size = 48;  // twice the carrier's unit: twice as large in its space
    HeldModel held;
    attachToNamedPoint(held, carrier, attached, "");  // the first unnamed point
    ASSERT_EQ(held.present, 1);
    FrameArena arena;
    auto placed = attachmentVertices(arena, carrier, boneFramesOf(carrier), 1, held.attachment);
    ASSERT_TRUE(placed.ok());
    ASSERT_EQ(placed->size(), 1u);
    // (1, 0, 0) × 2, turned 90° about z to (0, 2, 0), plus the rest (1, 2, 3) and offset (0.5, 0, 0), then bone +10 x.
    const Vec3 p = (*placed)[0].positions[0];
    EXPECT_NEAR(p.x, 11.5f, 1e-5f);
    EXPECT_NEAR(p.y, 4.0f, 1e-5f);
    EXPECT_NEAR(p.z, 3.0f, 1e-5f);

    held.attachment.bone = 1;  // no such bone: nothing
    auto none = attachmentVertices(arena, carrier, boneFramesOf(carrier), 1, held.attachment);
    ASSERT_TRUE(none.ok());
    EXPECT_TRUE(none->empty());
    attachToNamedPoint(held, carrier, attached, "GRIPS");
    EXPECT_EQ(held.present, 0);
    EXPECT_EQ(held.attachment.model, nullptr);
}

TEST(ModelSetup, MeshesTakeTheirOwnTextureByNameOrTheModels) {
    data::TextureSource source;
    source.mipChains["body.3df"] = {data::RgbaImage{std::vector<std::uint8_t>(16, 1), 2, 2}};
    source.mipChains["cloak.3df"] = {data::RgbaImage{std::vector<std::uint8_t>(64, 2), 4, 4},
                                     data::RgbaImage{std::vector<std::uint8_t>(16, 2), 2, 2}};
    struct Case {
        const char* model;
        const char* mesh;
        std::uint32_t width;  // of the material; 0 untextured
    };
    const Case cases[] = {
        {"body.3df", "", 2},            // the model's
        {"body.3df", "CLOAK.3DF", 4},   // its own, found by folded name
        {"body.3df", "BODY.3df", 2},    // the same name in other case: the model's
        {"body.3df", "missing.3df", 2}, // its own not found: the model's
        {"missing.3df", "", 0},         // untextured
    };
    for (const Case& c : cases) {
        Layer l;
        l.layer.texture_source = &source;
        data::Model model = meshModel({{1, 0, 0, 0, 0}, {0, 0, 1, 0, 0}, {0, 0, 0, 0, 0}}, {{0, 1, 2}});
        model.textureName = c.model;
        model.meshes[0].textureName = c.mesh;
        FrameArena arena;
        ASSERT_TRUE(queueObjectModel(l.layer, arena, CameraProjection{}, model, placedAt(0, 0)));
        EXPECT_EQ(l.queued().at(0).material.image.width, c.width) << c.model << " / " << c.mesh;
    }
    EXPECT_EQ(modelTextureByName(source, ""), nullptr);
    EXPECT_EQ(modelTextureByName(source, std::string(113, 'a')), nullptr);
    EXPECT_EQ(modelTextureByName(source, "Cloak.3DF"), &source.mipChains["cloak.3df"]);
    EXPECT_EQ(source.mipChains.count("missing.3df"), 1u);  // a failed name is kept, not tried again
}

TEST(ModelSetup, ThePerspectiveCameraStretchesHeightsAndKeepsPositiveDepth) {
    CameraProjection camera;
    camera.present = 1;
    camera.eye = {0, 0, -100};
    camera.forward = {0, 0, 1};
    camera.right = {1, 0, 0};
    camera.up = {0, 1, 0};
    camera.scale = {200, 100};  // pixel aspect 2
    camera.centre = {0, 0};
    camera.worldScale = 1;
    Layer l;
    const data::Model model = meshModel({{0, 1, 0, 0, 0}, {1, 0, 0, 0, 0}, {0, 0, 0, 0, 0}}, {{0, 1, 2}});
    ModelInstance instance = placedAt(0, 0, 0);
    instance.scale = 1.0f / 24.0f;
    FrameArena arena;
    ASSERT_TRUE(queueObjectModel(l.layer, arena, camera, model, instance));
    const auto q = l.queued().at(0);
    // Model y 1 is the world height, stretched to 2; camera space has the height second: screen y = -100 × 2 / 100.
    EXPECT_FLOAT_EQ(q.vertices[0].y, -2.0f + 128);
    EXPECT_FLOAT_EQ(q.vertices[0].depth, 100.0f);
    EXPECT_FLOAT_EQ(q.vertices[1].x, 2.0f + 128);
}

TEST(ModelSetup, VerticesPlacedNowhereDropTheirTrianglesAndAFullArenaIsOutOfMemory) {
    Layer l;
    const data::Model model = meshModel({{kNaN, 0, 0, 0, 0}, {0, 0, 1, 0, 0}, {0, 0, 0, 0, 0}, {1, 0, 0, 0, 0}},
                                        {{0, 1, 2}, {3, 1, 2}, {3, 1, 9}});
    FrameArena arena;
    ASSERT_TRUE(queueObjectModel(l.layer, arena, CameraProjection{}, model, placedAt(0, 0)));
    EXPECT_EQ(l.layer.queued.count, 1u);  // the NaN corner's and the out-of-range index's dropped
    const auto light = l.queued().at(0).light[1];
    EXPECT_FALSE(std::isnan(light.r));  // the NaN face left no NaN normal on its neighbours
    FrameArena small(64);
    EXPECT_EQ(queueObjectModel(l.layer, small, CameraProjection{}, model, placedAt(0, 0)).error(), Error::OutOfMemory);
}

}  // namespace
}  // namespace halvren::render::raster
