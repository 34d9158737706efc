#include "render/scene/draw_scene.h"

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <list>
#include <memory>
#include <string>

#include "base/log.h"
#include "battle/controls/tile_placement.h"
#include "data/image/rgba_image.h"
#include "data/image/texture_set.h"
#include "render/scene/sprite_layers.h"
#include "script/runtime/runtime.h"
#include "support/image_fixtures.h"
#include "support/software_renderer.h"
#include "support/temp_dir.h"
#include "world/state/view/projected_point.h"
#include "world/state/world.h"

namespace halvren::render {
namespace {

using script::ScriptValue;
using script::VarKind;
using script::runtime::ScriptObject;
using world::state::ObjectKind;

constexpr std::uint16_t kRed = 0xF800, kGreen = 0x07E0, kBlue = 0x001F;

class SceneDrawing : public testing::SoftwareRendererTest {
protected:
    SceneDrawing() : SoftwareRendererTest(96) {}
    void SetUp() override {
        SoftwareRendererTest::SetUp();
        world.level_name = "arena";
        view.world = &world;
        view.renderer = renderer_;
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);  // as the program's window sets it
        // A 2 × 2 frame per colour: red, green, blue.
        std::vector<testing::SpriteFrameFixture> frames;
        for (std::uint16_t colour : {kRed, kGreen, kBlue})
            frames.push_back(testing::rawFrame(2, 2, 0xFFFFFFFF, std::vector<std::uint16_t>(4, colour)));
        folder.write("levels/arena/sprites/Door.spr", testing::writeSprite(frames));
        view.sprite_roots.roots.emplace_back(data::FolderRoot{folder.path()});
    }
    void TearDown() override {
        view = world::state::LevelView{};
        SoftwareRendererTest::TearDown();
    }

    ScriptObject& object(std::string_view name, ObjectKind kind) {
        ScriptObject* made = *world.runtime->createObject(name, nullptr);
        world.engineRecords.push_back(std::make_unique<world::state::WorldObject>());
        world.engineRecords.back()->kind = kind;
        made->engine = world.engineRecords.back().get();
        return *made;
    }
    // Declares the variable, or overwrites it: setObjectVar leaves one already there as it was.
    static void put(ScriptObject& o, std::string_view name, const script::runtime::VarSlot& slot) {
        if (const auto id = script::lookupSymbol(name))
            if (script::runtime::VarSlot* held = script::runtime::findObjectVariable(o, *id)) {
                *held = slot;
                return;
            }
        EXPECT_TRUE(script::runtime::setObjectVar(o, name, slot));
    }
    static void set(ScriptObject& o, std::string_view name, std::int32_t v) {
        put(o, name, {ScriptValue::ofInt(v), VarKind::int_});
    }
    static void set(ScriptObject& o, std::string_view name, std::string_view text) {
        put(o, name, {ScriptValue::ofString(text), VarKind::string});
    }
    ScriptObject& anim(std::string_view name, std::string_view sprite, std::int32_t frame, std::int32_t x,
                       std::int32_t y) {
        ScriptObject& o = object(name, ObjectKind::anim);
        set(o, "sprite", texts.emplace_back(sprite));  // the variable keeps a view of the text
        set(o, "frame", frame);
        set(o, "pos_x", x);
        set(o, "pos_y", y);
        return o;
    }

    void clear() {
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
    }
    const std::uint8_t* pixel(int x, int y) const {
        SDL_FlushRenderer(renderer_);  // the software renderer batches its draws
        return static_cast<const std::uint8_t*>(surface_->pixels) + y * surface_->pitch + x * 4;
    }
    std::uint32_t rgb(int x, int y) const {
        const std::uint8_t* p = pixel(x, y);
        return std::uint32_t{p[0]} << 16 | std::uint32_t{p[1]} << 8 | p[2];
    }
    Status draw(float scrollX = 0.0f, float scrollY = 0.0f) {
        clear();
        SceneInput input;
        input.scrollX = scrollX;
        input.scrollY = scrollY;
        input.actions = &actions;
        input.pointerX = pointerX;
        input.pointerY = pointerY;
        return drawScene(view, renderer_, input);
    }

    testing::TempDir folder;
    std::list<std::string> texts;
    world::state::World world;
    world::state::LevelView view;
    world::state::VerbPopup actions;
    float pointerX = 0.0f, pointerY = 0.0f;
};

// Anims at their clamped frame and position less the scroll, the last object
// first (so the first is on top); one cache entry for names that differ only
// in case; other kinds, absent, disabled or undrawn objects are left out.
TEST_F(SceneDrawing, SpriteLayersOfTheAnims) {
    anim("top", "DOOR", -3, 20, 20);     // frame 0: red, over the next
    anim("under", "door", 7, 21, 21);    // past the last: blue
    anim("middle", "Door", 1, 40, 10);   // green
    ScriptObject& item = object("item", ObjectKind::item);
    set(item, "sprite", "door");
    set(item, "pos_x", 60);
    set(item, "pos_y", 60);
    ScriptObject& gone = anim("gone", "door", 0, 60, 70);
    gone.active = 0;
    anim("off", "door", 0, 70, 60).engine->disabled = 1;
    anim("hidden", "door", 0, 80, 60).engine->drawn = 0;
    ASSERT_TRUE(draw(10.0f, 5.0f));
    EXPECT_EQ(rgb(10, 15), 0xFF0000u);
    EXPECT_EQ(rgb(11, 16), 0xFF0000u);
    EXPECT_EQ(rgb(12, 17), 0x0000FFu);  // the part of the lower one left uncovered
    EXPECT_EQ(rgb(30, 5), 0x00FF00u);
    for (auto [x, y] : {std::pair{50, 55}, {60, 55}, {70, 55}, {50, 65}})
        EXPECT_EQ(rgb(x, y), 0u) << x << "," << y;
    EXPECT_EQ(view.sprite_layers.size(), 1u);
    EXPECT_TRUE(view.sprite_layers.contains("door"));

    view.objects = 0;
    ASSERT_TRUE(draw(10.0f, 5.0f));
    EXPECT_EQ(rgb(10, 15), 0u);
}

// A sprite that cannot be read warns once and stays empty; names too long,
// empty, or leaving the level's folder are never read.
TEST_F(SceneDrawing, SpritesThatCannotLoad) {
    anim("a", "Missing", 0, 10, 10);
    anim("b", std::string(109, 'x'), 0, 10, 10);
    anim("c", "", 0, 10, 10);
    anim("d", "../Door", 0, 10, 10);
    folder.write("levels/arena/Door.spr", "not read");
    for (int frame = 0; frame < 2; ++frame) {
        LogCapture log;
        ASSERT_TRUE(draw());
        if (frame == 0) {
            EXPECT_TRUE(log.contains("warning: sprite Missing.spr: NotFound\n")) << log.text();
            EXPECT_TRUE(log.contains("warning: sprite ../Door.spr: NotFound\n")) << log.text();
        } else {
            EXPECT_EQ(log.text(), "");
        }
    }
    EXPECT_EQ(view.sprite_layers.size(), 2u);
    EXPECT_TRUE(view.sprite_layers.at("missing").empty());
    EXPECT_EQ(spriteLayer(view, renderer_, std::string(108, 'y'))->textures.size(), 0u);  // 108 bytes is looked up
    EXPECT_EQ(spriteLayer(view, renderer_, std::string(109, 'y')), nullptr);
}

TEST_F(SceneDrawing, BackgroundAtTheScrollAndANonFiniteScrollAtZero) {
    data::RgbaImage grey;
    grey.width = grey.height = 32;
    grey.pixels.assign(32 * 32 * 4, 128);
    for (std::size_t i = 3; i < grey.pixels.size(); i += 4) grey.pixels[i] = 255;
    ASSERT_TRUE(data::addTextureToSet(view.background_textures, renderer_, grey));
    ASSERT_TRUE(draw(8.0f, 4.0f));
    EXPECT_EQ(rgb(23, 27), 0x808080u);
    EXPECT_EQ(rgb(24, 27), 0u);
    ASSERT_TRUE(draw(std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()));
    EXPECT_EQ(rgb(31, 31), 0x808080u);
    EXPECT_EQ(rgb(32, 31), 0u);
}

// The debug cells: every tile, blocked red at 0.3, free green at 0.25, with
// the grid floor's height; nothing without a battle grid.
TEST_F(SceneDrawing, TheCellLayer) {
    data::GridMap& grid = world.geometry.grid;
    grid.present = true;
    grid.width = 2;
    grid.height = 1;
    grid.cells = {1, 0};
    grid.xSize = grid.ySize = 20.0f;
    grid.centerX = 40.0f;
    grid.centerY = -10.0f;
    view.cells = 1;
    ASSERT_TRUE(draw());
    const auto centre = [&](float c) {
        const auto at = battle::tilePoint(world, c + 0.5f, 0.5f);
        return world::state::projectWorldPoint(world.projection, *at);
    };
    const world::state::ProjectedPoint blocked = centre(0.0f), free = centre(1.0f);
    const std::uint8_t* b = pixel(static_cast<int>(blocked.x), static_cast<int>(blocked.y));
    const std::uint8_t* f = pixel(static_cast<int>(free.x), static_cast<int>(free.y));
    EXPECT_NEAR(b[0], 77, 2);
    EXPECT_NEAR(b[1], 15, 2);
    EXPECT_NEAR(f[0], 13, 2);
    EXPECT_NEAR(f[1], 64, 2);
    grid.present = false;
    ASSERT_TRUE(draw());
    EXPECT_EQ(rgb(static_cast<int>(blocked.x), static_cast<int>(blocked.y)), 0u);
}

// The action list's hover follows the scroll: the pointer's background point
// picks the row; a text of more than 31 bytes leaves its box empty.
TEST_F(SceneDrawing, TheActionList) {
    actions.point = {10.0f, 10.0f};
    actions.entries[0].text = "Look";
    actions.entries[1].text = std::string(32, 'W');
    actions.count = 2;
    actions.open = 1;
    pointerX = 15.0f;  // + scroll 5: row 1 spans x 18 to 88 and y 24 to 38
    pointerY = 25.0f;
    ASSERT_TRUE(draw(5.0f, 5.0f));
    EXPECT_NEAR(pixel(13, 5)[0], 17, 2);   // row 0, unlit
    EXPECT_NEAR(pixel(13, 19)[0], 81, 2);  // row 1, lit
    int textPixels = 0;
    for (int y = 19; y < 33; ++y)
        for (int x = 13; x < 83 && x < 96; ++x) textPixels += pixel(x, y)[0] > 200;
    EXPECT_EQ(textPixels, 0) << "an over-long text is written";
    int lookPixels = 0;
    for (int y = 5; y < 19; ++y)
        for (int x = 13; x < 83 && x < 96; ++x) lookPixels += pixel(x, y)[0] > 200;
    EXPECT_GT(lookPixels, 0);

    // The same pointer under another scroll: the background point (5, 30) hovers nothing.
    ASSERT_TRUE(draw(-10.0f, 5.0f));
    EXPECT_NEAR(pixel(28, 19)[0], 17, 2);
    actions.open = 0;
    ASSERT_TRUE(draw(-10.0f, 5.0f));
    EXPECT_EQ(rgb(28, 19), 0u);
}

// Paths: their points joined and marked; areas: outlined and closed, their
// label point marked; one with no points draws nothing.
TEST_F(SceneDrawing, AreasAndPaths) {
    data::LevelPath path;
    path.name = "walk";
    path.points = {{10.0f, 40.0f, 0.0f, 0.0f}, {50.0f, 40.0f, 0.0f, 0.0f}};
    world.geometry.paths = {data::LevelPath{}, path};
    data::LevelArea area;
    area.points = {{60.0f, 60.0f, 0.0f}, {90.0f, 60.0f, 0.0f}, {90.0f, 90.0f, 0.0f}};
    area.controlPoint = {80.0f, 70.0f};
    world.geometry.areas = {data::LevelArea{}, area};
    view.areas = 1;
    ASSERT_TRUE(draw());
    EXPECT_EQ(rgb(30, 40), 0x50DCFFu);  // the line
    EXPECT_EQ(rgb(12, 42), 0x50DCFFu);  // the square at the first point
    EXPECT_EQ(rgb(75, 75), 0xFFC828u);  // the closing edge back to the first point
    EXPECT_EQ(rgb(80, 70), 0xFFC828u);  // the label point's square
    // The name at the first point + (2, 2), away from the outline: up to 127 bytes.
    const auto namePixels = [&] {
        int count = 0;
        for (int y = 62; y < 70; ++y)
            for (int x = 62; x < 76; ++x) count += std::abs(x - y) > 1 && rgb(x, y) == 0xFFC828u;
        return count;
    };
    for (std::size_t length : {127u, 128u}) {
        world.geometry.areas[1].name = std::string(length, 'M');
        ASSERT_TRUE(draw());
        EXPECT_EQ(namePixels() > 0, length == 127) << length;
        EXPECT_EQ(rgb(75, 75), 0xFFC828u);
    }
}

// The glint: on an area while a party hero stands within 250 pixels of its
// box's centre, never on an area whose hint is hidden.
TEST_F(SceneDrawing, GlintsNearTheParty) {
    data::RgbaImage white;
    white.width = white.height = 4;
    white.pixels.assign(4 * 4 * 4, 255);
    view.glint = std::move(*data::createTextureFromRgba(renderer_, white));
    view.glint_tried = 1;
    data::LevelArea outline;
    outline.name = "gate";
    outline.points = {{30.0f, 30.0f, 0.0f}, {50.0f, 30.0f, 0.0f}, {50.0f, 50.0f, 0.0f}};
    world.geometry.areas = {outline};
    ScriptObject& area = object("gate_area", ObjectKind::area);
    set(area, "areaname", "GATE");
    ScriptObject& hero = object("vera", ObjectKind::actor);
    hero.engine->hero = 1;
    hero.engine->in_party = 1;
    struct Case {
        float distance;
        std::int32_t hidden;
        bool shown;
    };
    for (const Case& c : {Case{249.0f, 0, true}, Case{251.0f, 0, false}, Case{0.0f, 1, false}}) {
        SCOPED_TRACE(::testing::Message() << c.distance << " hidden " << c.hidden);
        set(area, "hint_hidden", c.hidden);
        // The hero's world point whose background point lies that far right of the centre (40, 40).
        const world::state::Vec3 at = world::state::backgroundToWorldAt(world.projection, 40.0f + c.distance, 40.0f, 0.0f);
        for (auto [axis, v] : {std::pair{"x", at.x}, {"y", at.y}, {"z", at.z}})
            put(hero, axis, {ScriptValue::ofFloat(v), VarKind::float_});
        ASSERT_TRUE(draw());
        EXPECT_EQ(pixel(40, 40)[0] > 0, c.shown);
    }
    world.inBattle = true;
    set(area, "hint_hidden", 0);
    ASSERT_TRUE(draw());
    EXPECT_EQ(pixel(40, 40)[0], 0) << "glints in battle";
}

}  // namespace
}  // namespace halvren::render
