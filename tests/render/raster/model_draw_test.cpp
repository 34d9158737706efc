/*
 * Checks how a cached model becomes pixels: the tests put small hand-built models into a cache,
 * draw them by name with SDL's software renderer on a 64 x 64 surface, and read the surface back.
 * The fixture joins renderer, texture source, model cache, arena and camera through a draw context
 * and a view, which hold pointers to its members. Placement is checked against screen corners
 * worked out beforehand, the textured square against a golden image. Drawing is queued by SDL, so
 * a flush must come before any pixel is read.
 */
#include "render/raster/model_draw.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "data/image/png_writer.h"
#include "render/model_cache.h"
#include "support/png_reference.h"
#include "support/software_renderer.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"

namespace halvren::render::raster {
namespace {

constexpr int kSide = 64;

// One triangle on the model's ground (x, z), 1 world unit per model unit.
data::Model groundTriangle() {
    data::Model model;
    data::ModelMesh mesh;
    // Each vertex is x, y, z, then u, v. The height y is 0 throughout, so any vertical shift on
    // the screen comes from the transform under test.
    mesh.vertices = {{0, 0, 0, 0, 0}, {1, 0, 0, 1, 0}, {0, 0, 1, 0, 1}};
    // Zero weights for each of the three vertices, so no bone moves them.
    mesh.weightRanges.assign(3, {0, 0});
    mesh.triangles = {{0, 1, 2}};
    model.meshes = {mesh};
    model.size = 1;
    return model;
}

struct Corner {
    float x, y;
};

class ModelDraw : public halvren::testing::SoftwareRendererTest {
protected:
    ModelDraw() : SoftwareRendererTest(kSide) {}
    void SetUp() override {
        SoftwareRendererTest::SetUp();
        context.renderer = renderer_;
        context.textures = &textures;
        context.modelCache = &cache;
        view.arena = &arena;
        view.camera = &camera;  // isometric
        // Half the side, negated, puts the world origin at the surface's centre: 0 - (-32) = 32 on
        // both axes, the {32, 32} that starts most of the expected triangles.
        view.offset[0] = view.offset[1] = -kSide / 2;
    }
    void TearDown() override {
        // The context's textures belong to the renderer, so they are released before the base
        // class takes its turn.
        releaseDrawContext(context);
        SoftwareRendererTest::TearDown();
    }
    void clear() {
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
    }
    const std::uint8_t* pixel(int x, int y) const {
        // Rows are stepped by pitch, which may exceed 64 * 4 bytes. Byte 0 of a pixel is red, 1
        // green, 2 blue.
        return static_cast<const std::uint8_t*>(surface_->pixels) + y * surface_->pitch + x * 4;
    }
    // Every pixel well inside the triangle is painted red, every one well
    // outside it is not: the edges of the 64 small triangles are the
    // renderer's business.
    void expectTriangle(const Corner (&c)[3], const char* what) {
        ASSERT_TRUE(SDL_FlushRenderer(renderer_));
        int inside = 0;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                float least = INFINITY;
                // Twice the signed area; its sign tells the winding, so the corners may be listed
                // either way round.
                const float area = (c[1].x - c[0].x) * (c[2].y - c[0].y) - (c[1].y - c[0].y) * (c[2].x - c[0].x);
                for (int k = 0; k < 3; ++k) {
                    const Corner a = c[k], b = c[(k + 1) % 3];
                    const float cross = (b.x - a.x) * (y + 0.5f - a.y) - (b.y - a.y) * (x + 0.5f - a.x);
                    // The distance in pixels from the pixel's centre to the edge's line, made
                    // positive on the inner side. The least of the three is positive only inside
                    // the triangle. Pixels within 1.5 of the border are not judged: 0.8 passes
                    // whether red or not.
                    least = std::min(least, std::copysign(1.0f, area) * cross / std::hypot(b.x - a.x, b.y - a.y));
                }
                const bool red = pixel(x, y)[0] > 200;
                if (least > 1.5f) {
                    ++inside;
                    EXPECT_TRUE(red) << what << " inside at " << x << "," << y;
                } else if (least < -1.5f) {
                    EXPECT_FALSE(red) << what << " outside at " << x << "," << y;
                }
            }
        // Guards against corners so close together that no pixel counts as inside, which would let
        // the loop pass without testing the fill.
        EXPECT_GT(inside, 3) << what;
    }

    data::TextureSource textures;
    ModelCache cache;
    DrawContext context;
    FrameArena arena;
    world::state::CameraProjection camera;
    ModelDrawView view;
};

TEST_F(ModelDraw, AModelIsTurnedToItsDirectionRolledStretchedScaledAndProjected) {
    insertModel(cache, "tri", groundTriangle());
    data::Model boned = groundTriangle();
    // Frame 0 moves everything half a unit along x; frame 1, which is never drawn, far away.
    boned.boneCount = 1;
    boned.frameCount = 2;
    boned.bones = {{0, 0, 0}};
    // Nine rotation numbers, here the identity, then the translation. With one bone, entry 0 is
    // frame 0 and entry 1 is frame 1.
    boned.boneTransforms = {{1, 0, 0, 0, 1, 0, 0, 0, 1, 0.5f, 0, 0}, {1, 0, 0, 0, 1, 0, 0, 0, 1, 50, 50, 50}};
    boned.meshes[0].weights = {{0, 1.0f}};
    // All three vertices share the single weight: it starts at index 0 and its count is 1.
    boned.meshes[0].weightRanges.assign(3, {0, 1});
    insertModel(cache, "boned", std::move(boned));
    struct Case {
        const char* what;
        const char* model;
        std::array<float, 3> direction;
        float roll, stretch;
        Corner corners[3];  // on the screen, scale 24, from the point (0, 0, 0)
    };
    const float quarter = std::numbers::pi_v<float> / 2;
    // Corners follow from the isometric projection, x' = 0.866x - 0.5y and y' = (0.5x + 0.866y -
    // z) / 1.4121, plus 32. Facing +y, model (1, 0, 0) at scale 24 is world (24, 0, 0): x' = 20.78
    // and y' = 12 / 1.4121 = 8.50, giving (52.78, 40.50). "TRI" also checks that the lookup
    // ignores letter case.
    const Case cases[] = {
        // Model x is world x, model z world y: the isometric view of a ground triangle.
        {"facing +y", "TRI", {0, 1, 0}, 0, 1, {{32, 32}, {52.78f, 40.50f}, {20.00f, 46.72f}}},
        {"facing +x: a quarter turn", "tri", {1, 0, 0}, 0, 1, {{32, 32}, {44.00f, 17.28f}, {52.78f, 40.50f}}},
        // Rolled about model x, model z goes down, half as far again for the stretch.
        {"rolled and stretched", "tri", {0, 1, 0}, quarter, 1.5f, {{32, 32}, {52.78f, 40.50f}, {32.00f, 57.49f}}},
        // Pitched down 45 degrees, model z sinks.
        {"pitched", "tri", {0, 1, -1}, 0, 1, {{32, 32}, {52.78f, 40.50f}, {23.51f, 54.43f}}},
        {"frame 0 of its own bones", "boned", {0, 1, 0}, 0, 1, {{42.39f, 36.25f}, {63.18f, 44.75f}, {30.39f, 50.97f}}},
    };
    for (const Case& c : cases) {
        // Without a clear, the previous case's red triangle would fail the outside check.
        clear();
        arena.reset();
        ASSERT_TRUE(drawModelByName(context, view, c.model, nullptr, {0, 0, 0}, c.direction, c.roll, 24, c.stretch,
                                    {1, 0.5f, 0, 1}));
        expectTriangle(c.corners, c.what);
    }
    // The colour as given, over every vertex of the grid.
    const std::uint8_t* centre = pixel(45, 44);
    EXPECT_EQ(centre[0], 255);
    EXPECT_NEAR(centre[1], 128, 1);
    EXPECT_EQ(centre[2], 0);
}

TEST_F(ModelDraw, AMissingModelDrawsNothingAndAnArenaTooSmallIsOutOfMemory) {
    insertModel(cache, "tri", groundTriangle());
    clear();
    // A model that is not in the cache is reported as success, so a frame goes on without it.
    EXPECT_TRUE(drawModelByName(context, view, "nothing", nullptr, {0, 0, 0}, {0, 1, 0}, 0, 8, 1, {1, 1, 1, 1}));
    EXPECT_TRUE(drawModelByName(context, view, "", nullptr, {0, 0, 0}, {0, 1, 0}, 0, 8, 1, {1, 1, 1, 1}));
    ASSERT_TRUE(SDL_FlushRenderer(renderer_));
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) ASSERT_EQ(pixel(x, y)[0], 0) << x << "," << y;
    // The grid of one triangle: 45 vertices and 192 indices.
    FrameArena small(1000);
    view.arena = &small;
    // 45 vertices at the 32 bytes of an SDL_Vertex are already 1440 bytes, more than the 1000
    // here.
    const Status drawn = drawModelByName(context, view, "tri", nullptr, {0, 0, 0}, {0, 1, 0}, 0, 8, 1, {1, 1, 1, 1});
    ASSERT_FALSE(drawn);
    EXPECT_EQ(drawn.error(), Error::OutOfMemory);
}

TEST_F(ModelDraw, AModelsTextureIsLevel0OfItsChainScaledLinearlyAndMadeOnce) {
    // The two levels differ in size, 4 x 4 and 2 x 2, so the texture's size tells which one was
    // used. The key is lower case while the model says "Body.3DF", so the name must be folded to
    // be found.
    textures.mipChains["body.3df"] = {data::RgbaImage{std::vector<std::uint8_t>(64, 200), 4, 4},
                                      data::RgbaImage{std::vector<std::uint8_t>(16, 100), 2, 2}};
    data::Model body, bare;
    body.textureName = "Body.3DF";
    bare.textureName = "none.3df";
    SDL_Texture* texture = modelTexture(context, body);
    ASSERT_NE(texture, nullptr);
    float w = 0, h = 0;
    ASSERT_TRUE(SDL_GetTextureSize(texture, &w, &h));
    EXPECT_EQ(w, 4);
    EXPECT_EQ(h, 4);
    // Starts as the other mode, so the check cannot pass on the initial value.
    SDL_ScaleMode mode = SDL_SCALEMODE_NEAREST;
    ASSERT_TRUE(SDL_GetTextureScaleMode(texture, &mode));
    EXPECT_EQ(mode, SDL_SCALEMODE_LINEAR);
    EXPECT_EQ(modelTexture(context, body), texture);
    // A texture that cannot be had is kept as none, not looked for again.
    EXPECT_EQ(modelTexture(context, bare), nullptr);
    // at() throws for an absent key, so this relies on the failed lookup having left an entry in
    // the source. Filling it shows that the context answers from its own kept null.
    textures.mipChains.at("none.3df") = {data::RgbaImage{std::vector<std::uint8_t>(4, 1), 1, 1}};
    EXPECT_EQ(modelTexture(context, bare), nullptr);
    EXPECT_EQ(context.modelTextures.size(), 2u);
}

// A checkered square through modelTexture, turned, pitched and rolled, on
// SDL's software renderer; compared with its golden through the independent
// decoder (HALVREN_UPDATE_GOLDENS=1 writes it anew).
TEST_F(ModelDraw, ATexturedSquareTurnedPitchedAndRolled) {
    std::vector<std::uint8_t> checker;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            // Neighbouring texels alternate: (0, 0) is dark, (1, 0) light.
            const bool light = ((x ^ y) & 1) != 0;
            const std::array<std::uint8_t, 4> texel =
                light ? std::array<std::uint8_t, 4>{240, 200, 80, 255} : std::array<std::uint8_t, 4>{40, 60, 160, 255};
            checker.insert(checker.end(), texel.begin(), texel.end());
        }
    textures.mipChains["checker.3df"] = {data::RgbaImage{checker, 4, 4}};
    data::Model square;
    data::ModelMesh mesh;
    mesh.vertices = {{-1, 0, -1, 0, 0}, {1, 0, -1, 1, 0}, {1, 0, 1, 1, 1}, {-1, 0, 1, 0, 1}};
    mesh.weightRanges.assign(4, {0, 0});
    mesh.triangles = {{0, 1, 2}, {0, 2, 3}};
    square.meshes = {mesh};
    square.size = 1;
    square.textureName = "checker.3df";
    insertModel(cache, "square", std::move(square));
    // The square was moved into the cache, so its texture name is read from the cached model.
    SDL_Texture* texture = modelTexture(context, *modelByName(cache, "square"));
    ASSERT_NE(texture, nullptr);
    clear();
    // A white tint leaves the texels' colours unchanged.
    ASSERT_TRUE(drawModelByName(context, view, "square", texture, {0, 0, 0}, {1, 1, 0.5f}, 0.3f, 20, 1.2f,
                                {1, 1, 1, 1}));
    ASSERT_TRUE(SDL_FlushRenderer(renderer_));

    const std::string name = "draw_model_square.png";
    const std::string golden = std::string(HALVREN_SOURCE_DIR) + "/tests/render/raster/golden/" + name;
    halvren::testing::TempDir dir;
    std::vector<std::uint8_t> rgba;
    // Copied row by row because the image needs tightly packed rows, without any pitch padding.
    for (int y = 0; y < surface_->h; ++y) {
        const std::uint8_t* row = static_cast<const std::uint8_t*>(surface_->pixels) + y * surface_->pitch;
        rgba.insert(rgba.end(), row, row + surface_->w * 4);
    }
    const std::string made = dir.file(name);
    ASSERT_TRUE(data::writePngFile(made, data::PngPixels{static_cast<std::uint32_t>(surface_->w),
                                                         static_cast<std::uint32_t>(surface_->h), rgba}));
    halvren::testing::expectSameAsGolden(made, golden);
}

}  // namespace
}  // namespace halvren::render::raster
