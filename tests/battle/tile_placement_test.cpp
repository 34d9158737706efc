#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "battle/numbered_name.h"
#include "battle/tile_placement.h"
#include "rules/rows/dispatch.h"
#include "rules/rows/extra_store.h"
#include "rules/rules.h"
#include "script/runtime/runtime.h"
#include "support/row_calls.h"
#include "world/state/world.h"

namespace halvren::battle {
namespace {

using namespace script;
using namespace script::runtime;

class TilePlacement : public ::testing::Test {
protected:
    void SetUp() override { rules::resetRules(); }
    void TearDown() override { rules::resetRules(); }

    // A project load of these extra rows.
    static void load(const char* rows) {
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
    ScriptObject& fighter(std::string_view name, std::int32_t footprint, VarKind angleKind = VarKind::float_) {
        ScriptObject* made = *world.runtime->createObject(name, nullptr);
        world.engineRecords.push_back(std::make_unique<world::state::WorldObject>());
        world.engineRecords.back()->kind = world::state::ObjectKind::actor;
        made->engine = world.engineRecords.back().get();
        for (std::string_view axis : {"x", "y", "z"})
            EXPECT_TRUE(setObjectVar(*made, axis, {ScriptValue::ofFloat(-1.0f), VarKind::float_}));
        EXPECT_TRUE(setObjectVar(*made, "angle", {zeroOfKind(angleKind), angleKind}));
        EXPECT_TRUE(setObjectVar(*made, "footprint_tiles", {ScriptValue::ofInt(footprint), VarKind::int_}));
        return *made;
    }

    world::state::World world;
};

TEST_F(TilePlacement, TileCentresOnARotatedGrid) {
    EXPECT_FALSE(tilePoint(world, 2.5f, 3.5f));
    grid(100.0f, 50.0f, 0.0f);
    auto centre = tilePoint(world, 2.5f, 3.5f);
    ASSERT_TRUE(centre);
    EXPECT_FLOAT_EQ(centre->x, 180.0f);
    EXPECT_FLOAT_EQ(centre->y, 106.0f);
    EXPECT_FLOAT_EQ(centre->z, 7.0f);
    grid(100.0f, 50.0f, std::numbers::pi_v<float> / 2);
    centre = tilePoint(world, 2.5f, 3.5f);
    EXPECT_NEAR(centre->x, 44.0f, 1e-4);
    EXPECT_NEAR(centre->y, 130.0f, 1e-4);
}

TEST_F(TilePlacement, GridFloorRowsRaiseTheTilePoint) {
    grid(0.0f, 0.0f, 0.0f);
    // The built-in row.
    world.level_name = "04__CITY_hotelentrance";
    EXPECT_FLOAT_EQ(tilePoint(world, 0.0f, 0.0f)->z, 7.0f - 30.0f);
    load("GridFloor(level = \"arena\", z = 12.5); GridFloor(level = \"ARENA2\", z = 1.0);");
    world.level_name = "Arena";
    EXPECT_FLOAT_EQ(tilePoint(world, 0.0f, 0.0f)->z, 19.5f);
    world.level_name = "arena2";
    EXPECT_FLOAT_EQ(gridFloorHeight(world.level_name), 1.0f);
    world.level_name = "arena3";
    EXPECT_FLOAT_EQ(tilePoint(world, 0.0f, 0.0f)->z, 7.0f);
}

TEST_F(TilePlacement, FootprintsCentreTheObject) {
    grid(0.0f, 0.0f, 0.0f);
    struct Case {
        std::int32_t footprint;
        float x, y;  // world point for tile (1, 2)
    };
    const Case cases[] = {{1, 48.0f, 40.0f}, {4, 64.0f, 48.0f}, {9, 80.0f, 56.0f}, {2, 32.0f, 32.0f}, {0, 32.0f, 32.0f}};
    for (const Case& c : cases) {
        ScriptObject& f = fighter("f" + std::to_string(c.footprint), c.footprint);
        placeOnBattleTile(world, f, 1.0f, 2.0f, 2.0f);
        const Point3 at = positionOf(f);
        EXPECT_FLOAT_EQ(at.x, c.x) << c.footprint;
        EXPECT_FLOAT_EQ(at.y, c.y) << c.footprint;
        EXPECT_FLOAT_EQ(at.z, 7.0f);
        EXPECT_FLOAT_EQ(valueAsFloat(angleSlot(f)->value), std::numbers::pi_v<float> / 2);
        EXPECT_EQ(f.engine->placed, 1);
    }
}

TEST_F(TilePlacement, NothingMovesWithoutAGrid) {
    ScriptObject& f = fighter("f", 1);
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
    const Case cases[] = {
        {"a text that is no number", {ScriptValue::ofString("four"), ScriptValue::ofInt(1)}, 0.5f, 1.5f},
        {"a bool and nil", {ScriptValue::ofBool(true), ScriptValue::nil()}, 1.5f, 0.5f},
        {"NaN and a huge float", {ScriptValue::ofFloat(nan), ScriptValue::ofFloat(1e30f)}, 0.5f, 0.5f},
    };
    for (const Case& c : cases) {
        placeFromTileValue(world, f, c.values.data(), static_cast<std::uint32_t>(c.values.size()));
        EXPECT_FLOAT_EQ(positionOf(f).x, c.x * 32.0f) << c.what;
        EXPECT_FLOAT_EQ(positionOf(f).y, c.y * 16.0f) << c.what;
        EXPECT_EQ(angleSlot(f)->value.payload.i, 0) << c.what;
    }
    setPosition(f, {-1.0f, -1.0f, -1.0f});
    const ScriptValue one[] = {ScriptValue::ofInt(3)};
    placeFromTileValue(world, f, one, 1);
    EXPECT_FLOAT_EQ(positionOf(f).x, -1.0f);
}

TEST(NumberedName, FitsThirtyTwoBytes) {
    const std::string thirty(30, 'q');
    struct Case {
        std::string prefix;
        std::uint32_t number;
        const char* name;  // null: NoSpaceLeft
    };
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
    const Result<std::string> full = numberedName(std::string(30, 'x'), 12);
    ASSERT_TRUE(full);
    EXPECT_EQ(full->size(), 32u);
}

}  // namespace
}  // namespace halvren::battle
