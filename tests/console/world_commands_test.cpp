// The world, scene and script-variable commands over a project World of the
// battle rig: their lines byte for byte, and what they change.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "app/config/tuning.h"
#include "console/commands/command_map.h"
#include "console/commands/world_commands.h"
#include "console/console.h"
#include "script/runtime/runtime.h"
#include "support/battle_rig.h"

namespace halvren::console {
namespace {

using script::ScriptValue;
using world::state::ScriptletWaitKind;

// Sum writes wolf's hp only when its second argument arrives as the string "two", so one call
// shows both which arguments came through and of what type. The first, third and fourth are added
// up, and the result lands on a fighter other than the one called.
constexpr const char* kWorldExtra =
    "component Counter for fighter {\n"
    "    fn Sum(a, b, c, d) { if (b == \"two\") { fighter::SetHp(\"wolf\", a + c + d); } }\n"
    "}\n"
    "fighter elk { hp = 4; attach Counter(); }\n";

// The battle rig with elk added. Its variables give get and set an integer (hp 4), a float (speed
// 1.5) and a string (title) to work on; the level name is what map and a bare level print.
struct WorldRig : test::BattleRig {
    explicit WorldRig(bool inBattle = false) : BattleRig(inBattle, true, kWorldExtra) {
        make("fighter", "elk");
        setVar("elk", "speed", ScriptValue::ofFloat(1.5f));
        setVar("elk", "title", ScriptValue::ofString("old one"));
        world->level_name = "yard";
    }
    // Runs one console line and returns its whole output. The first word is taken off args before
    // the lookup, so the command sees only what follows it. A failed result is added as "error "
    // and its name, without a line end, so one table can compare errors and printed lines alike.
    std::string run(std::string_view line) {
        ConsoleArgs args(line);
        const std::string_view word = args.next().value_or("");
        const auto entry = lookupCommand(word);
        EXPECT_TRUE(entry && entry->group == CommandGroup::world) << line;
        // EXPECT_TRUE records the failure and goes on, so an unknown word has to return here,
        // before entry is read again.
        if (!entry) return {};
        std::string out;
        BattleClickState clicks{held, aim};
        const ConsoleResult result = runWorldCommand(entry->command, *world, clicks, word, args, out);
        if (result.error) out += std::string("error ") + std::string(errorName(*result.error));
        return out;
    }
    // Gives the World's record behind a script object by reference: what a test writes here the
    // next command works on, and what the command changed is read back the same way.
    world::state::WorldObject& record(std::string_view name) { return *object(name).engine; }
    script::runtime::ScriptObject* held = nullptr;
    std::uint8_t aim = 0;
};

struct WorldCase {
    const char* line;
    const char* out;
};

// A quiet World prints the level line alone. The busy one adds a line each for the battle, the
// running scene, the camera request, the pending level and the selected hero, in that order.
// whereami is a second word for the same output.
TEST(WorldCommands, MapWritesOnlyWhatIsGoingOn) {
    WorldRig rig;
    EXPECT_EQ(rig.run("map"), "level yard, tick 0\n");
    EXPECT_EQ(rig.run("whereami"), "level yard, tick 0\n");

    WorldRig busy(true);
    busy.world->tick = 77;
    world::state::ScriptletRun& run = busy.world->scriptlet_run;
    run.running = 1;
    run.name = "intro";
    // The scene line prints next as it stands over the number of commands, so 2 with the five
    // below reads "command 2/5".
    run.next = 2;
    auto scriptlet = std::make_shared<data::Scriptlet>();
    scriptlet->commands.resize(5);
    run.scriptlet = scriptlet;
    busy.world->dolly_request.requested = 1;
    busy.world->level_to_load = "cellar";
    busy.world->selected_hero = "wolf";
    // The hero line shows a background point, not the variables themselves: x 100.4 and y -20.6
    // come out as 97,23.
    busy.setVar("wolf", "x", ScriptValue::ofFloat(100.4f));
    busy.setVar("wolf", "y", ScriptValue::ofFloat(-20.6f));
    EXPECT_EQ(busy.run("map"),
              "level yard, tick 77\nbattle: phase appear, turn 4\nscene intro (command 2/5)\n"
              "camera: DOLLY pending (zoom 1.00)\npending level cellar\nhero wolf: bg 97,23, floor 0\n");
    // With zoom_present set, the request's own zoom replaces the 1.00 printed before. The float
    // 1.255f lies slightly below 1.255, so two decimals give 1.25 and not 1.26.
    busy.world->dolly_request.zoom_present = 1;
    busy.world->dolly_request.zoom = 1.255f;
    busy.record("wolf").second_walk_grid = 1;
    const std::string map = busy.run("map");
    EXPECT_NE(map.find("camera: DOLLY pending (zoom 1.25)\n"), std::string::npos) << map;
    EXPECT_NE(map.find(", floor 1\n"), std::string::npos) << map;
    // A selected hero that is no actor gives no hero line.
    busy.world->selected_hero = "stone";
    EXPECT_EQ(busy.run("map").find("hero "), std::string::npos);
}

// The name is checked before anything is stored: a separator of either kind or ".." gets the usage
// line. A bare level also tells the current level first, which a refused name does not.
TEST(WorldCommands, LevelSetsASwitchOnlyForASafeName) {
    WorldRig rig;
    const WorldCase refused[] = {
        {"level", "level yard\nusage: level <name>\n"},
        {"level ../up", "usage: level <name>\n"},
        {"level a/b", "usage: level <name>\n"},
        {"level a\\b", "usage: level <name>\n"},
        {"level ..", "usage: level <name>\n"},
    };
    for (const WorldCase& c : refused) {
        EXPECT_EQ(rig.run(c.line), c.out) << c.line;
        // Checked after each line, since a refusal that still left a name behind would switch the
        // level later on.
        EXPECT_EQ(rig.world->level_to_load, "") << c.line;
    }
    // The check looks at the form of the name, and "nowhere" passes it. The command answers and
    // leaves the name in level_to_load as the pending switch.
    EXPECT_EQ(rig.run("level nowhere"), "going to nowhere\n");
    EXPECT_EQ(rig.world->level_to_load, "nowhere");
}

// The count is plain digits that fit 32 bits: a sign is refused even in "-0", and 4294967296 is
// one more than the largest value. Zero is a valid count and runs nothing, so the tick is still 0
// after the whole table.
TEST(WorldCommands, WaitRunsTicksForAnUnsignedCount) {
    WorldRig rig;
    const WorldCase refused[] = {
        {"wait", "usage: wait <ticks>\n"},      {"wait -1", "usage: wait <ticks>\n"},
        {"wait +3", "usage: wait <ticks>\n"},   {"wait -0", "usage: wait <ticks>\n"},
        {"wait 2.5", "usage: wait <ticks>\n"},  {"wait 4294967296", "usage: wait <ticks>\n"},
        {"wait x", "usage: wait <ticks>\n"},    {"wait 0", "0 ticks\n"},
    };
    for (const WorldCase& c : refused) EXPECT_EQ(rig.run(c.line), c.out) << c.line;
    EXPECT_EQ(rig.world->tick, 0u);
    // An underscore between digits is skipped, so 1_2 is twelve ticks, not one.
    EXPECT_EQ(rig.run("wait 1_2"), "12 ticks\n");
    EXPECT_EQ(rig.world->tick, 12u);
}

// One skip moves one page on. With two pages the first call goes from page 0 to page 1 and keeps
// the text up; the second finds no further page, leaves current_page at 1 and takes the text down;
// the third has nothing to skip.
TEST(WorldCommands, SkipMovesThroughTheShownLine) {
    WorldRig rig;
    EXPECT_EQ(rig.run("skip"), "no line\n");
    rig.world->dialog_line = {"ann", "hello there", 1};
    rig.world->dialog_text_shown = 1;
    rig.world->dialog_box.page_count = 2;
    EXPECT_EQ(rig.run("skip"), "line skipped\n");
    EXPECT_EQ(rig.world->dialog_box.current_page, 1u);
    EXPECT_EQ(rig.world->dialog_text_shown, 1);
    // The last page ends the line and is still a skip.
    EXPECT_EQ(rig.run("skip"), "line skipped\n");
    EXPECT_EQ(rig.world->dialog_box.current_page, 1u);
    EXPECT_EQ(rig.world->dialog_text_shown, 0);
    EXPECT_EQ(rig.run("skip"), "no line\n");
}

// skipscene marks the run as skipped and closes the shown line whatever the scene waits for, but
// it ends only the waits on ticks, an actor, a dialog line or an animation. The waits marked false
// stay in place under the skip mark.
TEST(WorldCommands, SkipsceneEndsShortWaitsOnce) {
    struct Wait {
        ScriptletWaitKind kind;
        bool cleared;
    };
    const Wait waits[] = {{ScriptletWaitKind::none, false},      {ScriptletWaitKind::ticks, true},
                          {ScriptletWaitKind::actor, true},      {ScriptletWaitKind::dialog_line, true},
                          {ScriptletWaitKind::animation, true},  {ScriptletWaitKind::forever, false},
                          {ScriptletWaitKind::panorama, false},  {ScriptletWaitKind::height, false}};
    for (const Wait& w : waits) {
        // A fresh rig for each kind, because the skip mark stays set on the run and a second
        // skipscene would be refused.
        WorldRig rig;
        EXPECT_EQ(rig.run("skipscene"), "cannot skip\n");
        world::state::ScriptletRun& run = rig.world->scriptlet_run;
        run.running = 1;
        run.wait.kind = w.kind;
        run.wait.ticks = 40;
        rig.world->dialog_line = {"ann", "hi", 1};
        rig.world->dialog_text_shown = 1;
        EXPECT_EQ(rig.run("skipscene"), "scene skipped\n");
        EXPECT_EQ(run.skip, 1);
        EXPECT_EQ(run.wait.kind, w.cleared ? ScriptletWaitKind::none : w.kind) << int(w.kind);
        EXPECT_EQ(rig.world->dialog_line.shown, 0);
        EXPECT_EQ(rig.world->dialog_text_shown, 0);
        // The scene is still running here; it is the skip mark from the first call that makes the
        // second one fail.
        EXPECT_EQ(rig.run("skipscene"), "cannot skip\n");
    }
    // no_skip wins over everything else: the command is refused before it touches the run, so even
    // a ticks wait, which a skip would end, is kept.
    WorldRig locked;
    locked.world->scriptlet_run.running = 1;
    locked.world->scriptlet_run.no_skip = 1;
    locked.world->scriptlet_run.wait.kind = ScriptletWaitKind::ticks;
    EXPECT_EQ(locked.run("skipscene"), "cannot skip\n");
    EXPECT_EQ(locked.world->scriptlet_run.skip, 0);
    EXPECT_EQ(locked.world->scriptlet_run.wait.kind, ScriptletWaitKind::ticks);
}

// Both commands refuse a missing name or one with a path in it, each with its own usage line. A
// name that passes goes on to the scene request, whose error is handed back as the command's
// result.
TEST(WorldCommands, SceneNamesMustBeSafe) {
    WorldRig rig;
    const WorldCase cases[] = {
        {"scene", "usage: scene <name>\n"},
        {"scene ../x", "usage: scene <name>\n"},
        {"playscene", "usage: playscene <name>\n"},
        {"playscene a/b", "usage: playscene <name>\n"},
        // The rig's World has no scriptlet loader: the request's error comes back.
        {"scene intro", "error NotFound"},
    };
    for (const WorldCase& c : cases) EXPECT_EQ(rig.run(c.line), c.out) << c.line;
    // A failed scene request runs no World tick, unlike playscene, which has moved the World by
    // three ticks when its request fails.
    EXPECT_EQ(rig.world->tick, 0u);
}

// The setup puts a mark on each thing the drop must undo: a locked scene in an endless wait, a
// pending dialog, a full fade, the panorama, the disabled GUI, a pending level and a hero tied to
// a carrier. Each mark differs from the cleared value, so one that is left behind shows up below.
TEST(WorldCommands, PlaysceneDropsTheRunningSceneAndFreesTheParty) {
    WorldRig rig;
    for (std::string_view name : {"wolf", "elk"}) rig.record(name).in_party = 1;
    rig.world->scriptlet_run.running = 1;
    rig.world->scriptlet_run.name = "start";
    rig.world->scriptlet_run.no_skip = 1;
    rig.world->scriptlet_run.wait.kind = ScriptletWaitKind::forever;
    rig.world->pending_dialog = {"d", "f", 1};
    rig.world->fade_target = 1.0f;
    rig.world->fade_level = 1.0f;
    rig.world->panorama_on = 1;
    rig.world->gui_disabled = 1;
    rig.world->level_to_load = "elsewhere";
    world::state::WorldObject& wolf = rig.record("wolf");
    // wolf rides on bear. Freeing wolf has to undo both ends: the link and offsets on wolf, and
    // the queued orders and the wait on bear, or bear would carry on with them.
    wolf.carrier_link.linked = 1;
    wolf.carrier_link.carrier = &rig.object("bear");
    wolf.attach_offsets = {1.0f, 2.0f, 3.0f};
    wolf.stance = 4;
    rig.record("elk").stance = 8;
    world::state::WorldObject& bear = rig.record("bear");
    bear.order_queue.resize(2);
    bear.order_wait = 9;
    rig.record("fox").stance = 4;
    // wolf stands idle once freed and starts its idle; elk still has an order to wait out.
    wolf.idle_override = "rest";
    world::state::WorldObject& elk = rig.record("elk");
    elk.idle_override = "rest";
    // The wait must be longer than the ticks playscene runs: 50 against 3 leaves elk busy, so its
    // idle does not start, while wolf's does.
    elk.order_wait = 50;
    // No scriptlet loader here: the request fails after the scene was dropped.
    EXPECT_EQ(rig.run("playscene intro"), "error NotFound");
    // The three ticks are run even though the new scene is not found. They are what gives wolf
    // time to take up its idle animation.
    EXPECT_EQ(rig.world->tick, 3u);
    EXPECT_EQ(rig.world->scriptlet_run.running, 0);
    EXPECT_EQ(rig.world->scriptlet_run.name, "");
    EXPECT_EQ(rig.world->scriptlet_run.no_skip, 0);
    EXPECT_EQ(rig.world->pending_dialog.set, 0);
    EXPECT_EQ(rig.world->fade_target, 0.0f);
    EXPECT_EQ(rig.world->panorama_on, 0);
    EXPECT_EQ(rig.world->gui_disabled, 0);
    EXPECT_EQ(rig.world->level_to_load, "");
    EXPECT_EQ(wolf.carrier_link.linked, 0);
    EXPECT_EQ(wolf.carrier_link.carrier, nullptr);
    EXPECT_EQ(wolf.attach_offsets[2], 0.0f);
    EXPECT_EQ(wolf.stance, 0);
    // Only some stances are reset: wolf's 4 went to 0, while elk, also in the party, keeps its 8.
    EXPECT_EQ(rig.record("elk").stance, 8);
    EXPECT_TRUE(bear.order_queue.empty());
    EXPECT_EQ(bear.order_wait, 0u);
    // fox is no party hero.
    EXPECT_EQ(rig.record("fox").stance, 4);
    EXPECT_EQ(wolf.current_animation, "rest");
    EXPECT_NE(elk.current_animation, "rest");
}

TEST(WorldCommands, ClickRoundsThePointItWrites) {
    WorldRig rig;
    const WorldCase cases[] = {
        {"click", "usage: click <x> <y>\n"},         {"click 1", "usage: click <x> <y>\n"},
        {"click nan 1", "usage: click <x> <y>\n"},   {"click 1 0x10", "usage: click <x> <y>\n"},
        {"click 100.6 20", "click 101,20: ignored\n"}, {"click -3.5 1e1", "click -4,10: ignored\n"},
    };
    for (const WorldCase& c : cases) EXPECT_EQ(rig.run(c.line), c.out) << c.line;
}

// The object is looked up first, so a bare morph says "no object" and not the usage. Then the
// class file and the mesh must both be there and hold no way out of their folder: "../" and a
// leading slash are refused.
TEST(WorldCommands, MorphChecksItsObjectAndFiles) {
    WorldRig rig;
    const WorldCase cases[] = {
        {"morph", "no object\n"},
        {"morph nobody a.mtm m", "no object\n"},
        {"morph wolf", "usage: morph <object> <class.mtm> <mesh> [idle]\n"},
        {"morph wolf a.mtm", "usage: morph <object> <class.mtm> <mesh> [idle]\n"},
        {"morph wolf ../a.mtm m", "usage: morph <object> <class.mtm> <mesh> [idle]\n"},
        {"morph wolf a.mtm /m", "usage: morph <object> <class.mtm> <mesh> [idle]\n"},
    };
    for (const WorldCase& c : cases) EXPECT_EQ(rig.run(c.line), c.out) << c.line;
    EXPECT_TRUE(rig.world->morphs.empty());
    // Object names match in any case, and the answer prints the object's own spelling. An accepted
    // morph is left as a request: one entry in the World's morphs and the pending mark on the
    // object.
    EXPECT_EQ(rig.run("morph WOLF beast.mtm beast"), "wolf morphs\n");
    EXPECT_EQ(rig.record("wolf").morph_pending, 1);
    EXPECT_EQ(rig.world->morphs.size(), 1u);
}

TEST(WorldCommands, FxstateSetsTheEffectState) {
    WorldRig rig;
    world::state::WorldObject& wolf = rig.record("wolf");
    struct Step {
        const char* line;
        const char* out;
        std::uint8_t alpha, fade, shock;
    };
    // The steps share one wolf, so each row's numbers also show what the row before left behind. A
    // missing or out-of-range alpha gives 255, and -1 does too rather than 0. The answer repeats
    // the effect word as typed. Appear and vanish both put alpha back to 255, with fade states 2
    // and 3.
    const Step steps[] = {
        {"fxstate nobody alpha", "no object\n", 255, 0, 0},
        {"fxstate wolf", "usage: fxstate <object> shock|appear|vanish|alpha N\n", 255, 0, 0},
        {"fxstate wolf glow", "usage: fxstate <object> shock|appear|vanish|alpha N\n", 255, 0, 0},
        {"fxstate wolf alpha 40", "wolf: alpha\n", 40, 0, 0},
        {"fxstate wolf ALPHA", "wolf: ALPHA\n", 255, 0, 0},
        {"fxstate wolf alpha 0", "wolf: alpha\n", 0, 0, 0},
        {"fxstate wolf alpha 300", "wolf: alpha\n", 255, 0, 0},
        {"fxstate wolf alpha -1", "wolf: alpha\n", 255, 0, 0},
        {"fxstate wolf alpha 9", "wolf: alpha\n", 9, 0, 0},
        // Appearing: a shock changes nothing.
        {"fxstate wolf Appear", "wolf: Appear\n", 255, 2, 0},
        {"fxstate wolf shock", "wolf: shock\n", 255, 2, 0},
        {"fxstate wolf vanish", "wolf: vanish\n", 255, 3, 0},
        {"fxstate wolf shock", "wolf: shock\n", 255, 3, 0},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(rig.run(s.line), s.out) << s.line;
        EXPECT_EQ(wolf.alpha, s.alpha) << s.line;
        EXPECT_EQ(wolf.fade_state, s.fade) << s.line;
        EXPECT_EQ(wolf.shock_state, s.shock) << s.line;
    }
    EXPECT_EQ(wolf.fade_name, "in_fadeout");
    // A leftover count from the earlier fade: appear has to start from 0 again, or the new fade
    // would begin seven ticks in.
    wolf.fade_ticks = 7;
    EXPECT_EQ(rig.run("fxstate wolf appear"), "wolf: appear\n");
    EXPECT_EQ(wolf.fade_name, "in_fadein");
    EXPECT_EQ(wolf.fade_ticks, 0);

    // The shock's tunables, with their defaults; a float timeout is cut, a negative one is 0.
    world::state::WorldObject& fox = rig.record("fox");
    // Tunables are shared by the whole program, so they are cleared before the defaults are
    // checked and again at the end, to keep this test's values out of the next one.
    config::clearTunables();
    EXPECT_EQ(rig.run("fxstate fox shock"), "fox: shock\n");
    EXPECT_EQ(fox.shock_state, 1);
    EXPECT_EQ(fox.shock_timeout, 30);
    EXPECT_EQ(fox.shock_light_range, 600.0f);
    EXPECT_EQ(fox.shock_light_level, 500.0f);
    ASSERT_TRUE(config::setTunable("attack_shocker_shocked_timeout", config::TunableValue::ofFloat(12.9f)));
    ASSERT_TRUE(config::setTunable("attack_shocker_light_range", config::TunableValue::ofInt(40)));
    ASSERT_TRUE(config::setTunable("attack_shocker_light_level", config::TunableValue::ofFloat(2.5f)));
    // fox is in shock already. A second shock is taken all the same and reads the tunables anew:
    // 12.9 is cut to 12, and the integer 40 serves as a float.
    EXPECT_EQ(rig.run("fxstate fox shock"), "fox: shock\n");
    EXPECT_EQ(fox.shock_timeout, 12);
    EXPECT_EQ(fox.shock_light_range, 40.0f);
    EXPECT_EQ(fox.shock_light_level, 2.5f);
    ASSERT_TRUE(config::setTunable("attack_shocker_shocked_timeout", config::TunableValue::ofInt(-5)));
    EXPECT_EQ(rig.run("fxstate fox shock"), "fox: shock\n");
    EXPECT_EQ(fox.shock_timeout, 0);
    config::clearTunables();
}

TEST(WorldCommands, CallPassesAtMostFourArguments) {
    WorldRig rig;
    const WorldCase cases[] = {
        {"call", "no object\n"},
        {"call nobody Sum", "no object\n"},
        {"call elk", "usage: call <obj> <func> [args...]\n"},
        {"call ELK NoSuchThing", "elk.NoSuchThing: no such function\n"},
    };
    for (const WorldCase& c : cases) EXPECT_EQ(rig.run(c.line), c.out) << c.line;
    // Five arguments are given and four are passed: a = 1, b = "two", c = 3, d = 4, so wolf's hp
    // becomes 1 + 3 + 4 = 8 and the last 5 is dropped without an error.
    EXPECT_EQ(rig.run("call Elk Sum 1 two 3 4 5"), "elk.Sum: ok\n");
    EXPECT_EQ(rig.var("wolf", "hp"), "8");
    // "two" as a number is no string: nothing is set.
    EXPECT_EQ(rig.run("call elk Sum 1 2 3 5"), "elk.Sum: ok\n");
    // The sum would have been 1 + 3 + 5 = 9, so an hp still at 8 shows that the branch was not
    // taken.
    EXPECT_EQ(rig.var("wolf", "hp"), "8");
}

TEST(WorldCommands, WhereWritesPlaceAndState) {
    WorldRig rig;
    world::state::WorldObject& wolf = rig.record("wolf");
    wolf.placed = 1;
    // Above 127 on purpose: the state must print as the number 200, neither negative nor as a
    // character.
    wolf.stance = 200;
    wolf.current_animation = "idle";
    wolf.shown_weapon = {"gun", 0, 1};
    const std::string line = rig.run("where wolf");
    EXPECT_EQ(line.rfind("bg ", 0), 0u) << line;
    EXPECT_NE(line.find(" enabled true placed true floor 0 state 200 anim 'idle' pick false weapon 'gun'\n"), std::string::npos)
        << line;
    rig.object("fox").active = 0;
    const std::string fox = rig.run("where fox");
    EXPECT_NE(fox.find(" enabled false placed false floor 0 state 0 anim '' pick false weapon ''\n"), std::string::npos) << fox;
    EXPECT_EQ(rig.run("where nobody"), "no object\n");

    // In battle a fighter's line starts with its name and tile. stone has no tile, so its line
    // begins at the point as it does outside a battle.
    WorldRig battle(true);
    const std::string tiled = battle.run("where wolf");
    EXPECT_EQ(tiled.rfind("wolf: tile 1,1 bg ", 0), 0u) << tiled;
    EXPECT_EQ(battle.run("where stone").rfind("bg ", 0), 0u);
}

TEST(WorldCommands, ImmunitiesRevealEveryResistance) {
    WorldRig rig;
    EXPECT_EQ(rig.run("immunities"), "all immunities revealed\n");
    // 0x03FE is bits 1 to 9 set and bit 0 clear; every entry of the cache must hold exactly that
    // mask.
    for (std::uint32_t mask : rig.world->row_cache->revealed_immunities) EXPECT_EQ(mask, 0x03FEu);
}

TEST(ScriptVariables, GetAndSetByTheValuesKind) {
    WorldRig rig;
    rig.setVar("elk", "nothing", ScriptValue::nil());
    rig.setVar("elk", "brave", ScriptValue::ofBool(true));
    struct Step {
        const char* line;
        const char* out;
    };
    // The variable's present kind decides how the text is read, and the rows run in order on one
    // elk. An integer may have a sign and underscores but no trailing blank, and 2147483648 is one
    // too many for 32 bits. A string takes the rest of the line after the leading blanks, with its
    // quotes, inner gaps and trailing blanks kept. Bools and nils can be read but not set.
    const Step steps[] = {
        {"get elk HP", "elk.HP = 4\n"},
        {"set elk hp 5 6", "integer expected\n"},
        {"set elk hp 5 ", "integer expected\n"},
        {"set elk hp", "integer expected\n"},
        {"set elk hp 1.5", "integer expected\n"},
        {"set elk hp 2147483648", "integer expected\n"},
        {"SET elk hp -1_000", "elk.hp = -1000\n"},
        {"Set elk hp \t+7", "elk.hp = 7\n"},
        {"get elk speed", "elk.speed = 1.5\n"},
        {"set elk speed 0.1", "elk.speed = 0.1\n"},
        {"set elk speed 1e3", "elk.speed = 1000\n"},
        {"set elk speed inf", "number expected\n"},
        {"set elk speed 3 ", "number expected\n"},
        {"set elk speed 7", "elk.speed = 7\n"},
        {"get elk title", "elk.title = \"old one\"\n"},
        {"set elk title  a  \"b\"\t ", "elk.title = \"a  \"b\"\t \"\n"},
        {"set elk title", "elk.title = \"\"\n"},
        {"set elk brave false", "cannot set a bool\n"},
        {"get elk brave", "elk.brave = true\n"},
        {"set elk nothing 1", "cannot set a nil\n"},
        {"get elk nothing", "elk.nothing = nil\n"},
        {"get elk", "usage: get <object> <var>\n"},
        {"set elk", "usage: get <object> <var>\n"},
        {"get nobody hp", "no object\n"},
        {"set nobody hp 1", "no object\n"},
        {"get elk never_interned_name_xyz", "no variable never_interned_name_xyz\n"},
        {"get elk max_damage", "no variable max_damage\n"},
    };
    for (const Step& s : steps) EXPECT_EQ(rig.run(s.line), s.out) << s.line;
    // The last accepted line for hp was "+7"; the refused ones before it left no trace.
    EXPECT_EQ(rig.var("elk", "hp"), "7");
    EXPECT_EQ(rig.var("elk", "brave"), "true");
    // set never interns a name, nor makes a variable.
    EXPECT_FALSE(script::lookupSymbol("never_interned_name_xyz"));
    EXPECT_EQ(rig.var("elk", "max_damage"), "missing");
}

// mark is put on elk's attached component and not on elk. get and set look at the object's own
// variables, so both must say that it is missing.
TEST(ScriptVariables, OnlyTheObjectsOwnVariablesAreReached) {
    WorldRig rig;
    script::runtime::ScriptObject& elk = rig.object("elk");
    ASSERT_FALSE(elk.components.empty());
    ASSERT_TRUE(script::runtime::setObjectVar(*elk.components.front(), "mark", {ScriptValue::ofInt(3), script::VarKind::int_}));
    EXPECT_EQ(rig.run("get elk mark"), "no variable mark\n");
    EXPECT_EQ(rig.run("set elk mark 4"), "no variable mark\n");
}

}  // namespace
}  // namespace halvren::console
