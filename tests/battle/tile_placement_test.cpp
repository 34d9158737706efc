/*
 * Checks the mapping between battle grid tiles, world points and screen points, and the placing of
 * fighters on tiles. The fixture holds one world: grid fills in its geometry, fighter adds a
 * script object with the variables placement writes, and load installs project rows for tests that
 * need a floor height. Tests build tile points first and then feed them back through the inverse
 * calls, so both directions are held to the same numbers. The rules are global state, which is why
 * they are reset around each fixture test. The last test covers numbered names and needs no world.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "battle/turns/numbered_name.h"
#include "battle/controls/tile_placement.h"
#include "rules/rows/dispatch.h"
#include "rules/rows/extra_store.h"
#include "rules/rules.h"
#include "script/runtime/runtime.h"
#include "support/row_calls.h"
#include "world/state/view/camera_projection.h"
#include "world/state/world.h"

namespace halvren::battle {
namespace {

using namespace script;
using namespace script::runtime;

class TilePlacement : public ::testing::Test {
protected:
    // Rules outlive a single test, so they are reset on both sides: rows that load installs must
    // not reach a later test, and a leftover from elsewhere must not reach this one.
    void SetUp() override { rules::resetRules(); }
    void TearDown() override { rules::resetRules(); }

    // A project load of these extra rows.
    static void load(const char* rows) {
        // Rows left by an earlier load go first. Each call is then parsed into the extra rules
        // builder, and the extra rows are installed after the base record. A failed assertion
        // returns from load alone, so the calling test carries on and fails at its own checks.
        rules::resetRules();
        rules::setProjectMode(true);
        script::Arena& arena = rules::rulesArena();
        for (const script::ExprNode* call : testing::parseRowCalls(arena, rows)) {
            rules::RowError code = rules::RowError::notAValue;
            ASSERT_TRUE(rules::parseExtraRow(arena, rules::extraRulesBuilder(), *call, code)) << rules::rowErrorText(code);
        }
        ASSERT_TRUE(rules::installRules(rules::rulesBuilder().record()));
        rules::installExtraRows(rules::extraRulesBuilder());
    }
    // Origin and angle vary by test, while the cells stay 32 by 16 on an 8 by 8 grid at height 7.
    // The unequal cell sides expose a mix-up of the two axes.
    void grid(float originX, float originY, float angle) {
        data::GridMap& g = world.geometry.grid;
        g.present = true;
        g.centerX = originX;
        g.centerY = originY;
        g.centerZ = 7.0f;
        g.rotation = angle;
        g.xSize = 32.0f;
        g.ySize = 16.0f;
        g.width = 8;
        g.height = 8;
    }
    // Returns a reference, so it uses EXPECT: a fatal ASSERT needs a function returning void. The
    // position starts at -1 on each axis, a value the placements here do not produce, so an
    // untouched fighter is easy to tell.
    ScriptObject& fighter(std::string_view name, std::int32_t footprint, VarKind angleKind = VarKind::float_) {
        ScriptObject* made = *world.runtime->createObject(name, nullptr);
        world.engineRecords.push_back(std::make_unique<world::state::WorldObject>());
        world.engineRecords.back()->kind = world::state::ObjectKind::actor;
        // The object keeps a plain pointer while the world owns the record through unique_ptr.
        // Growth of the vector moves the owners but not the records, so pointers of earlier
        // fighters stay valid.
        made->engine = world.engineRecords.back().get();
        for (std::string_view axis : {"x", "y", "z"})
            EXPECT_TRUE(setObjectVar(*made, axis, {ScriptValue::ofFloat(-1.0f), VarKind::float_}));
        // The angle starts at zero in the kind asked for, so a test can give the fighter an int
        // angle and see how a written angle is converted.
        EXPECT_TRUE(setObjectVar(*made, "angle", {zeroOfKind(angleKind), angleKind}));
        EXPECT_TRUE(setObjectVar(*made, "footprint_tiles", {ScriptValue::ofInt(footprint), VarKind::int_}));
        return *made;
    }

    world::state::World world;
};

TEST_F(TilePlacement, TileCentresOnARotatedGrid) {
    // No grid has been set yet, so there is no point to return.
    EXPECT_FALSE(tilePoint(world, 2.5f, 3.5f));
    grid(100.0f, 50.0f, 0.0f);
    auto centre = tilePoint(world, 2.5f, 3.5f);
    ASSERT_TRUE(centre);
    // The offset is 2.5 * 32 = 80 and 3.5 * 16 = 56, added to the origin (100, 50).
    EXPECT_FLOAT_EQ(centre->x, 180.0f);
    EXPECT_FLOAT_EQ(centre->y, 106.0f);
    EXPECT_FLOAT_EQ(centre->z, 7.0f);
    grid(100.0f, 50.0f, std::numbers::pi_v<float> / 2);
    centre = tilePoint(world, 2.5f, 3.5f);
    // A quarter turn takes the offset (80, 56) to (-56, 80), so the point is (100 - 56, 50 + 80).
    // The tolerance absorbs the rounding of the sine and cosine.
    EXPECT_NEAR(centre->x, 44.0f, 1e-4);
    EXPECT_NEAR(centre->y, 130.0f, 1e-4);
}

TEST_F(TilePlacement, GridFloorRowsRaiseTheTilePoint) {
    grid(0.0f, 0.0f, 0.0f);
    // The built-in row.
    world.level_name = "04__CITY_hotelentrance";
    EXPECT_FLOAT_EQ(tilePoint(world, 0.0f, 0.0f)->z, 7.0f - 30.0f);
    // The two names differ in case from the level names set below, which must still match them.
    load("GridFloor(level = \"arena\", z = 12.5); GridFloor(level = \"ARENA2\", z = 1.0);");
    world.level_name = "Arena";
    // The row's height is added to the grid's own: 7 + 12.5.
    EXPECT_FLOAT_EQ(tilePoint(world, 0.0f, 0.0f)->z, 19.5f);
    world.level_name = "arena2";
    // Gives the row's height by itself, without the grid's 7.
    EXPECT_FLOAT_EQ(gridFloorHeight(world.level_name), 1.0f);
    // A name that merely begins with a row's name gets no height, so the comparison covers the
    // whole name.
    world.level_name = "arena3";
    EXPECT_FLOAT_EQ(tilePoint(world, 0.0f, 0.0f)->z, 7.0f);
}

TEST_F(TilePlacement, FootprintsCentreTheObject) {
    grid(0.0f, 0.0f, 0.0f);
    struct Case {
        std::int32_t footprint;
        float x, y;  // world point for tile (1, 2)
    };
    // Footprints 1, 4 and 9 are squares of side 1, 2 and 3, and the centre lies half a side from
    // the tile's corner: for 4 it is (1 + 1) * 32 = 64 and (2 + 1) * 16 = 48. Counts 2 and 0 are
    // not among these squares and get no offset, which leaves the corner (32, 32).
    const Case cases[] = {{1, 48.0f, 40.0f}, {4, 64.0f, 48.0f}, {9, 80.0f, 56.0f}, {2, 32.0f, 32.0f}, {0, 32.0f, 32.0f}};
    for (const Case& c : cases) {
        ScriptObject& f = fighter("f" + std::to_string(c.footprint), c.footprint);
        placeOnBattleTile(world, f, 1.0f, 2.0f, 2.0f);
        const Point3 at = positionOf(f);
        EXPECT_FLOAT_EQ(at.x, c.x) << c.footprint;
        EXPECT_FLOAT_EQ(at.y, c.y) << c.footprint;
        EXPECT_FLOAT_EQ(at.z, 7.0f);
        // The last argument, 2, comes out as a quarter turn.
        EXPECT_FLOAT_EQ(valueAsFloat(angleSlot(f)->value), std::numbers::pi_v<float> / 2);
        EXPECT_EQ(f.engine->placed, 1);
    }
}

TEST_F(TilePlacement, NothingMovesWithoutAGrid) {
    ScriptObject& f = fighter("f", 1);
    // Without a grid both ways of placing return early: position, angle and the placed mark keep
    // their starting values.
    placeOnBattleTile(world, f, 1.0f, 1.0f, 1.0f);
    const ScriptValue tile[] = {ScriptValue::ofInt(3), ScriptValue::ofInt(4)};
    placeFromTileValue(world, f, tile, 2);
    EXPECT_FLOAT_EQ(positionOf(f).x, -1.0f);
    EXPECT_FLOAT_EQ(valueAsFloat(angleSlot(f)->value), 0.0f);
    EXPECT_EQ(f.engine->placed, 0);
}

TEST_F(TilePlacement, TileValuesReadAsInts) {
    grid(0.0f, 0.0f, 0.0f);
    ScriptObject& f = fighter("f", 1, VarKind::int_);
    // The values are column, row and facing. The text is read as 4 with its blanks dropped, and
    // 2.9 is cut to 2, which gives the quarter turn.
    const ScriptValue mixed[] = {ScriptValue::ofInt(3), ScriptValue::ofString(" 4 "), ScriptValue::ofFloat(2.9f)};
    placeFromTileValue(world, f, mixed, 3);
    EXPECT_FLOAT_EQ(positionOf(f).x, 3.5f * 32.0f);
    EXPECT_FLOAT_EQ(positionOf(f).y, 4.5f * 16.0f);
    EXPECT_EQ(angleSlot(f)->value.kind, ValueKind::int_);
    EXPECT_EQ(angleSlot(f)->value.payload.i, 1);  // π/2 truncated

    struct Case {
        const char* what;
        std::vector<ScriptValue> values;
        float x, y;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Values that cannot be read as an int in range become 0, while true counts as 1. Each
    // expected number is the tile plus half a cell, so tile 0 gives 0.5.
    const Case cases[] = {
        {"a text that is no number", {ScriptValue::ofString("four"), ScriptValue::ofInt(1)}, 0.5f, 1.5f},
        {"a bool and nil", {ScriptValue::ofBool(true), ScriptValue::nil()}, 1.5f, 0.5f},
        {"NaN and a huge float", {ScriptValue::ofFloat(nan), ScriptValue::ofFloat(1e30f)}, 0.5f, 0.5f},
    };
    for (const Case& c : cases) {
        placeFromTileValue(world, f, c.values.data(), static_cast<std::uint32_t>(c.values.size()));
        EXPECT_FLOAT_EQ(positionOf(f).x, c.x * 32.0f) << c.what;
        EXPECT_FLOAT_EQ(positionOf(f).y, c.y * 16.0f) << c.what;
        // With two values the facing is taken as 0 and still written, which replaces the 1 left by
        // the first placement.
        EXPECT_EQ(angleSlot(f)->value.payload.i, 0) << c.what;
    }
    // Moves the fighter off the grid first, so that a placement from one value would show. A lone
    // column is too little to place by.
    setPosition(f, {-1.0f, -1.0f, -1.0f});
    const ScriptValue one[] = {ScriptValue::ofInt(3)};
    placeFromTileValue(world, f, one, 1);
    EXPECT_FLOAT_EQ(positionOf(f).x, -1.0f);
}

TEST_F(TilePlacement, WorldPointsMapBackToTheirTiles) {
    const float quarter = std::numbers::pi_v<float> / 2;
    struct Case {
        float angle;
        float u, v;  // tile units of the point
        std::int64_t x, y;
    };
    // Tiles come from rounding down, not toward zero: -0.5 gives -1 and -3.5 gives -4. Points off
    // the grid still get a tile here.
    const Case cases[] = {
        {0.0f, 2.5f, 3.5f, 2, 3},  {quarter, 2.5f, 3.5f, 2, 3}, {0.7f, 0.25f, 7.75f, 0, 7},
        {-2.0f, 5.9f, 1.1f, 5, 1}, {0.0f, -0.5f, 1.5f, -1, 1},  {quarter, 9.5f, -3.5f, 9, -4},
    };
    for (const Case& c : cases) {
        grid(100.0f, 50.0f, c.angle);
        const auto point = tilePoint(world, c.u, c.v);
        ASSERT_TRUE(point);
        const auto tile = worldToTile(world.geometry.grid, point->x, point->y);
        ASSERT_TRUE(tile) << c.angle;
        EXPECT_EQ(tile->x, c.x) << c.angle << " " << c.u;
        EXPECT_EQ(tile->y, c.y) << c.angle << " " << c.v;
    }
    grid(100.0f, 50.0f, 0.0f);
    // Bounds are a separate question. With 8 columns the last index is 7, and negative indices are
    // outside.
    EXPECT_TRUE(tileInGrid(world.geometry.grid, 7, 7));
    EXPECT_FALSE(tileInGrid(world.geometry.grid, 8, 0));
    EXPECT_FALSE(tileInGrid(world.geometry.grid, 0, -1));
}

TEST_F(TilePlacement, AGridWithoutUsableCellsMapsNoPoint) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        float width, height, x, y;
    };
    // Each case spoils one input and keeps the others usable. The last point is finite, but 3e38 /
    // 32 is about 9e36, far above 2^63, so it cannot be turned into a 64-bit index.
    const Case cases[] = {
        {"a cell width of 0", 0.0f, 16.0f, 40.0f, 40.0f}, {"a negative cell height", 32.0f, -16.0f, 40.0f, 40.0f},
        {"a NaN cell width", nan, 16.0f, 40.0f, 40.0f},   {"an infinite cell height", 32.0f, inf, 40.0f, 40.0f},
        {"a NaN point", 32.0f, 16.0f, nan, 40.0f},        {"an infinite point", 32.0f, 16.0f, 40.0f, -inf},
        {"a point past 2^63 tiles", 32.0f, 16.0f, 3e38f, 40.0f},
    };
    for (const Case& c : cases) {
        grid(0.0f, 0.0f, 0.0f);
        world.geometry.grid.xSize = c.width;
        world.geometry.grid.ySize = c.height;
        EXPECT_FALSE(worldToTile(world.geometry.grid, c.x, c.y)) << c.what;
        // Without a perspective camera the screen lookup takes its other path, and it must refuse
        // the same inputs.
        world.projection.present = 0;
        EXPECT_FALSE(tileAtScreenPoint(world, c.x, c.y).found) << c.what;
    }
    EXPECT_FALSE(tileIndexOf(nan));
    EXPECT_EQ(tileIndexOf(-0.5f), -1);
    // The cell sizes are usable again, so the absent grid is the sole reason for the refusal.
    world.geometry.grid.present = false;
    world.geometry.grid.xSize = 32.0f;
    world.geometry.grid.ySize = 16.0f;
    EXPECT_FALSE(worldToTile(world.geometry.grid, 40.0f, 40.0f));
}

TEST_F(TilePlacement, ScreenPointsFindTheirTileOnTheGridsOwnPlane) {
    grid(100.0f, 50.0f, 0.3f);
    // A level floor row raises the tile point; the screen inverse keeps the grid's plane.
    load("GridFloor(level = \"arena\", z = 40.0);");
    world.level_name = "arena";
    world::state::CameraProjection& camera = world.projection;
    // The first pass uses the camera as the world created it, the second fills in a perspective
    // one. Its forward, right and up vectors have length 1 and are at right angles: -0.6 * 0.8 +
    // 0.8 * 0.6 = 0.
    for (const bool perspective : {false, true}) {
        SCOPED_TRACE(perspective ? "perspective" : "isometric");
        if (perspective) {
            camera.present = 1;
            camera.eye = {600.0f, 900.0f, -700.0f};
            camera.forward = {0.0f, -0.6f, 0.8f};
            camera.right = {1.0f, 0.0f, 0.0f};
            camera.up = {0.0f, 0.8f, 0.6f};
            camera.scale = {500.0f, 500.0f};
            camera.centre = {320.0f, 240.0f};
            camera.worldScale = 2.0f;
            camera.floorOffset = 6.0f;
        }
        for (auto [x, y] : {std::pair{0, 0}, {2, 3}, {7, 7}, {5, 1}}) {
            const auto centre = tilePoint(world, x + 0.5f, y + 0.5f);
            // Projects with the grid's own height instead of centre->z, which carries the extra 40
            // of the level row. With the raised height the screen point would belong to another
            // plane than the one the lookup uses.
            const world::state::Vec2 screen =
                world::state::projectToBackground(camera, {centre->x, centre->y, world.geometry.grid.centerZ});
            const TileRef tile = tileAtScreenPoint(world, screen.x, screen.y);
            ASSERT_TRUE(tile.found) << x << "," << y;
            EXPECT_EQ(tile.column, std::uint32_t(x));
            EXPECT_EQ(tile.row, std::uint32_t(y));
        }
        // Column 8 lies just past the last one, so the screen lookup applies the grid's bounds
        // itself.
        const auto outside = tilePoint(world, 8.5f, 2.5f);
        const world::state::Vec2 screen =
            world::state::projectToBackground(camera, {outside->x, outside->y, world.geometry.grid.centerZ});
        EXPECT_FALSE(tileAtScreenPoint(world, screen.x, screen.y).found);
    }
    world.geometry.grid.present = false;
    EXPECT_FALSE(tileAtScreenPoint(world, 320.0f, 240.0f).found);
}

TEST_F(TilePlacement, FootprintCentresModeAndNamedEntries) {
    grid(0.0f, 0.0f, 0.0f);
    ScriptObject& f = fighter("big", 4);
    state::FighterSlot slot;
    slot.object = &f;
    // The slot's footprint is a side length, unlike the tile count in the object's variable: side
    // 2 at tile 0 gives 0 + 2 / 2 = 1.
    slot.footprint = 2;
    moveToTileCentre(world, slot);
    EXPECT_FLOAT_EQ(positionOf(f).x, 32.0f);  // the shared corner of its four tiles, (1, 1) in tiles
    EXPECT_FLOAT_EQ(positionOf(f).y, 16.0f);
    slot.tileX = 3;
    slot.footprint = 1;
    moveToTileCentre(world, slot);
    EXPECT_FLOAT_EQ(positionOf(f).x, 3.5f * 32.0f);
    world.geometry.grid.present = false;
    slot.tileX = 0;
    // With the grid gone the slot's new tile has no effect, and the fighter stays where the
    // previous call put it.
    moveToTileCentre(world, slot);
    EXPECT_FLOAT_EQ(positionOf(f).x, 3.5f * 32.0f);

    // The object has no such variable yet, and that reads as 0.
    EXPECT_EQ(modeValue(f), 0);
    struct Case {
        ScriptValue value;
        std::int32_t mode;
    };
    // Floats are cut toward zero, so -2.9 gives -2, where a tile index would round down to -3.
    const Case cases[] = {{ScriptValue::ofInt(3), 3}, {ScriptValue::ofFloat(-2.9f), -2}, {ScriptValue::ofString(" 7 "), 7},
                          {ScriptValue::ofString("seven"), 0}, {ScriptValue::ofBool(true), 1}, {ScriptValue::nil(), 0}};
    // The name has to be interned before the loop, because the result of lookupSymbol is
    // dereferenced there without a check.
    ASSERT_TRUE(internName("mode"));
    ASSERT_TRUE(setObjectVar(f, "mode", {ScriptValue::ofInt(0), VarKind::any}));
    for (const Case& c : cases) {
        findObjectVariable(f, *lookupSymbol("mode"))->value = c.value;
        EXPECT_EQ(modeValue(f), c.mode);
    }

    // Two entries differ just in case, so a search that ignores case has to return the first,
    // index 1. A part of a name does not count as a match.
    const std::vector<std::string> names = {"walk", "Lifted", "lifted", "idle"};
    const auto nameOf = [](const std::string& s) { return std::string_view(s); };
    EXPECT_EQ(findNamedIndex(names, "LIFTED", nameOf), 1u);
    EXPECT_EQ(findNamedIndex(names, "idle", nameOf), 3u);
    EXPECT_FALSE(findNamedIndex(names, "lift", nameOf));
    EXPECT_FALSE(findNamedIndex(std::vector<std::string>{}, "", nameOf));
}

TEST(NumberedName, FitsThirtyTwoBytes) {
    const std::string thirty(30, 'q');
    struct Case {
        std::string prefix;
        std::uint32_t number;
        const char* name;  // null: NoSpaceLeft
    };
    // The limit applies to prefix and digits together: 30 + 3, 32 + 1 and 31 + 2 all make 33 and
    // fail.
    const Case cases[] = {
        {"bomb_", 0, "bomb_0"},
        {"bomb_", 4294967295u, "bomb_4294967295"},
        {thirty, 123, nullptr},
        {"", 7, "7"},
        {std::string(32, 'x'), 0, nullptr},
        {std::string(31, 'x'), 10, nullptr},
    };
    for (const Case& c : cases) {
        const Result<std::string> name = numberedName(c.prefix, c.number);
        if (c.name == nullptr) {
            ASSERT_FALSE(name) << c.prefix;
            EXPECT_EQ(name.error(), Error::NoSpaceLeft);
        } else {
            ASSERT_TRUE(name) << c.prefix;
            EXPECT_EQ(*name, c.name);
        }
    }
    const Result<std::string> seven = numberedName(thirty, 7);
    ASSERT_TRUE(seven);
    EXPECT_EQ(seven->size(), 31u);
    EXPECT_EQ(*seven, thirty + "7");
    // 30 + 2 is exactly 32, the longest name that fits.
    const Result<std::string> full = numberedName(std::string(30, 'x'), 12);
    ASSERT_TRUE(full);
    EXPECT_EQ(full->size(), 32u);
}

}  // namespace
}  // namespace halvren::battle
