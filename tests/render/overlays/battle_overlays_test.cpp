// The battle overlay pass's decisions over a project battle: who is
// hovered and for how long, when the selected fighter's attack range
// shows, the hovered enemy's cached reach, and the tiles a range, a zone and
// the flash cover.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "app/config/tuning.h"
#include "battle/controls/tile_placement.h"
#include "render/overlays/battle_overlays.h"
#include "render/scene/draw_scene.h"
#include "render/scene/scene_passes.h"
#include "script/runtime/trait_calls.h"
#include "support/battle_rig.h"
#include "support/software_renderer.h"
#include "world/state/view/level_view.h"
#include "world/state/view/projected_point.h"

namespace halvren {
namespace {

using battle::state::BattlePhase;

class BattleOverlayPass : public testing::SoftwareRendererTest {
protected:
    BattleOverlayPass() : testing::SoftwareRendererTest(64) {}

    void SetUp() override {
        testing::SoftwareRendererTest::SetUp();
        rig = std::make_unique<test::BattleRig>();
        rig->battle().grid.flags.assign(48, 0);
        rig->battle().phase = BattlePhase::player;
        view.world = rig->world.get();
        view.renderer = renderer_;
    }
    void TearDown() override {
        view = world::state::LevelView{};
        rig.reset();
        testing::SoftwareRendererTest::TearDown();
    }

    // The pointer over the centre of a tile (no scroll).
    void pointAt(float column, float row) {
        const auto at = battle::tilePoint(*rig->world, column + 0.5f, row + 0.5f);
        ASSERT_TRUE(at);
        const world::state::ProjectedPoint p = world::state::projectWorldPoint(rig->world->projection, *at);
        input.pointerX = p.x;
        input.pointerY = p.y;
    }
    void frame(std::uint64_t tick) {
        rig->world->tick = tick;
        ASSERT_TRUE(render::drawBattleOverlays(view, renderer_, input));
    }
    // "none" or the hovered slot's index.
    int hovered() const { return view.overlays.hover.hovered != 0 ? view.overlays.hover.index : -1; }

    std::unique_ptr<test::BattleRig> rig;
    world::state::LevelView view;
    render::SceneInput input;
};

// Fighters are hovered on their tile unless they are gone, civilians (side
// 2), start unseen or are fully transparent; a suppressed hover finds none.
TEST_F(BattleOverlayPass, WhoIsHovered) {
    struct Case {
        const char* name;
        float column, row;
        int expected;
    };
    const Case cases[] = {
        {"hero", 1, 1, 0}, {"enemy", 4, 1, 1}, {"civilian", 2, 2, -1}, {"free tile", 3, 3, -1}, {"enemy fox", 1, 4, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pointAt(c.column, c.row);
        frame(10);
        EXPECT_EQ(hovered(), c.expected);
    }
    auto& fox = rig->fighter(2);
    struct Hidden {
        const char* name;
        void (*hide)(battle::state::FighterSlot&);
        void (*show)(battle::state::FighterSlot&);
    };
    static script::runtime::TraitHookCache unseen;
    static const std::uint32_t bit = script::runtime::hookBit(unseen, "StartsUnseen");
    const Hidden hidden[] = {
        {"gone", [](battle::state::FighterSlot& s) { s.gone = true; }, [](battle::state::FighterSlot& s) { s.gone = false; }},
        {"transparent", [](battle::state::FighterSlot& s) { s.object->engine->alpha = 0; },
         [](battle::state::FighterSlot& s) { s.object->engine->alpha = 255; }},
        {"starts unseen", [](battle::state::FighterSlot& s) { s.object->methodSet[bit / 64] |= std::uint64_t{1} << (bit % 64); },
         [](battle::state::FighterSlot& s) { s.object->methodSet[bit / 64] &= ~(std::uint64_t{1} << (bit % 64)); }},
    };
    pointAt(1, 4);
    for (const Hidden& h : hidden) {
        SCOPED_TRACE(h.name);
        h.hide(fox);
        frame(11);
        EXPECT_EQ(hovered(), -1);
        h.show(fox);
        frame(12);
        EXPECT_EQ(hovered(), 2);
    }
    view.hover_suppressed = 1;
    frame(13);
    EXPECT_EQ(hovered(), -1);
}

// The age counts World ticks from the hover's start; another fighter, or
// none, starts it again.
TEST_F(BattleOverlayPass, HoverAgeAndItsRestart) {
    struct Step {
        float column, row;
        std::uint64_t tick;
        int hovered;
        std::uint64_t age;
    };
    const Step steps[] = {
        {4, 1, 100, 1, 0}, {4, 1, 115, 1, 15}, {4, 1, 116, 1, 16},  // the bear, 16 ticks
        {1, 4, 120, 2, 0}, {1, 4, 121, 2, 1},                       // the fox: again from 0
        {3, 3, 130, -1, 0},                                        // nobody
        {4, 1, 140, 1, 0},
    };
    for (const Step& s : steps) {
        pointAt(s.column, s.row);
        frame(s.tick);
        EXPECT_EQ(hovered(), s.hovered) << s.tick;
        EXPECT_EQ(view.overlays.hover.age, s.age) << s.tick;
    }
}

// The attack range shows in the counter phase for a selected fighter that
// is not gone; in the player phase it is the player's attack mode, for a
// fighter that may still act; never without the controls.
TEST_F(BattleOverlayPass, WhenTheAttackRangeShows) {
    struct Case {
        const char* name;
        BattlePhase phase;
        bool selected, busy, gone, done, asleep, frozen, attackMode, suppressed;
        bool shown;
    };
    constexpr bool T = true, F = false;
    const Case cases[] = {
        {"attack mode", BattlePhase::player, T, F, F, F, F, F, T, F, T},
        {"no attack mode", BattlePhase::player, T, F, F, F, F, F, F, F, F},
        {"counter", BattlePhase::counter, T, F, F, F, F, F, F, F, T},
        {"counter, done", BattlePhase::counter, T, F, F, T, T, F, F, F, T},
        {"counter, gone", BattlePhase::counter, T, F, T, F, F, F, T, F, F},
        {"asleep", BattlePhase::player, T, F, F, F, T, F, T, F, F},
        {"frozen", BattlePhase::player, T, F, F, F, F, T, T, F, F},
        {"turn done", BattlePhase::player, T, F, F, T, F, F, T, F, F},
        {"gone", BattlePhase::player, T, F, T, F, F, F, T, F, F},
        {"nobody selected", BattlePhase::player, F, F, F, F, F, F, T, F, F},
        {"busy", BattlePhase::player, T, T, F, F, F, F, T, F, F},
        {"hover suppressed", BattlePhase::counter, T, F, F, F, F, F, T, T, F},
        {"enemy phase", BattlePhase::enemy, T, F, F, F, F, F, T, F, F},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto& b = rig->battle();
        b.phase = c.phase;
        b.selection = {0, c.selected, 0};
        b.action.kind = c.busy ? battle::state::BattleActionKind::walk : battle::state::BattleActionKind::none;
        auto& wolf = rig->fighter(0);
        wolf.gone = c.gone;
        wolf.done = c.done;
        wolf.sleepTurns = c.asleep ? 2 : 0;
        wolf.freezeTurns = c.frozen ? 1 : 0;
        input.attackMode = c.attackMode ? 1 : 0;
        view.hover_suppressed = c.suppressed ? 1 : 0;
        frame(5);
        EXPECT_EQ(view.overlays.attack_range_shown != 0, c.shown);
    }
}

// The hovered enemy's reach is filled once and kept; a walk, a changed
// range or another fighter fills it again, and a grid of another size
// makes the map again.
TEST_F(BattleOverlayPass, TheCachedReachFollowsTheFighter) {
    auto& b = rig->battle();
    rig->setVar("bear", "walk_range", script::ScriptValue::ofInt(1));
    const std::vector<float>* reach = render::cachedFighterReach(view, b, 1);
    ASSERT_NE(reach, nullptr);
    auto at = [&](int x, int y) { return (*reach)[std::size_t(y) * 8 + std::size_t(x)]; };
    EXPECT_EQ(at(4, 1), 1.0f);
    EXPECT_EQ(at(5, 1), 0.0f);
    EXPECT_EQ(at(6, 1), -1.0f);
    EXPECT_EQ(at(3, 1), 0.0f);
    // The bear walks one tile right: its reach is filled from there.
    b.fighters[1].tileX = 5;
    reach = render::cachedFighterReach(view, b, 1);
    EXPECT_EQ(at(6, 1), 0.0f) << "the walked bear's reach";
    EXPECT_EQ(at(3, 1), -1.0f);
    rig->setVar("bear", "walk_range", script::ScriptValue::ofInt(2));
    reach = render::cachedFighterReach(view, b, 1);
    EXPECT_EQ(at(7, 1), 0.0f) << "the longer range";
    // A frozen fighter may not move: budget 0, its own tile only.
    b.fighters[1].freezeTurns = 1;
    reach = render::cachedFighterReach(view, b, 1);
    EXPECT_EQ(at(5, 1), 0.0f);
    EXPECT_EQ(at(6, 1), -1.0f);
    EXPECT_EQ(render::cachedFighterReach(view, b, 9), nullptr) << "no such slot";
    b.grid.width = 4;
    b.grid.height = 3;
    b.grid.cells.assign(12, battle::state::kFreeTile);
    b.grid.flags.assign(12, 0);
    b.fighters[1].tileX = 1;
    b.fighters[1].freezeTurns = 0;
    reach = render::cachedFighterReach(view, b, 1);
    ASSERT_NE(reach, nullptr);
    EXPECT_EQ(reach->size(), 12u);
}

TEST(RangeTiles, FootprintsAtTheGridsEdge) {
    // A 4 x 2 grid; reached: (3, 0) and (1, 1); a NaN at (0, 0) is not.
    std::vector<float> reach(8, -1.0f);
    reach[3] = 2.0f;
    reach[5] = 0.0f;
    reach[0] = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        std::uint32_t footprint;
        std::vector<std::uint8_t> mask;
    };
    const Case cases[] = {
        {0, {0, 0, 0, 0, 0, 0, 0, 0}},
        {1, {0, 0, 0, 1, 0, 1, 0, 0}},
        // (3, 0) covers (3..4, 0..1): only its column in the grid.
        {2, {0, 0, 0, 1, 0, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> mask(8, 0);
        render::markRangeTiles(mask, 4, 2, reach, c.footprint);
        EXPECT_EQ(mask, c.mask) << c.footprint;
    }
}

TEST(ZoneTiles, InsideTheGridUnblockedAndAtMost128) {
    battle::state::BattleGrid grid;
    grid.width = 20;
    grid.height = 20;
    grid.flags.assign(400, 0);
    grid.cells.assign(400, battle::state::kFreeTile);
    grid.flags[5 * 20 + 6] = battle::state::kTileBlocked;
    std::vector<rules::PatternOffset> few = {{0, 0}, {1, 0}, {-6, 0}, {0, -6}, {25, 0}};
    std::vector<rules::PatternOffset> many;
    for (int dy = -6; dy <= 6; ++dy)
        for (int dx = -6; dx <= 6; ++dx) many.push_back({static_cast<std::int8_t>(dx), static_cast<std::int8_t>(dy)});
    rules::PatternRow zone;
    zone.zones[0] = {few.data(), static_cast<std::uint32_t>(few.size())};
    zone.zones[2] = {many.data(), static_cast<std::uint32_t>(many.size())};
    std::array<render::ZoneTile, render::kMostZoneTiles> out{};
    // Aimed at (5, 5): (6, 5) is blocked, (-1, 5) and (5, -1) are off the grid, (30, 5) too.
    ASSERT_EQ(render::zoneTiles(grid, zone, {5, 5, 0, 100}, out), 1u);
    EXPECT_EQ(out[0], (render::ZoneTile{5, 5}));
    // 169 offsets in the grid at (10, 10), the blocked (6, 5) the 16th: the
    // first 128 tiles, so the last is the 129th offset's.
    ASSERT_EQ(render::zoneTiles(grid, zone, {10, 10, 2, 100}, out), 128u);
    EXPECT_EQ(out[0], (render::ZoneTile{4, 4}));
    EXPECT_EQ(out[15], (render::ZoneTile{7, 5}));
    EXPECT_EQ(out[127], (render::ZoneTile{4 + 128 % 13, 4 + 128 / 13}));
    // Hit indexes 1 and 3 are empty here; past 3 there is none.
    EXPECT_EQ(render::zoneTiles(grid, zone, {10, 10, 1, 100}, out), 0u);
    EXPECT_EQ(render::zoneTiles(grid, zone, {10, 10, 4, 100}, out), 0u);
}

TEST(TileFlash, SwingsBetweenTheTunedLevels) {
    struct Case {
        float x, level;
    };
    for (const Case c : {Case{0.0f, 0.3f}, Case{std::numbers::pi_v<float> / 2, 0.4f}, Case{3 * std::numbers::pi_v<float> / 2, 0.2f}})
        EXPECT_NEAR(render::tileFlashLevel(c.x), c.level, 1e-6f) << c.x;
    // One period of the flash is 2π / 0.15 ticks.
    const float period = 2.0f * std::numbers::pi_v<float> / 0.15f;
    EXPECT_NEAR(render::tileFlashLevel(0.15f * 10.0f), render::tileFlashLevel(0.15f * (10.0f + period)), 1e-5f);
    // An int tunable reads as a float; a colour keeps the default.
    ASSERT_TRUE(config::setTunable("tile_flash_min", config::TunableValue::ofInt(0)));
    ASSERT_TRUE(config::setTunable("tile_flash_max", config::TunableValue::ofColor({1, 2, 3})));
    EXPECT_NEAR(render::tileFlashLevel(std::numbers::pi_v<float> / 2), 0.4f, 1e-6f);
    EXPECT_NEAR(render::tileFlashLevel(3 * std::numbers::pi_v<float> / 2), 0.0f, 1e-6f);
    config::clearTunables();
}

}  // namespace
}  // namespace halvren
