// The world-objects pass through drawScene on a software renderer: models
// drawn with their screen boxes, the layer cache, failures that end a frame
// and leave the next one whole, and the submission's fades.
#include "render/scene/world_objects.h"

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <list>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "platform/worker_pool.h"
#include "render/light_targets.h"
#include "render/model_cache.h"
#include "render/raster/model_data.h"
#include "render/scene/draw_context.h"
#include "render/scene/draw_scene.h"
#include "render/scene/object_submit.h"
#include "render/scene/scene_passes.h"
#include "script/runtime/runtime.h"
#include "support/software_renderer.h"
#include "world/state/world.h"

namespace halvren::render {
namespace {

using script::ScriptValue;
using script::VarKind;
using script::runtime::ScriptObject;
using world::state::ObjectKind;

// A box of side 2 × 2 × 2 model units standing on its base, all six faces.
data::Model box() {
    data::Model model;
    data::ModelMesh mesh;
    for (int i = 0; i < 8; ++i)
        mesh.vertices.push_back({(i & 1) ? 1.0f : -1.0f, (i & 2) ? 2.0f : 0.0f, (i & 4) ? 1.0f : -1.0f, 0, 0});
    mesh.weightRanges.assign(8, {0, 0});
    const std::array<std::array<std::uint32_t, 4>, 6> faces{
        {{0, 2, 3, 1}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}, {4, 5, 7, 6}}};
    for (const auto& f : faces) {
        mesh.triangles.push_back({f[0], f[1], f[2]});
        mesh.triangles.push_back({f[0], f[2], f[3]});
    }
    model.meshes = {mesh};
    model.size = 100.0f;  // at the actor scale 0.15, 15 world units a model unit
    model.has2sFile = true;
    return model;
}

class WorldObjectsPass : public testing::SoftwareRendererTest {
protected:
    WorldObjectsPass() : SoftwareRendererTest(160) {}
    void SetUp() override {
        SoftwareRendererTest::SetUp();
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        world.level_name = "arena";
        view.world = &world;
        view.renderer = renderer_;
        ASSERT_TRUE(createLightTargets(view, 1, 160, 160));
        insertModel(models, "box", box());
        // The same box without its .2s file: one-sided, and it casts a shadow.
        data::Model casting = box();
        casting.has2sFile = false;
        insertModel(models, "castbox", std::move(casting));
        context.renderer = renderer_;
        context.modelCache = &models;
        context.pool = &pool;
        view.draw_context = &context;
    }
    void TearDown() override {
        freeLevelViewBuffers(view.light_layers, view.allocator);
        view = world::state::LevelView{};
        SoftwareRendererTest::TearDown();
    }
    static void put(ScriptObject& o, std::string_view name, const script::runtime::VarSlot& slot) {
        if (const auto id = script::lookupSymbol(name))
            if (script::runtime::VarSlot* held = script::runtime::findObjectVariable(o, *id)) {
                *held = slot;
                return;
            }
        EXPECT_TRUE(script::runtime::setObjectVar(o, name, slot));
    }
    // An actor of the box at a world point, placed and seen.
    ScriptObject& actor(std::string_view name, float x, float y, std::string_view mesh = "box") {
        ScriptObject* made = *world.runtime->createObject(name, nullptr);
        world.engineRecords.push_back(std::make_unique<world::state::WorldObject>());
        world.engineRecords.back()->kind = ObjectKind::actor;
        world.engineRecords.back()->placed = 1;
        made->engine = world.engineRecords.back().get();
        put(*made, "meshmorph", {ScriptValue::ofString(mesh), VarKind::string});
        put(*made, "x", {ScriptValue::ofFloat(x), VarKind::float_});
        put(*made, "y", {ScriptValue::ofFloat(y), VarKind::float_});
        put(*made, "z", {ScriptValue::ofFloat(0.0f), VarKind::float_});
        put(*made, "angle", {ScriptValue::ofFloat(0.3f), VarKind::float_});
        return *made;
    }
    Status draw(float scrollX = 0.0f, float scrollY = 0.0f) {
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        SceneInput input;
        input.scrollX = scrollX;
        input.scrollY = scrollY;
        return drawScene(view, renderer_, input);
    }
    std::uint32_t rgb(int x, int y) const {
        SDL_FlushRenderer(renderer_);
        const std::uint8_t* p = static_cast<const std::uint8_t*>(surface_->pixels) + y * surface_->pitch + x * 4;
        return std::uint32_t{p[0]} << 16 | std::uint32_t{p[1]} << 8 | p[2];
    }
    // The model layer's texture swapped for one that cannot be locked.
    void unlockableTexture() {
        view.blend_layer.reset(SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_TARGET, 160, 160));
    }
    // A backdrop's depth (a wall over the lower rows) and a shadow light.
    void shadowBackdrop() {
        data::LevelBackground& bg = view.background;
        bg.depth.width = bg.depth.height = 160;
        bg.depth.samples.assign(160 * 160, 1000);
        for (std::uint32_t y = 100; y < 160; ++y)
            for (std::uint32_t x = 0; x < 70; ++x) bg.depth.samples[y * 160 + x] = 0;
        bg.depth.sampleCount = bg.depth.samples.size();
        bg.hasDepth = true;
        bg.gscale = 100.0f;
        bg.g0 = 1000.0f;
        bg.hasDepthScale = true;
        bg.shadowLight = {300.0f, -100.0f, 2000.0f};
        bg.shadowIntensity = 0.8f;
        bg.ambient = {0.4f, 0.4f, 0.4f};
        bg.hasLighting = true;
    }
    void streamingTexture() {
        view.blend_layer.reset(
            SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STREAMING, 160, 160));
        SDL_SetTextureBlendMode(view.blend_layer.get(), SDL_BLENDMODE_BLEND);
    }

    world::state::World world;
    world::state::LevelView view;
    ModelCache models;
    platform::WorkerPool pool{2};
    DrawContext context;
};

// Isometric: the world point (x, y, 0) is on the background at
// (0.866 x − 0.5 y, (0.5 x + 0.866 y) / 1.4121).
TEST_F(WorldObjectsPass, AnActorIsDrawnWithItsScreenBox) {
    ScriptObject& a = actor("wolf", 100.0f, 40.0f);
    ASSERT_TRUE(draw());
    const world::state::ScreenBox& b = a.engine->screen_box;
    ASSERT_EQ(b.valid, 1);
    // Its foot at (66.6, 59.9): the box is 30 units tall and 30 across around it.
    EXPECT_LT(b.left, 66.6f);
    EXPECT_GT(b.right, 66.6f);
    EXPECT_LT(b.top, 59.9f - 15.0f);
    EXPECT_GT(b.bottom, 59.9f + 10.0f);
    const int cx = static_cast<int>((b.left + b.right) / 2), cy = static_cast<int>((b.top + b.bottom) / 2);
    EXPECT_NE(rgb(cx, cy), 0u);
    EXPECT_EQ(rgb(5, 150), 0u);
    // Scrolled, the box keeps its background place and the picture moves.
    ASSERT_TRUE(draw(10.0f, 4.0f));
    EXPECT_NEAR(a.engine->screen_box.left, b.left, 1e-3f);
    EXPECT_NE(rgb(cx - 10, cy - 4), 0u);
    // An actor no longer drawn frames nothing.
    a.engine->placed = 0;
    ASSERT_TRUE(draw(10.0f, 4.0f));
    EXPECT_EQ(a.engine->screen_box.valid, 0);
    EXPECT_EQ(rgb(cx - 10, cy - 4), 0u);  // the vacated rectangle is uploaded empty
}

TEST_F(WorldObjectsPass, TheLayerCacheRedrawsWithoutRendering) {
    ScriptObject& a = actor("wolf", 100.0f, 40.0f);
    ASSERT_TRUE(draw());
    const int cx = static_cast<int>((a.engine->screen_box.left + a.engine->screen_box.right) / 2);
    const int cy = static_cast<int>((a.engine->screen_box.top + a.engine->screen_box.bottom) / 2);
    const std::uint32_t drawn = rgb(cx, cy);
    // Nothing changed: the textures are drawn again and nothing is uploaded,
    // so a texture that cannot be locked is no failure.
    unlockableTexture();
    EXPECT_TRUE(draw());
    // A scroll that is not a number never hits the cache (the scene itself draws it at 0).
    SceneInput notANumber;
    notANumber.scrollX = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(drawWorldObjects(view, renderer_, notANumber).error(), Error::Sdl);
    // Without the cache every frame renders.
    streamingTexture();
    ASSERT_TRUE(draw());
    unlockableTexture();
    view.layer_cache = 0;
    EXPECT_EQ(draw().error(), Error::Sdl);
    // A failed lock ends that frame only: the next one renders normally.
    streamingTexture();
    ASSERT_TRUE(draw());
    EXPECT_EQ(rgb(cx, cy), drawn);
    // A change to an object shows in a frozen world.
    view.layer_cache = 1;
    put(a, "x", {ScriptValue::ofFloat(-400.0f), VarKind::float_});
    ASSERT_TRUE(draw());
    EXPECT_EQ(rgb(cx, cy), 0u);
}

TEST_F(WorldObjectsPass, OutOfMemoryEndsTheFrameAndTheNextDrawsNormally) {
    ScriptObject& a = actor("wolf", 100.0f, 40.0f);
    ASSERT_TRUE(draw());
    const int cx = static_cast<int>((a.engine->screen_box.left + a.engine->screen_box.right) / 2);
    const int cy = static_cast<int>((a.engine->screen_box.top + a.engine->screen_box.bottom) / 2);
    const std::uint32_t drawn = rgb(cx, cy);
    ObjectPassState& state = objectPassState(view);
    state.arena.setLimit(1);
    ++world.tick;
    EXPECT_EQ(draw().error(), Error::OutOfMemory);
    EXPECT_EQ(state.last_drawn_tick, world.tick);
    state.arena.setLimit(std::numeric_limits<std::size_t>::max());
    ++world.tick;
    ASSERT_TRUE(draw());
    EXPECT_EQ(rgb(cx, cy), drawn);
}

// All three jobs (model bands, shadow mask, shadow apply) on the pool, and
// the reset's clearing and the upload's copying in pieces: the same layer and
// the same frame drawn from it with no workers, one or four, at factors 1 and
// 4 (where the layer's rows are cleared and copied in several pieces),
// without and with a backdrop's depth (a wall over the lower rows) and a
// shadow light; a second frame clears only the rows the first drew.
TEST_F(WorldObjectsPass, TheSameFrameAtAnyThreadCount) {
    for (int i = 0; i < 6; ++i) actor("a" + std::to_string(i), 40.0f + 25.0f * i, 20.0f + 9.0f * i, "castbox");
    for (const std::uint32_t factor : {1u, 4u}) {
        ASSERT_TRUE(createLightTargets(view, factor, 160, 160));
        for (const bool backdrop : {false, true}) {
            SCOPED_TRACE(::testing::Message() << (backdrop ? "depth and shadows" : "bare") << ", factor " << factor);
            if (backdrop) {
                shadowBackdrop();
            } else {
                view.background = data::LevelBackground{};
            }
            std::vector<std::uint8_t> firstLayer, firstFrame;
            for (const std::uint32_t workers : {0u, 1u, 4u}) {
                platform::WorkerPool other(workers);
                context.pool = &other;
                view.layer_cache = 0;
                ASSERT_TRUE(draw());
                ASSERT_TRUE(draw());
                SDL_FlushRenderer(renderer_);
                const auto* pixels = static_cast<const std::uint8_t*>(view.light_layers.colour.buffer.data);
                std::vector<std::uint8_t> layer(pixels, pixels + view.light_layers.colour.buffer.bytes);
                const auto* shown = static_cast<const std::uint8_t*>(surface_->pixels);
                std::vector<std::uint8_t> frame(shown, shown + std::size_t(surface_->pitch) * surface_->h);
                if (firstLayer.empty()) firstLayer = layer, firstFrame = frame;
                EXPECT_EQ(layer, firstLayer) << workers;
                EXPECT_EQ(frame, firstFrame) << workers;
                EXPECT_EQ(view.light_layers.shadow_lit != 0, backdrop) << workers;
                context.pool = &pool;
            }
        }
    }
}

// The reset clears only the last frame's tile slots: after actors with
// shadows move away (and one goes), the layer's colour and fine depth are
// those of the same frame drawn into a layer cleared whole, at factors 1 and 2.
TEST_F(WorldObjectsPass, ClearingTheLastSlotsLeavesTheLayerOfAWholeClear) {
    std::vector<ScriptObject*> actors;
    for (int i = 0; i < 5; ++i) actors.push_back(&actor("a" + std::to_string(i), 20.0f, 15.0f + 12.0f * i, "castbox"));
    shadowBackdrop();
    view.layer_cache = 0;
    const auto bytes = [](const world::state::ViewBuffer& b) {
        const auto* p = static_cast<const std::uint8_t*>(b.data);
        return std::vector<std::uint8_t>(p, p + b.bytes);
    };
    for (const std::uint32_t factor : {1u, 2u}) {
        SCOPED_TRACE(factor);
        ASSERT_TRUE(createLightTargets(view, factor, 160, 160));
        for (ScriptObject* a : actors) put(*a, "x", {ScriptValue::ofFloat(20.0f), VarKind::float_});
        ASSERT_TRUE(draw());
        // Four move far, one goes: nothing of the first frame's places is drawn again.
        for (int i : {0, 1, 2, 4}) put(*actors[i], "x", {ScriptValue::ofFloat(150.0f), VarKind::float_});
        actors[3]->engine->placed = 0;
        ASSERT_TRUE(draw());
        const std::vector<std::uint8_t> colour = bytes(view.light_layers.colour.buffer), depth = bytes(view.light_layers.depth);
        objectPassState(view).cleared_once = 0;
        ASSERT_TRUE(draw());
        EXPECT_EQ(colour, bytes(view.light_layers.colour.buffer));
        EXPECT_EQ(depth, bytes(view.light_layers.depth));
        actors[3]->engine->placed = 1;
    }
}

// The shadow mask is kept while the cast triangles stay the same and made
// again when they change; each frame equals one drawn with the mask made.
TEST_F(WorldObjectsPass, TheShadowMaskIsKeptOnlyForTheSameTriangles) {
    ScriptObject& moving = actor("a0", 40.0f, 30.0f, "castbox");
    actor("a1", 90.0f, 60.0f, "castbox");
    shadowBackdrop();
    view.layer_cache = 0;
    const auto layer = [&] {
        const auto* p = static_cast<const std::uint8_t*>(view.light_layers.colour.buffer.data);
        return std::vector<std::uint8_t>(p, p + view.light_layers.colour.buffer.bytes);
    };
    struct Step {
        const char* name;
        float x;
        bool remade;
    };
    const Step steps[] = {{"first", 40, true}, {"still", 40, false}, {"moved", 70, true}, {"back", 40, true}, {"still again", 40, false}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        put(moving, "x", {ScriptValue::ofFloat(step.x), VarKind::float_});
        // A mark in a cell no triangle reaches: a mask made again loses it.
        if (findObjectPassState(view) != nullptr) objectPassState(view).shadow_mask[0] = 7;
        ASSERT_TRUE(draw());
        ObjectPassState& state = objectPassState(view);
        if (&step != &steps[0]) {
            EXPECT_EQ(state.shadow_mask[0] == 7, !step.remade);
        }
        EXPECT_NE(view.light_layers.shadow_lit, 0u);
        const std::vector<std::uint8_t> drawn = layer();
        state.mask_valid = 0;
        ASSERT_TRUE(draw());
        EXPECT_EQ(drawn, layer());
    }
}

// Two texture sets, written on alternate drawn frames, show what one set
// shows at every step: moves that vacate rectangles, a frame that draws
// nothing, a cached frame. At a render scale of 1.5 each texture is drawn
// whole, so a texel left stale by a wrong rectangle would show.
TEST_F(WorldObjectsPass, TwoTextureSetsShowWhatOneShows) {
    SDL_SetRenderScale(renderer_, 1.5f, 1.5f);
    ScriptObject& first = actor("a0", 40.0f, 30.0f, "castbox");
    ScriptObject& second = actor("a1", 90.0f, 60.0f);
    shadowBackdrop();
    const auto play = [&](std::uint8_t sets) {
        view.objects_pass.reset();
        EXPECT_TRUE(createLightTargets(view, 1, 160, 160));
        context.layerTextureSets = sets;
        std::vector<std::vector<std::uint8_t>> frames;
        const auto shot = [&] {
            SDL_FlushRenderer(renderer_);
            const auto* p = static_cast<const std::uint8_t*>(surface_->pixels);
            frames.emplace_back(p, p + std::size_t(surface_->pitch) * surface_->h);
        };
        const auto at = [&](ScriptObject& o, float x) { put(o, "x", {ScriptValue::ofFloat(x), VarKind::float_}); };
        at(first, 40.0f);
        at(second, 90.0f);
        first.engine->placed = second.engine->placed = 1;
        view.layer_cache = 1;
        for (int step = 0; step < 8; ++step) {
            switch (step) {
                case 1: at(first, 100.0f); break;                               // vacates its old place
                case 2: at(second, 20.0f); break;
                case 3: first.engine->placed = second.engine->placed = 0; break;  // nothing drawn
                case 4: first.engine->placed = second.engine->placed = 1; break;
                case 5: break;                                                  // the cache redraws
                case 6: at(first, 60.0f); break;
                default: at(second, 120.0f); break;
            }
            EXPECT_TRUE(draw()) << int(sets) << " sets, step " << step;
            shot();
        }
        context.layerTextureSets = 1;
        return frames;
    };
    const auto one = play(1), two = play(2);
    ASSERT_EQ(one.size(), two.size());
    for (std::size_t i = 0; i < one.size(); ++i) EXPECT_EQ(one[i], two[i]) << "step " << i;
    EXPECT_NE(one[0], one[1]);
    // The spare set was in use: the view's texture is not the first frame's.
    EXPECT_NE(objectPassState(view).spare.model, nullptr);
    SDL_SetRenderScale(renderer_, 1.0f, 1.0f);
}

// A frame that draws nothing after one that drew leaves the textures alone
// and does not show the stale one; the next frame that draws uploads the
// rectangles the last drawn frame left as well as its own.
TEST_F(WorldObjectsPass, AnEmptyFrameShowsNothingAndTheNextUploadsTheVacatedRectangles) {
    ScriptObject& a = actor("wolf", 100.0f, 40.0f);
    ASSERT_TRUE(draw());
    const world::state::ScreenBox first = a.engine->screen_box;
    const int cx = static_cast<int>((first.left + first.right) / 2), cy = static_cast<int>((first.top + first.bottom) / 2);
    ASSERT_NE(rgb(cx, cy), 0u);
    const ObjectPassState& state = objectPassState(view);
    const std::uint64_t kept = state.previous_count;
    ASSERT_GT(kept, 0u);
    // Nothing drawn: the texture, which still holds the wolf, is not drawn over the scene.
    a.engine->placed = 0;
    ASSERT_TRUE(draw());
    EXPECT_EQ(rgb(cx, cy), 0u);
    EXPECT_EQ(state.has_content, 0);
    EXPECT_EQ(state.previous_count, kept) << "no upload, so last drawn frame's rectangles stay";
    // The same frame again hits the cache with no content: nothing is drawn, nothing fails.
    ASSERT_TRUE(draw());
    EXPECT_EQ(rgb(cx, cy), 0u);
    // Drawn again elsewhere: the vacated place is uploaded empty with the new one.
    a.engine->placed = 1;
    put(a, "x", {ScriptValue::ofFloat(130.0f), VarKind::float_});
    put(a, "y", {ScriptValue::ofFloat(100.0f), VarKind::float_});
    ASSERT_TRUE(draw());
    EXPECT_EQ(rgb(cx, cy), 0u);
    const world::state::ScreenBox& moved = a.engine->screen_box;
    EXPECT_NE(rgb(static_cast<int>((moved.left + moved.right) / 2), static_cast<int>((moved.top + moved.bottom) / 2)), 0u);
}

// Without a lights record the layer has no point lights, ambient 0.3 and sun
// 0.5, and no shadows; the lights record's own lights and colours otherwise.
TEST_F(WorldObjectsPass, TheLightsOfALevelWithAndWithoutALightsRecord) {
    actor("wolf", 100.0f, 40.0f, "castbox");
    ASSERT_TRUE(draw());
    const world::state::ModelLayer& layer = view.light_layers;
    EXPECT_EQ(layer.point_light_count, 0u);
    for (int k = 0; k < 3; ++k) {
        EXPECT_FLOAT_EQ(layer.lights.ambient[k], 0.3f);
        EXPECT_FLOAT_EQ(layer.lights.directional_color[k], 0.5f);
    }
    EXPECT_EQ(layer.shadow_lit, 0u);
    data::LevelBackground& bg = view.background;
    bg.lights.push_back({{1.0f, 2.0f, 3.0f}, {0.9f, 0.8f, 0.7f}, 50.0f});
    bg.ambient = {0.1f, 0.2f, 0.25f};
    bg.directionalColor = {0.6f, 0.6f, 0.5f};
    bg.shadowLight = {300.0f, -100.0f, 2000.0f};
    bg.shadowIntensity = 1.0f;
    bg.hasLighting = true;
    ++world.tick;
    ASSERT_TRUE(draw());
    ASSERT_EQ(layer.point_light_count, 1u);
    EXPECT_FLOAT_EQ(layer.point_lights[0].r, 0.9f);
    EXPECT_FLOAT_EQ(layer.point_lights[0].radius, 50.0f);
    EXPECT_FLOAT_EQ(layer.lights.ambient[2], 0.25f);
    EXPECT_GT(layer.shadow_lit, 0u);
}

// A rocket in flight lights the models around it: orange, 900 × K (K 0.15
// without a level object) at its point; a rocket that is down and a flight
// that is no rocket light nothing.
TEST_F(WorldObjectsPass, ARocketInFlightIsALight) {
    actor("wolf", 100.0f, 40.0f, "castbox");
    struct Case {
        const char* what;
        std::uint8_t rocket, finished;
        bool lit;
    };
    const Case cases[] = {
        {"a rocket in flight", 1, 0, true},
        {"a rocket that is down", 1, 1, false},
        {"a grenade", 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        world.projectiles.clear();
        world::state::Projectile& flight = world.projectiles.emplace_back();
        flight.rocket = c.rocket;
        flight.finished = c.finished;
        flight.position = {120.0f, 30.0f, 25.0f};
        ++world.tick;
        ASSERT_TRUE(draw());
        const world::state::ModelLayer& layer = view.light_layers;
        ASSERT_EQ(layer.point_light_count, c.lit ? 1u : 0u);
        if (!c.lit) continue;
        const auto& light = layer.point_lights[0];
        EXPECT_FLOAT_EQ(light.x, 120.0f);
        EXPECT_FLOAT_EQ(light.y, 30.0f);
        EXPECT_FLOAT_EQ(light.z, 25.0f);
        EXPECT_FLOAT_EQ(light.r, 1.0f);
        EXPECT_FLOAT_EQ(light.g, 128.0f / 255.0f);
        EXPECT_FLOAT_EQ(light.b, 64.0f / 255.0f);
        EXPECT_FLOAT_EQ(light.radius, 900.0f * 0.15f);
    }
}

// Each model opens a tile slot until 64 are open; the last then grows over
// every further model.
TEST_F(WorldObjectsPass, WithTheTileSlotsUsedUpTheLastGrows) {
    for (int i = 0; i < 70; ++i) actor("a" + std::to_string(i), 20.0f + 2.0f * i, 10.0f + 1.5f * i);
    ASSERT_TRUE(draw());
    const world::state::ModelLayer& layer = view.light_layers;
    ASSERT_EQ(layer.slot_count, world::state::kTileSlots);
    const world::state::RasterRect& last = layer.tile_slots[world::state::kTileSlots - 1];
    // The last slot reaches the last model's box (in layer pixels, factor 1, no scroll).
    const world::state::ScreenBox& box = world.runtime->objects.back()->engine->screen_box;
    ASSERT_EQ(box.valid, 1);
    EXPECT_LE(static_cast<float>(last.x0), box.left + 1.0f);
    EXPECT_GE(static_cast<float>(last.x1), box.right - 1.0f);
    EXPECT_GE(static_cast<float>(last.y1), box.bottom - 1.0f);
    // It covers the 64th model's box too.
    const world::state::ScreenBox& earlier = world.runtime->objects[world.runtime->objects.size() - 7]->engine->screen_box;
    EXPECT_LE(static_cast<float>(last.x0), earlier.left + 1.0f);
}

// A morph model of the World's morph list is drawn at its place with the
// opacity of its alpha value; one still waiting out its delay is not.
TEST_F(WorldObjectsPass, AMorphModelAtItsOpacityOnceItsDelayIsOver) {
    world::state::MorphState& morph = world.morphs.emplace_back();
    morph.mesh = "castbox";  // one-sided: a pixel has one face over it
    morph.level = 128;
    morph.delay = 3;
    morph.position = {100.0f, 40.0f, 0.0f, 0.3f};
    const auto alphaAt = [&](int x, int y) {
        const auto* p = static_cast<const std::uint8_t*>(view.light_layers.colour.buffer.data);
        return int{p[(static_cast<std::size_t>(y) * view.light_layers.colour.width + static_cast<std::size_t>(x)) * 4 + 3]};
    };
    ASSERT_TRUE(draw());
    // The box's middle above its foot at the background point (66.6, 59.9).
    EXPECT_EQ(alphaAt(66, 48), 0) << "still delayed";
    morph.delay = 0;
    ++world.tick;
    ASSERT_TRUE(draw());
    EXPECT_NEAR(alphaAt(66, 48), 128, 1);
}

// The frame of a morph model's clip at an age.
TEST(MorphModels, TheFrameOfTheClipAtAnAge) {
    data::Model model;
    model.clips = {{"", 7, 7, 0.0f, {}}, {"spin", 2, 5, 0.0f, {}}, {"back", 5, 2, 0.0f, {}}};
    struct Case {
        const char* clip;
        std::int32_t age;
        std::uint32_t frame;
    };
    const Case cases[] = {
        {"spin", 0, 2}, {"spin", 3, 5}, {"spin", 4, 2}, {"spin", 9, 3},  // wraps over frames 2 to 5
        {"SPIN", 1, 3},                                                  // names ASCII case-blind
        {"spin", -3, 2},                                                 // no age below 0
        {"", 40, 7},                                                     // the clip without a name
        {"missing", 5, 0}, {"back", 1, 0},                               // no clip, a reversed one
    };
    for (const Case& c : cases)
        EXPECT_EQ(morphModelFrame(model, c.clip, c.age), c.frame) << c.clip << " at " << c.age;
}

TEST(UploadRects, OverlappingRectanglesMergeUntilNoneOverlap) {
    using R = world::state::RasterRect;
    struct Case {
        const char* name;
        std::vector<R> in;
        std::size_t left;
    };
    const Case cases[] = {
        {"apart", {{0, 0, 10, 10}, {10, 0, 20, 10}}, 2},  // touching edges do not overlap
        {"overlap", {{0, 0, 10, 10}, {5, 5, 15, 15}}, 1},
        {"a chain merged by repeated scans", {{0, 0, 10, 10}, {30, 0, 40, 10}, {8, 0, 32, 2}}, 1},
        {"the union reaches a third", {{0, 0, 4, 4}, {3, 3, 8, 8}, {0, 6, 2, 8}}, 1},
    };
    for (const Case& c : cases) {
        std::vector<R> rects = c.in;
        const std::size_t n = mergeOverlappingRects(rects);
        EXPECT_EQ(n, c.left) << c.name;
        for (std::size_t i = 0; i < n; ++i)
            for (std::size_t j = i + 1; j < n; ++j)
                EXPECT_FALSE(rects[i].x0 < rects[j].x1 && rects[j].x0 < rects[i].x1 && rects[i].y0 < rects[j].y1 &&
                             rects[j].y0 < rects[i].y1)
                    << c.name;
    }
}

// The model layer blended over its rectangles gives the pixels of the whole
// layer blended, at render scale 1 and 2 and under a viewport; a layer that
// does not map one texel to one pixel is drawn whole.
TEST_F(WorldObjectsPass, TheLayerOverItsRectanglesIsTheWholeLayer) {
    using R = world::state::RasterRect;
    streamingTexture();
    // Translucent texels of many alphas inside two rectangles, nothing outside.
    const std::vector<R> rects{{10, 12, 50, 40}, {90, 70, 150, 158}};
    std::vector<std::uint8_t> texels(160 * 160 * 4, 0);
    for (const R& r : rects)
        for (std::uint32_t y = r.y0; y < r.y1; ++y)
            for (std::uint32_t x = r.x0; x < r.x1; ++x) {
                std::uint8_t* p = &texels[(y * 160 + x) * 4];
                p[0] = static_cast<std::uint8_t>(x * 7);
                p[1] = static_cast<std::uint8_t>(y * 5);
                p[2] = 90;
                p[3] = static_cast<std::uint8_t>((x + y) * 3);
            }
    SDL_UpdateTexture(view.blend_layer.get(), nullptr, texels.data(), 160 * 4);
    const auto drawn = [&](float scale, const SDL_Rect* viewport, std::optional<std::span<const R>> shown) {
        // A scene of every shade under the layer.
        SDL_FlushRenderer(renderer_);
        for (int y = 0; y < 160; ++y)
            for (int x = 0; x < 160; ++x) {
                auto* p = static_cast<std::uint8_t*>(surface_->pixels) + y * surface_->pitch + x * 4;
                p[0] = static_cast<std::uint8_t>(x);
                p[1] = static_cast<std::uint8_t>(y);
                p[2] = 200;
                p[3] = 255;
            }
        SDL_SetRenderScale(renderer_, scale, scale);
        SDL_SetRenderViewport(renderer_, viewport);
        world::state::ModelLayer layer{};
        EXPECT_TRUE(redrawObjectLayers(view, renderer_, view.blend_layer.get(), layer, shown));
        SDL_FlushRenderer(renderer_);
        const auto* p = static_cast<const std::uint8_t*>(surface_->pixels);
        return std::vector<std::uint8_t>(p, p + surface_->pitch * surface_->h);
    };
    const SDL_Rect half{0, 0, 80, 80};
    const std::span<const R> both(rects);
    EXPECT_TRUE(drawn(1.0f, nullptr, both) == drawn(1.0f, nullptr, std::nullopt));
    EXPECT_TRUE(drawn(2.0f, &half, both) == drawn(2.0f, &half, std::nullopt));
    // Each rectangle shows: one left out is missed.
    EXPECT_FALSE(drawn(1.0f, nullptr, both.first(1)) == drawn(1.0f, nullptr, std::nullopt));
    struct Case {
        const char* name;
        float texW, viewW, scale;
        bool parts;
    };
    for (const Case& c : {Case{"one to one", 160, 160, 1, true}, Case{"factor 2", 160, 80, 2, true},
                          Case{"factor 4", 160, 40, 4, true}, Case{"factor 3 divides inexactly", 240, 80, 3, false},
                          Case{"a stretched layer", 160, 100, 1, false}}) {
        const auto parts = unscaledParts(rects, c.texW, c.texW, c.viewW, c.viewW, c.scale, c.scale);
        EXPECT_EQ(parts.has_value(), c.parts) << c.name;
        if (!parts) continue;
        ASSERT_EQ(parts->size(), 2u) << c.name;
        EXPECT_EQ((*parts)[1].target.x * c.scale, 90.0f) << c.name;
        EXPECT_EQ((*parts)[1].source.h, 88.0f) << c.name;
    }
}

// Appearing (state 2) and vanishing (state 3) at their tick counts; 0.06 × 10
// in 32-bit floats lies just below 0.6.
TEST(ActorFades, GlowBelowSixTenthsThenOpacity) {
    struct Case {
        std::uint8_t state;
        std::int32_t ticks;
        float opacity;
        bool glow;
    };
    const Case cases[] = {
        {2, 5, 0.3f, true}, {2, 10, 0.6f, true}, {2, 11, 0.66f, false}, {2, 17, 1.0f, false}, {2, 40, 1.0f, false},
        {3, 0, 1.0f, false}, {3, 7, 0.58f, true}, {3, 17, 0.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << int{c.state} << " at " << c.ticks);
        const FadeLook look = fadeLook(c.state, c.ticks, 255);
        EXPECT_NEAR(look.opacity, c.opacity, 1e-5f);
        EXPECT_EQ(look.glow_only, c.glow ? 1 : 0);
        if (c.glow) {
            EXPECT_FLOAT_EQ(look.tint[0], 0.2f * look.opacity);
            EXPECT_FLOAT_EQ(look.tint[1], 0.3f * look.opacity);
            EXPECT_FLOAT_EQ(look.tint[2], look.opacity);
        }
    }
    // Tick 5's glow.
    const FadeLook five = fadeLook(2, 5, 255);
    EXPECT_NEAR(five.tint[0], 0.06f, 1e-6f);
    EXPECT_NEAR(five.tint[1], 0.09f, 1e-6f);
    EXPECT_NEAR(five.tint[2], 0.3f, 1e-6f);
    // Not fading: the alpha byte.
    EXPECT_FLOAT_EQ(fadeLook(0, 0, 51).opacity, 0.2f);
}

}  // namespace
}  // namespace halvren::render
