// The camera's step: its requests, easing, follow, edges, keys and clamp.
#include "world/view/camera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "app/config/tuning.h"
#include "battle/state/battle_state.h"
#include "support/native_rig.h"

namespace halvren::world {
namespace {

using script::runtime::ScriptObject;
using state::ObjectKind;

// Runs updateCamera on a camera, a world and a frame that the tests set up field by field. The
// keyboard is replaced for the length of a test, and the projection is so plain that a test can
// place an actor by the screen point it wants.
class CameraTest : public rigs::NativeRig {
protected:
    void SetUp() override {
        // Tunables outlive a test, so they are cleared before and after; a zoom_speed left by one
        // test would change the pace in the next.
        config::clearTunables();
        // The reader in place has to be fetched before it is replaced, or TearDown could not put
        // it back.
        previousKeys = keyboardStateReader();
        setKeyboardStateReader(&heldKeys);
        keys = {};
        // A projection under which world (sx, 1, −24 − sy) lands on screen
        // (sx, sy): depth 1, no offset, the height raised by 160 × 0.15.
        state::CameraProjection& p = world.projection;
        p.present = 1;
        p.forward = {0.0f, 0.0f, 1.0f};
        p.right = {1.0f, 0.0f, 0.0f};
        p.up = {0.0f, 1.0f, 0.0f};
        p.scale = {1.0f, 1.0f};
        p.worldScale = 1.0f;
        // Large enough that the clamp does not get in the way of tests that are about something
        // else.
        frame.background_width = 4000;
        frame.background_height = 4000;
        // Keeps the pointer's position from adding to the scroll in tests that do not set it.
        camera.edge_scroll_off = 1;
    }
    void TearDown() override {
        setKeyboardStateReader(previousKeys);
        config::clearTunables();
        NativeRig::TearDown();
    }
    // A default camera has edge scrolling on again, so tests that start over with it switch that
    // off once more.
    static state::ViewCamera fresh() { return {}; }
    static KeyboardState heldKeys() { return keys; }

    // An actor placed where it projects to (sx, sy).
    ScriptObject& actorAt(std::string_view name, float sx, float sy) {
        ScriptObject& actor = make(name, ObjectKind::actor);
        moveTo(actor, sx, sy);
        actor.engine->placed = 1;
        return actor;
    }
    // Undoes the projection: for sy 100, z is -124; the raised height brings it to -100, and the
    // screen's downward y makes that 100.
    void moveTo(ScriptObject& actor, float sx, float sy) {
        set(actor, "x", rigs::flo(sx));
        set(actor, "y", rigs::flo(1.0f));
        set(actor, "z", rigs::flo(-24.0f - sy));
    }
    void step(int count = 1) {
        for (int i = 0; i < count; ++i) updateCamera(camera, world, frame);
    }

    // Static because the reader is a plain function and has no fixture to look at; SetUp clears it
    // for each test.
    static inline KeyboardState keys;
    KeyboardStateReader previousKeys = nullptr;
    state::ViewCamera camera;
    CameraFrame frame;
};

TEST_F(CameraTest, WorldToScreenThroughTheProjectionOrIsometric) {
    const state::Vec2 on = worldToScreen(world, 10.0f, 1.0f, -124.0f);
    EXPECT_FLOAT_EQ(on.x, 10.0f);
    EXPECT_FLOAT_EQ(on.y, 100.0f);

    world.projection.present = 0;
    ScriptObject& level = make("level", ObjectKind::level);
    world.level_object = &level;
    struct Case {
        float actorScale;  // NaN: no variable
        float y;
    };
    const float none = std::numeric_limits<float>::quiet_NaN();
    // The raise is 160 times actor_scale: 24 at the default 0.15, 80 at 0.5. No variable, zero and
    // a negative scale all fall back to the default. The row without a variable must come first,
    // as later rows create it and it stays.
    for (const Case& c : {Case{none, (50.0f - 24.0f) / 1.4121f}, Case{0.0f, (50.0f - 24.0f) / 1.4121f},
                          Case{-1.0f, (50.0f - 24.0f) / 1.4121f}, Case{0.5f, (50.0f - 80.0f) / 1.4121f}}) {
        // The NaN row leaves the level alone, the first row with a number creates the variable,
        // and the later ones only change its value.
        if (std::isnan(c.actorScale)) {
        } else if (varOf(level, "actor_scale").kind == script::ValueKind::nil) {
            var(level, "actor_scale", rigs::flo(c.actorScale), script::VarKind::float_);
        } else {
            set(level, "actor_scale", rigs::flo(c.actorScale));
        }
        const state::Vec2 iso = worldToScreen(world, 100.0f, 0.0f, 0.0f);
        EXPECT_NEAR(iso.x, 86.60254f, 1e-4) << c.actorScale;
        EXPECT_NEAR(iso.y, c.y, 1e-4) << c.actorScale;
    }
    EXPECT_NEAR(worldToScreen(world, 100.0f, 0.0f, 0.0f).y, (50.0f - 80.0f) / 1.4121f, 1e-4);
}

TEST_F(CameraTest, ObjectOffsetsNeedAPlacedActor) {
    ScriptObject& hero = actorAt("Hero", 420.0f, 330.0f);
    // The offset is the scroll that brings the object to (320, 230) on a 640 by 480 view: 420 -
    // 320 and 330 - 230. That is ten pixels above the middle.
    const ScreenOffset offset = objectScreenOffset(world, hero);
    EXPECT_TRUE(offset.found);
    EXPECT_FLOAT_EQ(offset.x, 100.0f);
    EXPECT_FLOAT_EQ(offset.y, 100.0f);

    EXPECT_FALSE(focusedObjectScreenOffset(world).found);  // nobody selected
    // The selected name is matched without regard to case.
    world.selected_hero = "hero";
    EXPECT_TRUE(focusedObjectScreenOffset(world).found);
    hero.engine->placed = 0;
    EXPECT_FALSE(objectScreenOffset(world, hero).found);
    EXPECT_FALSE(focusedObjectScreenOffset(world).found);
    // Being placed is not enough: the focus needs an actor, so a selected item gives no offset.
    make("Crate", ObjectKind::item).engine->placed = 1;
    world.selected_hero = "Crate";
    EXPECT_FALSE(focusedObjectScreenOffset(world).found);
}

TEST_F(CameraTest, ClampKeepsTheViewOnTheBackground) {
    struct Case {
        float zoom;
        std::uint32_t w, h;
        bool hud;
        float x, y;
        float wantX, wantY;
    };
    // Broken scroll values must end inside the limits too: NaN becomes 0 and infinity the upper
    // limit.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // At zoom 1 the limits are 1600 - 640 = 960 and 1200 - 480 = 720, and the HUD adds 50 below.
    // At zoom 2 only 320 by 240 is seen, in the middle of the view, so scroll x runs from -160 to
    // 1600 - 320 - 160 = 1120, and y up to 840 plus 25, the HUD's 50 halved. A background no
    // larger than the view leaves no room but the HUD's.
    for (const Case& c : {
             Case{1, 1600, 1200, true, -50, -50, 0, 0},
             Case{1, 1600, 1200, true, 5000, 5000, 960, 770},
             Case{1, 1600, 1200, false, 5000, 5000, 960, 720},
             Case{2, 1600, 1200, true, -500, -500, -160, -120},
             Case{2, 1600, 1200, true, 5000, 5000, 1120, 865},
             Case{1, 640, 480, false, 300, 300, 0, 0},
             Case{1, 640, 480, true, 300, 300, 0, 50},
             Case{1, 0, 0, false, 300, -300, 0, 0},
             Case{1, 1600, 1200, true, nan, inf, 0, 770},
         }) {
        camera = fresh();
        camera.edge_scroll_off = 1;
        // Both are set, or the step would start easing from one zoom to the other and move the
        // limits.
        camera.zoom = camera.wanted_zoom = c.zoom;
        camera.scroll_x = c.x;
        camera.scroll_y = c.y;
        frame.background_width = c.w;
        frame.background_height = c.h;
        frame.hud_shown = c.hud;
        step();
        EXPECT_FLOAT_EQ(camera.scroll_x, c.wantX) << c.zoom << " " << c.w << " " << c.x;
        EXPECT_FLOAT_EQ(camera.scroll_y, c.wantY) << c.zoom << " " << c.w << " " << c.y;
    }
    // The HUD gives no room while the interface is off.
    camera.scroll_y = 5000;
    // The frame of the last row, with its HUD shown, is still in use, so the limit falls from 770
    // to 720.
    world.gui_disabled = 1;
    step();
    EXPECT_FLOAT_EQ(camera.scroll_y, 720);
}

TEST_F(CameraTest, ZoomRequestsEaseWithoutOvershoot) {
    struct Case {
        float time;
        bool timed;
        std::vector<float> zooms;
    };
    // Time 10 takes three equal steps of a third, time 0 arrives at once, and an untimed request
    // goes 0.1 a step. The repeated last value in each list shows that the zoom stays there.
    for (const Case& c : {Case{10.0f, true, {1.3333334f, 1.6666667f, 2.0f, 2.0f}},
                          Case{0.0f, true, {2.0f, 2.0f}},
                          Case{0.0f, false, {1.1f, 1.2f, 1.3f, 1.4f, 1.5f, 1.6f, 1.7f, 1.8f, 1.9f, 2.0f, 2.0f}}}) {
        camera = fresh();
        camera.edge_scroll_off = 1;
        world.zoom_request = {2.0f, c.time, static_cast<std::uint8_t>(c.timed), 1};
        for (std::size_t i = 0; i < c.zooms.size(); ++i) {
            step();
            EXPECT_NEAR(camera.zoom, c.zooms[i], 1e-5) << c.time << " " << c.timed << " step " << i;
        }
        // Compared exactly: the last step has to land on the wanted zoom itself, not on a sum of
        // tenths that is slightly off.
        EXPECT_EQ(camera.zoom, 2.0f);
        EXPECT_EQ(world.zoom_request.requested, 0);
    }
    // The tunable sets the untimed pace; the reset goes back at it.
    ASSERT_TRUE(config::setTunable("zoom_speed", config::TunableValue::ofFloat(0.5f)));
    // Coming from 2 at 0.5 a step, the reset needs two steps to reach 1 and clears its flag when
    // it is there.
    world.zoom_reset = 1;
    step();
    EXPECT_FLOAT_EQ(camera.zoom, 1.5f);
    step();
    EXPECT_FLOAT_EQ(camera.zoom, 1.0f);
    EXPECT_EQ(world.zoom_reset, 0);
}

TEST_F(CameraTest, DollyPansToItsPointAtItsRate) {
    // The point is to be in the middle of the view, so the scroll is 1320 - 320 and 840 - 240.
    // Time 0 gets there in one step. The zoom's own flag is 0, which leaves the zoom at 1 in spite
    // of the 0 in the request.
    world.dolly_request = {1320.0f, 840.0f, 0.0f, 0.0f, 0, 1};
    step();
    EXPECT_FLOAT_EQ(camera.scroll_x, 1000.0f);
    EXPECT_FLOAT_EQ(camera.scroll_y, 600.0f);
    EXPECT_EQ(camera.pan.active, 0);
    EXPECT_EQ(world.dolly_request.requested, 0);

    // Time 10: a third of the way a step, with the zoom along at that rate.
    world.dolly_request = {320.0f, 240.0f, 10.0f, 2.5f, 1, 1};
    step();
    EXPECT_NEAR(camera.scroll_x, 666.6667f, 1e-2);
    EXPECT_FLOAT_EQ(camera.wanted_zoom, 2.5f);
    EXPECT_NEAR(camera.zoom, 1.5f, 1e-5);
    // The rate is a third of the whole way, not of the rest, so two more steps finish both the pan
    // and the zoom.
    step(2);
    EXPECT_NEAR(camera.scroll_x, 0.0f, 1e-3);
    EXPECT_NEAR(camera.zoom, 2.5f, 1e-5);
    EXPECT_EQ(camera.pan.active, 0);
}

TEST_F(CameraTest, SnapAndFollowTheSelectedHero) {
    actorAt("Hero", 420.7f, 330.0f);
    world.selected_hero = "Hero";
    // A snap skips the easing and is used up by one step. The fraction of 420.7 is dropped from
    // the scroll.
    world.camera_snap = 1;
    step();
    EXPECT_FLOAT_EQ(camera.scroll_x, 100.0f);
    EXPECT_FLOAT_EQ(camera.scroll_y, 100.0f);
    EXPECT_EQ(world.camera_snap, 0);

    // Each step adds a whole sixth of the rest, until no whole pixel is left.
    camera = fresh();
    camera.edge_scroll_off = 1;
    world.auto_camera = 1;
    std::vector<float> seen;
    for (int i = 0; i < 30; ++i) {
        step();
        seen.push_back(camera.scroll_y);
    }
    // 100 / 6 gives 16, 84 / 6 gives 14, 70 / 6 gives 11 and 59 / 6 gives 9. At 95 the rest of 5
    // is less than a whole pixel a step, so the camera stops short of its goal.
    EXPECT_EQ(std::vector<float>(seen.begin(), seen.begin() + 4), (std::vector<float>{16, 30, 41, 50}));
    EXPECT_FLOAT_EQ(seen.back(), 95.0f);
    EXPECT_FLOAT_EQ(camera.scroll_x, 95.0f);
}

TEST_F(CameraTest, EdgeScrollingByThePointer) {
    struct Case {
        bool battle;
        float px, py;
        float dx, dy;
    };
    // No hero is selected in this test, so the automatic camera has nothing to follow and the
    // edges alone move the view.
    world.auto_camera = 1;
    // A pointer near an edge moves the view by 25 a step, or by 17 in battle; in a corner both
    // directions count. The last row is the middle of the view, where nothing moves.
    for (const Case& c : {Case{false, 5, 240, -25, 0}, Case{false, 630, 470, 25, 25}, Case{false, 320, 10, 0, -25},
                          Case{true, 5, 240, -17, 0}, Case{true, 635, 480, 17, 17}, Case{true, 320, 240, 0, 0}}) {
        camera = fresh();
        camera.scroll_x = camera.scroll_y = 1000;
        camera.pointer_x = c.px;
        camera.pointer_y = c.py;
        world.inBattle = c.battle;
        step();
        EXPECT_NEAR(camera.scroll_x, 1000 + c.dx, 1e-3) << c.battle << " " << c.px;
        EXPECT_NEAR(camera.scroll_y, 1000 + c.dy, 1e-3) << c.battle << " " << c.py;
        // The pointer is still at the edge, so an unchanged scroll shows that the switch alone
        // stops it.
        camera.edge_scroll_off = 1;
        step();
        EXPECT_NEAR(camera.scroll_x, 1000 + c.dx, 1e-3) << "off";
    }
}

TEST_F(CameraTest, FocusMoveStartsFromTwoPixelsAndLastsFifteenSteps) {
    world.inBattle = true;
    world.auto_camera = 1;
    ScriptObject& near = actorAt("Near", 321.0f, 240.0f);
    // One pixel away is too near to start a move, but the request is still used up, so it cannot
    // start one later.
    world.camera_focus = &near;
    step();
    EXPECT_EQ(world.camera_focus, nullptr);
    EXPECT_EQ(camera.focus_move.moving, 0);
    EXPECT_FLOAT_EQ(camera.scroll_x, 0.0f);

    ScriptObject& far = actorAt("Far", 620.0f, 240.0f);
    world.camera_focus = &far;
    std::vector<float> seen;
    for (int i = 0; i < 15; ++i) {
        step();
        seen.push_back(camera.scroll_x);
        // The mark goes down in the fifteenth step itself, the one that arrives.
        EXPECT_EQ(camera.focus_move.moving, i < 14 ? 1 : 0) << i;
    }
    // The way follows a quarter of a sine wave: step n stands at 300 * sin(n * 6°), cut to whole
    // pixels. The first gives 31, the fifteenth sin 90°, the full 300.
    EXPECT_FLOAT_EQ(seen[0], std::trunc(300.0f * std::sin(3.1415927f / 30.0f)));
    EXPECT_FLOAT_EQ(seen.back(), 300.0f);

    // A point that is not a number starts nothing.
    moveTo(far, std::numeric_limits<float>::quiet_NaN(), 240.0f);
    world.camera_focus = &far;
    step();
    EXPECT_EQ(camera.focus_move.moving, 0);
    EXPECT_FLOAT_EQ(camera.scroll_x, 300.0f);
}

TEST_F(CameraTest, ArrowKeysThroughTheKeyboardSeam) {
    struct Case {
        KeyboardState held;
        float dx, dy;
    };
    // The second and fourth entries move the view by +10 in x and y. The fifth cuts the pace to 1,
    // and the sixth stops the keys altogether, even when the fifth is held too.
    for (const Case& c : {Case{{false, true, false, false, false, false}, 10, 0},
                          Case{{false, true, false, false, true, false}, 1, 0},
                          Case{{true, false, true, false, false, false}, -10, -10},
                          Case{{false, false, false, true, true, false}, 0, 1},
                          Case{{true, true, true, true, false, true}, 0, 0},
                          Case{{false, true, false, false, true, true}, 0, 0}}) {
        camera = fresh();
        camera.edge_scroll_off = 1;
        camera.scroll_x = camera.scroll_y = 1000;
        keys = c.held;
        step();
        EXPECT_FLOAT_EQ(camera.scroll_x, 1000 + c.dx);
        EXPECT_FLOAT_EQ(camera.scroll_y, 1000 + c.dy);
    }
    // A running scriptlet and the console keep the keys out.
    keys = {false, true, false, false, false, false};
    world.scriptlet_run.running = 1;
    step();
    frame.console_open = true;
    // Taken back before the second step, so that the scriptlet and the console are each tried
    // alone.
    world.scriptlet_run.running = 0;
    step();
    EXPECT_FLOAT_EQ(camera.scroll_x, 1000.0f);
}

TEST_F(CameraTest, AttackCameraZoomsInThenHoldsAndEnds) {
    world.attack_camera = {1320.0f, 1240.0f, 2, 0, 1};
    // The scroll goes a tenth of the way to 1320 - 320 = 1000, and the zoom rises by 0.05 towards
    // 2.
    step();
    EXPECT_EQ(camera.pan.active, 1);
    EXPECT_FLOAT_EQ(camera.pan.rate, 0.1f);
    EXPECT_FLOAT_EQ(camera.wanted_zoom, 2.0f);
    EXPECT_FLOAT_EQ(camera.zoom, 1.05f);
    EXPECT_FLOAT_EQ(camera.scroll_x, 100.0f);
    world.attack_camera.hold = 1;
    step(2);
    EXPECT_EQ(world.attack_camera.countdown, 0);
    EXPECT_EQ(world.attack_camera.on, 1);
    // A countdown at 0 does not end the camera in the same step; the next one turns it off and
    // asks for zoom 1 again.
    step();
    EXPECT_EQ(world.attack_camera.on, 0);
    EXPECT_FLOAT_EQ(camera.wanted_zoom, 1.0f);
}

TEST_F(CameraTest, BattleDialogPointTruncatesTheSum) {
    world.inBattle = true;
    world.auto_camera = 1;
    world.dialog_line.shown = 1;
    // The point is used as a scroll position, without taking off half the view. It also ends the
    // pan set as active below.
    world.dialog_camera_point = {100, 100, 1};
    camera.pan.active = 1;
    step(2);
    EXPECT_EQ(camera.pan.active, 0);
    EXPECT_FLOAT_EQ(camera.scroll_x, 30.0f);  // trunc(16.67), then trunc(16 + 84 / 6)
}

TEST_F(CameraTest, FocusedFighterByPhase) {
    battle::state::BattleState battle;
    ScriptObject& a = make("A", ObjectKind::actor);
    ScriptObject& b = make("B", ObjectKind::actor);
    battle.fighters.resize(2);
    battle.fighters[0].object = &a;
    battle.fighters[1].object = &b;
    battle.actingEnemy = 1;
    battle.lastPlaced = 0;
    using battle::state::BattlePhase;
    struct Case {
        BattlePhase phase;
        std::uint8_t begun;
        std::uint32_t index;
        ScriptObject* want;
    };
    // In the enemy phase the acting enemy has the focus, but only before its turn has begun and
    // while the turn index is in range: 2, the number of fighters, gives nobody. In the appear
    // phase it is the fighter placed last, whatever begun and the index say. The player phase
    // focuses nobody.
    for (const Case& c : {Case{BattlePhase::enemy, 0, 1, &b}, Case{BattlePhase::enemy, 1, 1, nullptr},
                          Case{BattlePhase::enemy, 0, 2, nullptr}, Case{BattlePhase::appear, 1, 5, &a},
                          Case{BattlePhase::player, 0, 0, nullptr}}) {
        battle.phase = c.phase;
        battle.begun = c.begun;
        battle.enemyTurnIndex = c.index;
        EXPECT_EQ(focusedFighter(battle), c.want) << static_cast<int>(c.phase) << " " << int(c.begun);
    }
}

}  // namespace
}  // namespace halvren::world
