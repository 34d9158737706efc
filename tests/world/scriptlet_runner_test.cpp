/*
 * Text scriptlets are run here through a real World, and what they leave behind is checked. The
 * fixture plugs an in-memory library into the world's data source; requestScriptlet loads a script
 * from it and makes it the current run, and worldTick then executes its commands until one has to
 * wait. Results are read from the world's queues, request fields and object records, so a test
 * must request first, tick next and look last. The closing tests call the dialog box layout and
 * the area walk rules directly, with no scriptlet involved.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/log.h"
#include "data/level/scriptlet_file.h"
#include "rules/rules.h"
#include "script/runtime/runtime.h"
#include "world/tick/area_walk.h"
#include "world/interact/dialog_box.h"
#include "world/tick/scriptlet_requests.h"
#include "world/tick/scriptlet_runner.h"
#include "world/tick/world_tick.h"

namespace halvren::world {
namespace {

using namespace script;
using namespace script::runtime;

// Scriptlets and dialogs by name, served to a World as its data source.
struct Library {
    std::map<std::string, std::string> scripts;   // name -> command text
    // Read with operator[], so a name that was not entered counts as enabled.
    std::map<std::string, bool> disabled;
    std::map<std::string, std::vector<data::DialogueLine>> dialogs;
    // Handed to whichever scriptlet is loaded, so set it before the request that loads the script.
    std::vector<data::ScriptletPoint> points;
    // Counts lookups, failed ones included, which is how the tests tell a cache hit from a fresh
    // load.
    int loads = 0;
    int dialogLoads = 0;
};

// Shared fixture: one library and one world per test, with helpers to build objects, start scripts
// and advance time.
class Scriptlets : public ::testing::Test {
protected:
    void SetUp() override {
        // The callbacks capture nothing and get the library back through this pointer, so the
        // library has to outlive the world.
        world.data_source.state = &library;
        world.data_source.sceneScripts = [](void* s, std::string_view name) -> Result<data::Scriptlet> {
            Library& lib = *static_cast<Library*>(s);
            // Counted before the lookup, so a missing name raises the count too.
            ++lib.loads;
            auto found = lib.scripts.find(std::string(name));
            if (found == lib.scripts.end()) return Error::NotFound;
            data::Scriptlet scriptlet;
            // Tests supply plain command text and it goes through the real parser, so a script
            // here is read as level data would be.
            HV_TRY_ASSIGN(scriptlet.commands, data::parseScriptletCommands(found->second));
            scriptlet.points = lib.points;
            scriptlet.disabled = lib.disabled[std::string(name)];
            return scriptlet;
        };
        world.data_source.dialog = [](void* s, std::string_view name, std::uint32_t) -> Result<std::vector<data::DialogueLine>> {
            Library& lib = *static_cast<Library*>(s);
            ++lib.dialogLoads;
            auto found = lib.dialogs.find(std::string(name));
            if (found == lib.dialogs.end()) return Error::NotFound;
            return found->second;
        };
    }
    // gtest calls this even after a failed ASSERT in the test body, so the rules are reset
    // whatever the outcome.
    void TearDown() override { rules::resetRules(); }

    // Builds a script object together with its engine record and links the two, because the
    // commands under test reach an object's state through made->engine.
    ScriptObject& object(std::string_view name, state::ObjectKind kind = state::ObjectKind::actor) {
        ScriptObject* made = *world.runtime->createObject(name, nullptr);
        // The world owns the record and the object keeps a raw pointer to it. Holding records by
        // unique_ptr keeps that pointer good when the vector grows.
        world.engineRecords.push_back(std::make_unique<state::WorldObject>());
        state::WorldObject& record = *world.engineRecords.back();
        record.kind = kind;
        made->engine = &record;
        // Position and angle start at 0, the base from which the placement and height tests
        // measure.
        for (std::string_view axis : {"x", "y", "z", "angle"})
            EXPECT_TRUE(setObjectVar(*made, axis, {ScriptValue::ofFloat(0.0f), VarKind::float_}));
        return *made;
    }
    void intVar(ScriptObject& o, std::string_view name, std::int32_t value) {
        EXPECT_TRUE(setObjectVar(o, name, {ScriptValue::ofInt(value), VarKind::int_}));
    }
    // Both lookups are dereferenced unchecked, so the variable must already have been set on the
    // object.
    static std::int32_t intOf(ScriptObject& o, std::string_view name) {
        return valueAsInt(findObjectVariable(o, *lookupSymbol(name))->value);
    }

    // Starts the text as a scriptlet of a new name and runs `ticks` ticks.
    void run(const std::string& text, int ticks = 1) {
        // A fresh name for each call: a reused one could be answered from the scriptlet cache with
        // the old text, or be ignored because that name is still running.
        const std::string name = "s" + std::to_string(++runs);
        library.scripts[name] = text;
        // The request makes the script current but executes nothing; its commands start with the
        // first tick below.
        ASSERT_TRUE(requestScriptlet(world, name));
        tick(ticks);
    }
    void tick(int ticks = 1) {
        // A failing ASSERT leaves this helper only, so the calling test carries on with fewer
        // ticks than it asked for.
        for (int i = 0; i < ticks; ++i) ASSERT_TRUE(worldTick(world));
    }
    std::uint64_t next() const { return world.scriptlet_run.next; }

    // Declared ahead of the world so that it is destroyed after it; the world's data source points
    // here.
    Library library;
    state::World world;
    int runs = 0;
};

// Matching ignores case and accepts trailing characters, so WALKTO2 is WALKTO. Table order matters
// where one word begins another: PLACE is a prefix of placeheroes, and the longer word has to be
// tried first.
TEST_F(Scriptlets, WordsAreChosenByTheFirstPrefixInTableOrder) {
    struct Case {
        std::string_view text;
        std::optional<ScriptletCommandWord> word;
    };
    const Case cases[] = {
        {"placeheroes", ScriptletCommandWord::PLACEHEROES}, {"PlaceHeroes", ScriptletCommandWord::PLACEHEROES},
        {"PLACE", ScriptletCommandWord::PLACE},             {"WALKTO2", ScriptletCommandWord::WALKTO},
        {"IDLE_OFFx", ScriptletCommandWord::IDLE_OFF},      {"ANIMATIONS", ScriptletCommandWord::ANIMATION},
        {"FOO", std::nullopt},                               {"", std::nullopt},
    };
    // Printing the text names the failing row, since all rows share this one line.
    for (const Case& c : cases) EXPECT_EQ(findScriptletWord(c.text), c.word) << c.text;
}

TEST_F(Scriptlets, UnknownWordsAreCountedAndTheRunGoesOnInTheSameTick) {
    // FOO matches no command word. It must neither end the run nor cost a tick, so AUTOCAMERA_OFF
    // and the run's end still fall within the single tick.
    run("FOO(1)\nAUTOCAMERA_OFF()\n");
    // The counter's key is the prefix scr: followed by the word as written.
    EXPECT_EQ(world.warning_counts["scr:FOO"], 1u);
    // The run ended in its first tick, which switches the automatic camera back on.
    EXPECT_EQ(world.scriptlet_run.running, 0);
    EXPECT_EQ(world.auto_camera, 1);
}

// The tick on which the command after a DELAY runs.
TEST_F(Scriptlets, DelayHoldsTheNextCommandBackByItsCountPlusOne) {
    struct Case {
        std::string arg;
        int nextTick;
    };
    // With DELAY run in tick 1, a count of 3 lets SOUND run in tick 1 + 3 + 1 = 5. Negative and
    // non-numeric arguments behave as 0 and give tick 2, while "3x" is read by its leading digits
    // as 3.
    for (const Case& c : {Case{"0", 2}, Case{"-5", 2}, Case{"\"abc\"", 2}, Case{"\"3x\"", 5}, Case{"3", 5}}) {
        // The cases share the name s, and a request for the name already running is ignored, so
        // the previous run is wiped first.
        world.scriptlet_run = {};
        // The sound is the signal that the delay is over, so one left from the previous case would
        // end the search at once.
        world.sound_queue.clear();
        library.scripts["s"] = "DELAY(" + c.arg + ")\nSOUND(\"x\")\n";
        // Without this the cache would return the previous case's text under the same name.
        world.scriptlet_cache.clear();
        ASSERT_TRUE(requestScriptlet(world, "s"));
        int ranOn = 0;
        // Eight ticks leave room beyond the latest expected tick, 5; a command that does not run
        // in that time leaves ranOn at 0 and fails the comparison.
        for (int t = 1; t <= 8 && ranOn == 0; ++t) {
            tick();
            if (!world.sound_queue.empty()) ranOn = t;
        }
        EXPECT_EQ(ranOn, c.nextTick) << c.arg;
    }
}

// The placeholder words match whatever their case. Substitution depends on the number of arguments
// in the command, not on where the word stands.
TEST_F(Scriptlets, HeroNamesStandInForTheirWordsInCommandsOfAtMostEightArguments) {
    world.selected_hero = "nato";
    world.last_action_hero = "tom";
    run("SOUND(\"#HERO_SELECTED\")\nSOUND(\"#Last_Action_Hero\")\n"
        "SOUND(\"#hero_selected\", 1, 2, 3, 4, 5, 6, 7, 8)\n");
    ASSERT_EQ(world.sound_queue.size(), 3u);
    EXPECT_EQ(world.sound_queue[0].name, "nato");
    EXPECT_EQ(world.sound_queue[1].name, "tom");
    // The name plus eight numbers makes nine arguments, one over the limit, so the word reaches
    // the queue unreplaced.
    EXPECT_EQ(world.sound_queue[2].name, "#hero_selected");
}

// Most of these words write a request field or a queue and let the run go on, so one tick covers
// each script. The odd arguments check clamping and refusal.
TEST_F(Scriptlets, FlowAndScreenWords) {
    run("PANORAMA_OFF()\nGUI_CUTSCENE()\nZOOM(50)\nEARTHQUAKE(-4)\nADDONSCRIPTLET(7)\nMP3_PLAY(\"song\")\n"
        "PLAYAVI(\"intro\", 10, 20, 1)\nSIGNATURE_ON(45)\nGUI_GAMEOVER()\n");
    // PANORAMA_OFF while off leaves no wait: the whole run went through.
    EXPECT_EQ(world.scriptlet_run.running, 0);
    EXPECT_EQ(world.gui_disabled, 1);
    // ZOOM(50) ends up at 1.0 and ZOOM(250) below at 2.0, so the factor is held at both ends.
    EXPECT_FLOAT_EQ(world.zoom_request.factor, 1.0f);
    // A negative duration becomes 0 and does not stay in the counter.
    EXPECT_EQ(world.earthquake_ticks, 0);
    // The argument was a number, not a name, so no add-on is left to start.
    EXPECT_TRUE(world.addon_scriptlet.empty());
    ASSERT_EQ(world.music_queue.size(), 1u);
    // The run's end hands the music request to the level's music.
    EXPECT_EQ(world.music_requested, 0);
    EXPECT_EQ(world.level_music_resume, 1);
    ASSERT_EQ(world.video_queue.size(), 1u);
    EXPECT_EQ(world.video_queue[0].x, 10);
    EXPECT_EQ(world.video_queue[0].doubled, 1);
    EXPECT_EQ(world.signature.duration, 45u);
    EXPECT_EQ(world.game_over.on, 1);
    // A count well away from the start makes a restart visible: one more tick must give 31, not a
    // small number.
    world.game_over.ticks = 30;
    run("GUI_GAMEOVER()\nZOOM(250, 3)\nZOOM(\"x\")\n");
    EXPECT_EQ(world.game_over.ticks, 31u);  // not restarted: the tick's countdown goes on
    EXPECT_FLOAT_EQ(world.zoom_request.factor, 2.0f);
    // ZOOM("x") ran last, yet the factor and the time given by ZOOM(250, 3) are still there, so an
    // argument that is not a number leaves the request alone.
    EXPECT_EQ(world.zoom_request.time_present, 1);
}

// The two halves contrast an accepted level name, which holds the run for good, with a refused
// one, which does not hold it at all.
TEST_F(Scriptlets, LoadLevelHoldsForeverEvenWhenSkippedAndRefusesUnsafeNames) {
    run("LOADLEVEL(\"town\")\nSOUND(\"after\")\n");
    // Skipping normally ends waits; here it must not, or commands after LOADLEVEL would run
    // against a level about to be replaced.
    world.scriptlet_run.skip = 1;
    tick(5);
    EXPECT_EQ(world.level_to_load, "town");
    EXPECT_EQ(world.scriptlet_run.wait.kind, state::ScriptletWaitKind::forever);
    EXPECT_TRUE(world.sound_queue.empty());

    // Drops the endless wait and the skip flag together, so the second half starts from an idle
    // run.
    world.scriptlet_run = {};
    world.level_to_load.clear();
    // Capture and level are set before the request, so that the warning is both emitted and
    // recorded.
    LogCapture capture;
    setLogLevel(LogLevel::warn);
    library.scripts["bad"] = "LOADLEVEL(\"../x\")\nSOUND(\"after\")\n";
    ASSERT_TRUE(requestScriptlet(world, "bad"));
    tick();
    EXPECT_TRUE(world.level_to_load.empty());
    // The queue was empty before, so this entry shows that the refused command was passed over
    // within the same tick.
    EXPECT_EQ(world.sound_queue.size(), 1u);
    EXPECT_TRUE(capture.contains("scriptlet bad: level ../x refused")) << capture.text();
}

// Timeline: the command's own tick leaves the height at 42, 21 ticks of 2 bring it to 0, and one
// further tick switches the panorama off and lets the next command run.
TEST_F(Scriptlets, PanoramaOffLowersTheBarsTwoATick) {
    world.panorama_on = 1;
    world.panorama_height = 42;
    run("PANORAMA_OFF()\nSOUND(\"x\")\n");
    EXPECT_FLOAT_EQ(world.panorama_height, 42);
    tick(21);
    EXPECT_FLOAT_EQ(world.panorama_height, 0);
    // Height 0 alone does not end the wait; the script is released a tick later.
    EXPECT_TRUE(world.sound_queue.empty());
    tick();
    EXPECT_EQ(world.panorama_on, 0);
    // Switching off puts the full height back, so the bars start from 42 when they are next turned
    // on.
    EXPECT_FLOAT_EQ(world.panorama_height, 42);
    EXPECT_EQ(world.sound_queue.size(), 1u);
}

// Four different waits in a row, each of which would take at least one tick by itself.
TEST_F(Scriptlets, SkipRunsThroughEveryWaitButForeverInOneTick) {
    ScriptObject& guard = object("guard");
    // Gives WAITFORACTOR something to wait for; with an idle guard its wait would prove nothing.
    guard.engine->order_wait = 5;
    world.panorama_on = 1;
    world.panorama_height = 42;
    library.scripts["s"] = "DELAY(100)\nWAITFORACTOR(\"guard\")\nPANORAMA_OFF()\nFADE_OUT()\nSOUND(\"end\")\n";
    ASSERT_TRUE(requestScriptlet(world, "s"));
    // Set after the request and before the first tick, so it is in force from the first command.
    world.scriptlet_run.skip = 1;
    tick();
    EXPECT_EQ(world.scriptlet_run.running, 0);
    EXPECT_EQ(world.sound_queue.size(), 1u);
    // Skipping shortens the wait but keeps the effect: the panorama is off although its bars were
    // not lowered step by step.
    EXPECT_EQ(world.panorama_on, 0);
}

// The guard is kept busy so that orders pile up, and the queue can then be compared with the
// script command by command.
TEST_F(Scriptlets, ActorWordsQueueOrdersAndClampTheirValues) {
    ScriptObject& guard = object("guard");
    guard.engine->order_wait = 100000;  // busy: every order stays queued
    // The angle is negative on purpose, to test its normalising.
    library.points = {{"door", 600, 420, -1.0f}, {"", 5, 6, 0}};
    run("ANIMATION(\"guard\", \"wave\", 300, 1)\nANIMATION(\"guard\", \"nod\", 0)\n"
        "SYSTEMANIMATION(\"guard\", \"sit\", \"x\")\nSYSTEMANIMATION(\"guard\", \"sit\", 4, 1)\n"
        "ACTORSETSTATE(\"guard\", 12)\nWALKTO(\"guard\", \"DOOR\")\nWALK_ANIMATION(\"guard\", \"run\", 150)\n"
        "IDLE_OFF(\"guard\")\n",
        1);
    const auto& q = guard.engine->order_queue;
    // Three more orders come at the run's end.
    ASSERT_EQ(q.size(), 11u);
    // 300 is cut to 255, the largest value a byte can hold; the 0 of the next animation is raised
    // to 1.
    EXPECT_EQ(q[0].repeats, 255);
    EXPECT_EQ(q[0].reverse, 1);
    EXPECT_EQ(q[1].repeats, 1);
    EXPECT_EQ(q[2].repeats, 1);
    EXPECT_EQ(q[2].resolve, 1);
    // The 4 given to SYSTEMANIMATION has no influence on the repeats; it plays once like the one
    // before.
    EXPECT_EQ(q[3].repeats, 1);
    // The stance is written at once, 12 being capped at 9, although the guard is busy. That is why
    // q[4] already belongs to WALKTO.
    EXPECT_EQ(guard.engine->stance, 9);
    EXPECT_EQ(q[4].kind, state::ActorOrderKind::walk);
    EXPECT_FLOAT_EQ(q[4].x, 600);
    // WALKTO to a named point makes a second order that turns the actor to the point's angle.
    EXPECT_EQ(q[5].kind, state::ActorOrderKind::angle);
    // The point's -1 is brought into the positive range by a full turn: 2π - 1, about 5.283.
    EXPECT_NEAR(q[5].angle, 2 * 3.14159265f - 1.0f, 1e-5);
    // The speed is a percentage: 150 becomes 1.5.
    EXPECT_FLOAT_EQ(q[6].speed, 1.5f);
    EXPECT_EQ(q[6].speedGiven, 1);
    EXPECT_EQ(q[7].kind, state::ActorOrderKind::idle_defer);
    EXPECT_EQ(q[7].flag, 0);
    // From here on the orders come from the run's end, whose last one sets the deferral flag that
    // IDLE_OFF had cleared back to 1.
    EXPECT_EQ(q[8].kind, state::ActorOrderKind::idle);
    EXPECT_EQ(q[10].kind, state::ActorOrderKind::idle_defer);
    EXPECT_EQ(q[10].flag, 1);
    run("ACTORSETSTATE(\"guard\", -3)\n");
    // The lower end of the clamp: -3 becomes 0.
    EXPECT_EQ(guard.engine->stance, 0);
}

// Everything in a script runs within one tick, so the asserts see the net result of command pairs
// such as disabling and re-enabling the hero.
TEST_F(Scriptlets, ObjectWordsAndTheAmmunitionMerge) {
    ScriptObject& hero = object("nato");
    ScriptObject& box = object("box", state::ObjectKind::active_anim);
    intVar(box, "state", 0);
    intVar(box, "pos_x", 10);
    intVar(box, "pos_y", 10);
    ScriptObject& held = object("clip1", state::ObjectKind::item);
    ScriptObject& given = object("clip2", state::ObjectKind::item);
    // The clips agree in kind and classic_id, which is what lets the second be merged into the
    // first.
    for (ScriptObject* clip : {&held, &given}) {
        intVar(*clip, "kind", 10);
        intVar(*clip, "classic_id", 44);
        intVar(*clip, "place", 0);
        EXPECT_TRUE(setObjectVar(*clip, "owner", {ScriptValue::ofString(""), VarKind::string}));
    }
    intVar(held, "count", 3);
    intVar(given, "count", 4);
    run("ASSIGN_ITEM(\"nato\", \"clip1\")\nASSIGN_ITEM(\"nato\", \"clip2\")\nIMPULSEOBJECT(\"box\", 0)\n"
        "ABA_MOVE(\"box\", 10, 10, 5)\nDISABLEOBJECT(\"nato\")\nDISABLEOBJECT(\"nato\", 0)\n");
    // 3 held + 4 given = 7: assigning the second clip adds its count to the one already carried.
    EXPECT_EQ(intOf(held, "count"), 7);
    EXPECT_EQ(intOf(held, "place"), 1);
    // The emptied clip is taken out of play on both sides, in the engine record and in the script
    // object.
    EXPECT_EQ(given.engine->disabled, 1);
    EXPECT_EQ(given.active, 0);
    EXPECT_EQ(intOf(box, "state"), 1);
    // The box already stood at (10, 10), so a move to that same place does not start.
    EXPECT_EQ(box.engine->aba_move.moving, 0);
    EXPECT_EQ(hero.active, 1);
    // This target differs from the current position, so a move does begin; ABA_POS then sets the
    // position outright and the move is gone by the end of the tick.
    run("ABA_MOVE(\"box\", 13, 14, 5)\nABA_POS(\"box\", 1, 2)\nDELETEOBJECT(\"box\")\n");
    EXPECT_EQ(intOf(box, "pos_x"), 1);
    EXPECT_EQ(box.engine->aba_move.moving, 0);
    EXPECT_EQ(box.engine->disabled, 1);
}

// The first half checks which use animations are queued and what PLACE keeps; the second repeats
// placing and walking with skip on, where a walk becomes a direct placement.
TEST_F(Scriptlets, UseAnimationPlaceWalkToAndWeapon) {
    ScriptObject& guard = object("guard");
    ScriptObject& gun = object("gun", state::ObjectKind::weapon);
    ScriptObject& rock = object("rock", state::ObjectKind::item);
    ScriptObject& gone = object("gone", state::ObjectKind::item);
    // Gun alone gets a use_anim. Rock has none and gone is disabled, giving the three cases that
    // USEANIMATION tells apart.
    EXPECT_TRUE(setObjectVar(gun, "use_anim", {ScriptValue::ofString("aim"), VarKind::string}));
    gone.engine->disabled = 1;
    library.points = {{"door", 600, 420, 0.5f}, {"", 5, 6, 0}};
    // Starts at 1 so the two forms of PLACE can be told apart: the call with -1 leaves it, the
    // call without that argument sets it to 0.
    guard.engine->second_walk_grid = 1;
    // A place drops the orders queued before it.
    run("PLACE(\"guard\", \"door\", -1)\nUSEANIMATION(\"guard\", \"gun\")\nUSEANIMATION(\"guard\", \"rock\")\n"
        "USEANIMATION(\"guard\", \"gone\")\nWEAPON(\"guard\", \"rifle\", 1)\n");
    // The first use animation plays at once; the next waits for it.
    EXPECT_EQ(guard.engine->current_animation, "aim");
    EXPECT_EQ(guard.engine->anim_blocking, 1);
    const auto& q = guard.engine->order_queue;
    ASSERT_GE(q.size(), 2u);
    // Rock has no use_anim and is still queued, under the name n/a. The disabled item queues
    // nothing, so the run's closing order follows directly.
    EXPECT_EQ(q[0].name, "n/a");
    EXPECT_EQ(q[1].kind, state::ActorOrderKind::idle);  // the run's end
    EXPECT_EQ(guard.engine->second_walk_grid, 1);
    // Reduced to moved or not moved, since the exact coordinates are not the concern here.
    EXPECT_FLOAT_EQ(positionOf(guard).x != 0.0f ? 1.0f : 0.0f, 1.0f);
    EXPECT_EQ(guard.engine->shown_weapon.model, "rifle");
    // The third argument of WEAPON sets the stance; leaving out name and stance, as below, hides
    // the weapon and returns it to 0.
    EXPECT_EQ(guard.engine->stance, 1);
    (void)rock;

    // Leftovers of the first run would hide whether the skipped script queued anything.
    guard.engine->order_queue.clear();
    library.scripts["walk"] = "PLACE(\"guard\", \"door\")\nWALKTO(\"guard\", \"\")\nDOLLY()\nWEAPON(\"guard\")\n";
    ASSERT_TRUE(requestScriptlet(world, "walk"));
    world.scriptlet_run.skip = 1;
    tick();
    EXPECT_EQ(guard.engine->second_walk_grid, 0);
    // Skipped: placed at the empty-named point, no walk or turn order; the
    // run's three closing orders ran in the same tick.
    EXPECT_TRUE(guard.engine->order_queue.empty());
    EXPECT_TRUE(guard.engine->walk_route.points.empty());
    // DOLLY without arguments takes the same point as the walk, whose x is 5.
    EXPECT_FLOAT_EQ(world.dolly_request.x, 5.0f);
    EXPECT_EQ(world.dolly_request.zoom_present, 0);
    EXPECT_FALSE(guard.engine->shown_weapon.present);
    EXPECT_EQ(guard.engine->stance, 0);
}

TEST_F(Scriptlets, FadeOutReachesBlackOnTheTenthTickAndGoesOnInTheEleventh) {
    run("FADE_OUT()\nSOUND(\"x\")\n");
    // 0 means it has not happened yet, so each variable keeps the first tick on which its
    // condition held.
    int blackOn = 0, wentOn = 0;
    for (int t = 1; t <= 12; ++t) {
        tick();
        // Ticks are counted from the one after the command's own. The test uses >= because
        // repeated float steps may not land on exactly 1.
        if (blackOn == 0 && world.fade_level >= 1.0f) blackOn = t;
        if (wentOn == 0 && !world.sound_queue.empty()) wentOn = t;
    }
    EXPECT_EQ(blackOn, 10);
    EXPECT_EQ(wentOn, 11);
}

TEST_F(Scriptlets, GoInDownStepsTheHeightAtLeastAHundredthATick) {
    ScriptObject& guard = object("guard");
    // A speed of 0 would leave the actor short of its target for good, so the step has a floor of
    // 0.01: 0.02 takes two ticks after the command's own.
    run("ACTOR_GOINDOWN(\"guard\", 0.02, 0)\nSOUND(\"x\")\n");
    EXPECT_FLOAT_EQ(positionOf(guard).z, 0.0f);
    tick();
    EXPECT_FLOAT_EQ(positionOf(guard).z, 0.01f);
    tick();
    EXPECT_FLOAT_EQ(positionOf(guard).z, 0.02f);
    // The tick that reaches the target also releases the next command.
    EXPECT_EQ(world.sound_queue.size(), 1u);
}

// A height step reaches a target closer than itself at once: the wait ends
// in the first tick after the command's.
TEST_F(Scriptlets, GoInDownReachesANearTargetInOneTick) {
    ScriptObject& guard = object("guard");
    // 0.005 is less than the smallest step of 0.01, so the step must stop at the target and not
    // overshoot it.
    run("ACTOR_GOINDOWN(\"guard\", 0.005, 1)\nSOUND(\"x\")\n");
    EXPECT_FLOAT_EQ(positionOf(guard).z, 0.0f);
    EXPECT_TRUE(world.sound_queue.empty());
    tick();
    EXPECT_FLOAT_EQ(positionOf(guard).z, 0.005f);
    EXPECT_EQ(world.sound_queue.size(), 1u);
}

// DIALOG_SHOW with 1 leaves the line as it is; with 0 it takes it off.
TEST_F(Scriptlets, DialogShowZeroTakesTheLineOff) {
    library.dialogs["d"] = {{"Guard", "Halt!", "", {0, 0}, false}};
    run("DIALOG_INIT(0, \"d\")\nDIALOG_DISPLAY(0)\n");
    ASSERT_EQ(world.dialog_line.text, "Halt!");
    // A new run replaces the one still waiting on its line, and the text on screen survives the
    // change.
    run("DIALOG_SHOW(1)\n");
    EXPECT_EQ(world.dialog_line.text, "Halt!");
    run("DIALOG_SHOW(0)\n");
    EXPECT_TRUE(world.dialog_line.text.empty());
}

// The steps build on each other: the running name is overwritten by hand to reach each case, and
// the load count is carried through the whole test.
TEST_F(Scriptlets, RequestsDeferWhileTheDialogRunsAndIgnoreTheRunningName) {
    library.scripts = {{"intro", "DELAY(50)\n"}, {"Dialog", "DELAY(50)\n"}, {"other", "DELAY(50)\n"}};
    ASSERT_TRUE(requestScriptlet(world, "intro"));
    ASSERT_TRUE(requestScriptlet(world, "Intro"));
    // Intro differs from the running name by case alone, so it is ignored without a load.
    EXPECT_EQ(library.loads, 1);
    EXPECT_EQ(world.scriptlet_run.name, "intro");

    // Writing the name directly puts the run in the deferring state without needing a script
    // called dialog.
    world.scriptlet_run.name = "dialog";
    ASSERT_TRUE(requestScriptlet(world, "intro"));
    ASSERT_TRUE(requestScriptlet(world, "INTRO"));
    ASSERT_TRUE(requestScriptlet(world, "other"));
    // INTRO repeats a name already waiting, case aside, so the list keeps one entry for it and the
    // order of arrival.
    EXPECT_EQ(world.requested_scriptlets, (std::vector<std::string>{"intro", "other"}));
    EXPECT_EQ(library.loads, 1);

    // Only "dialog" byte for byte defers.
    world.scriptlet_run.name = "Dialog";
    ASSERT_TRUE(requestScriptlet(world, "other"));
    EXPECT_EQ(world.scriptlet_run.name, "other");

    EXPECT_EQ(requestScriptlet(world, "missing").error(), Error::NotFound);
    EXPECT_EQ(world.scriptlet_cache.count("missing"), 0u);
    EXPECT_EQ(requestScriptlet(world, "missing").error(), Error::NotFound);
    // One load for intro, one for other and two for missing: a failure is not cached, so the
    // second attempt asks the library again.
    EXPECT_EQ(library.loads, 4);

    library.scripts["off"] = "SOUND(\"x\")\n";
    library.disabled["off"] = true;
    ASSERT_TRUE(requestScriptlet(world, "off"));
    ASSERT_TRUE(requestScriptlet(world, "off"));
    // A disabled scriptlet is cached like another, hence one load for two requests. Both succeed,
    // yet neither starts it nor displaces the current run.
    EXPECT_EQ(library.loads, 5);
    EXPECT_TRUE(world.sound_queue.empty());
    EXPECT_EQ(world.scriptlet_run.name, "other");

    state::World caller;
    world.calling_world = &caller;
    // The request fails although intro is cached in this world: with a calling world set, the
    // request is handled there, and that one has no scripts.
    EXPECT_EQ(requestScriptlet(world, "intro").error(), Error::NotFound);
    EXPECT_EQ(caller.scriptlet_cache.size(), 0u);
}

// Follows several runs in a chain to show who goes next at an end: the add-on has precedence, then
// the first waiting name.
TEST_F(Scriptlets, TheRunsEndStartsTheAddOnOrTheFirstRequestedName) {
    library.scripts = {{"aaa", "ADDONSCRIPTLET(\"bbb\")\n"}, {"bbb", "DELAY(1)\n"}, {"ccc", "DELAY(1)\n"}};
    world.requested_scriptlets = {"ccc"};
    ASSERT_TRUE(requestScriptlet(world, "aaa"));
    tick();
    // Started in the tick the first run ended; its commands run from the next.
    EXPECT_EQ(world.scriptlet_run.name, "bbb");
    EXPECT_EQ(world.scriptlet_run.next, 0u);
    // DELAY(1) takes ticks 1 to 3 of bbb; its end then takes ccc from the waiting list.
    tick(3);
    EXPECT_EQ(world.scriptlet_run.name, "ccc");
    // The library has no script of this name. Its failure ends the matter for that tick: nothing
    // starts and gone is still waiting.
    world.addon_scriptlet = "xy";
    LogCapture capture;
    setLogLevel(LogLevel::warn);
    world.requested_scriptlets = {"gone"};
    tick(3);
    EXPECT_EQ(world.scriptlet_run.running, 0);
    EXPECT_EQ(world.requested_scriptlets, std::vector<std::string>{"gone"});
    ASSERT_TRUE(requestScriptlet(world, "aaa"));
    // One tick for aaa, three for bbb, whose end tries gone, and one to spare. The failed name is
    // removed with a warning, so it is not tried at later ends.
    tick(5);
    EXPECT_TRUE(world.requested_scriptlets.empty());
    EXPECT_TRUE(capture.contains("warning: scriptlet gone: NotFound")) << capture.text();
}

// Each DIALOG_DISPLAY holds the run until its line closes, so the test closes lines by hand and
// examines them one at a time.
TEST_F(Scriptlets, DialogLinesShowTheirPagesAndVoices) {
    library.dialogs["meet.dlg"] = {{"Guard", "Halt!", "v1", {2, 5}, true},
                                   {"Guard", "  ...  ", "v2", {0, 0}, false},
                                   {"Tom", std::string(45, 'a'), "", {0, 0}, false}};
    run("DIALOG_INIT(0, \"meet.dlg\")\nDIALOG_DISPLAY(0)\nDIALOG_DISPLAY(1)\nDIALOG_DISPLAY(2)\nDIALOG_DISPLAY(3)\n"
        "SOUND(\"end\")\n");
    EXPECT_EQ(world.dialog_line.text, "Halt!");
    // Shown by a run not named "dialog": no camera.
    EXPECT_EQ(world.dialog_camera_point.present, 0);
    // The shortest showing time: five characters would be over much sooner at the rate seen in the
    // 45-character line.
    EXPECT_DOUBLE_EQ(world.dialog_box.total_time, 2.0);
    EXPECT_EQ(world.voice_queue, std::vector<std::string>{"v1"});
    // Stands in for the box closing, which is what the waiting command looks for.
    world.dialog_text_shown = 0;
    tick();
    EXPECT_EQ(world.dialog_line.text, "  ...  ");
    EXPECT_DOUBLE_EQ(world.dialog_box.total_time, 2.0);
    // The line of dots names v2, but no voice is queued for it.
    EXPECT_EQ(world.voice_queue.size(), 1u);
    world.dialog_text_shown = 0;
    tick();
    // 45 characters at 15 a second give 3 seconds, above the minimum of 2.
    EXPECT_DOUBLE_EQ(world.dialog_box.total_time, 3.0);
    EXPECT_EQ(world.voice_queue.size(), 1u);
    world.dialog_text_shown = 0;
    tick();
    // An index equal to the line count does nothing: the run ends.
    EXPECT_EQ(world.sound_queue.size(), 1u);
    // One load served all the displays: the lines stay in memory after DIALOG_INIT.
    EXPECT_EQ(library.dialogLoads, 1);
}

TEST_F(Scriptlets, TheDialogLineTimerTurnsPagesAndClosesTheBox) {
    library.dialogs["d"] = {{"Guard", "Halt!", "", {0, 0}, false}};
    run("DIALOG_INIT(0, \"d\")\nDIALOG_DISPLAY(0)\nSOUND(\"end\")\n");
    // 2.5 seconds of one page: 76 steps of the timer, the first in the
    // command's own tick.
    int ticks = 0;
    // The bound keeps a timer that does not finish from hanging the test.
    while (world.dialog_text_shown != 0 && ticks < 200) {
        tick();
        ++ticks;
    }
    // run() has already used the first of the 76 steps, so 75 remain to be counted here.
    EXPECT_EQ(ticks, 75);
    // The script sees the closed box one tick after the timer ends, which is when the text goes
    // and SOUND runs.
    tick();
    EXPECT_TRUE(world.dialog_line.text.empty());
    EXPECT_EQ(world.sound_queue.size(), 1u);
}

// Gives all 256 byte values one width, so row lengths can be worked out by counting bytes.
std::array<std::int32_t, 256> widths(std::int32_t each) {
    std::array<std::int32_t, 256> w{};
    w.fill(each);
    return w;
}

TEST(DialogBox, RowsPagesAndTheirTimes) {
    state::DialogBox box;
    // Without a width table nothing can be measured, so the whole text forms one row on one page.
    layoutDialogText(box, nullptr, "any text at all");
    EXPECT_EQ(box.page_count, 1u);
    EXPECT_EQ(box.pages[0], (state::DialogPage{0, 15, 0, 0, 15, 1}));

    const auto w = widths(11);  // 10 pixels a byte: 39 bytes a row
    // A 60-byte word is longer than the 39 bytes of a row but holds no space, so it stays whole on
    // one row.
    layoutDialogText(box, &w, std::string(60, 'x'));
    EXPECT_EQ(box.page_count, 1u);
    EXPECT_EQ(box.pages[0].first_end, 60u);

    // Three pages of two 30-byte words a row.
    std::string three;
    // Each word with its space is 31 bytes. Two words need 61, more than a row's 39, so each row
    // takes one word and six words fill three pages.
    for (int i = 0; i < 6; ++i) three += std::string(30, char('a' + i)) + " ";
    layoutDialogText(box, &w, three);
    ASSERT_EQ(box.page_count, 3u);
    // The first row is bytes 0 to 30, the second 31 to 61, and the page ends at 62, past the
    // trailing space.
    EXPECT_EQ(box.pages[0], (state::DialogPage{0, 30, 31, 61, 62, 2}));
    EXPECT_EQ(box.pages[2].end, three.size());
    timeDialogPages(box, three.size(), 6.0);
    EXPECT_FLOAT_EQ(box.page_times[0], 62.0f / 186.0f * 6.0f);
    EXPECT_FLOAT_EQ(box.page_times[1], 62.0f / 186.0f * 6.0f);
    // The last page takes what the others left of the 6 seconds, plus half a second: 6 - 2 - 2 +
    // 0.5 = 2.5.
    EXPECT_NEAR(box.page_times[2], 6.0f - 2 * (62.0f / 186.0f * 6.0f) + 0.5f, 1e-5);

    // More than 32 rows: laid out up to the end of the 16th page.
    std::string many;
    for (int i = 0; i < 40; ++i) many += std::string(30, 'w') + " ";
    layoutDialogText(box, &w, many);
    EXPECT_EQ(box.page_count, 16u);
    // 16 pages of two rows of 31 bytes end at 992; the last eight of the 40 words are not laid
    // out.
    EXPECT_EQ(box.pages[15].end, 32u * 31u);
}

// Cells of 8 pixels; the area covers the middle cell (1, 1) of a 3 × 3 grid.
data::WalkMap grid3(const std::vector<std::int16_t>& heights, const std::vector<std::uint8_t>& walkable) {
    data::WalkMap map;
    map.width = 3;
    map.height = 3;
    map.present = true;
    // Cells go in row by row, so index 4 is the middle one. Both vectors need nine entries; the
    // second supplies the flags, whose lowest bit means walkable.
    for (std::size_t i = 0; i < 9; ++i) map.cells.push_back({static_cast<std::uint16_t>(heights[i]), walkable[i]});
    return map;
}

// The middle cell is opened with different neighbours around it. The area is stored as Gate and
// asked for in other cases, so the name match ignores case.
TEST(AreaWalk, NewCellsTakeTheMostFrequentNeighbourHeight) {
    const std::vector<std::array<float, 3>> middle{{8, 8, 0}, {16, 8, 0}, {16, 16, 0}, {8, 16, 0}};
    state::World world;
    world.geometry.areas.push_back({"Gate", middle, {}});
    world.geometry.walkMap = grid3({3, 5, 5, 3, 0, 0, 0, 0, 0}, {1, 1, 1, 1, 0, 0, 0, 0, 0});
    ASSERT_TRUE(setAreaWalkable(world, "gate", true, 0));
    // Among the walkable neighbours 3 and 5 both occur twice, and the tie gives 3. The four zeros
    // are more numerous but not walkable, so they do not count.
    EXPECT_EQ(world.geometry.walkMap.cells[4].value, 3);
    EXPECT_EQ(world.geometry.walkMap.cells[4].flags & 1, 1);

    // Walkable cells keep their heights; a walkable neighbour of height 0 leaves 0.
    world.geometry.walkMap = grid3({3, 0, 5, 0, 7, 0, 0, 0, 0}, {1, 1, 1, 0, 1, 0, 0, 0, 0});
    ASSERT_TRUE(setAreaWalkable(world, "GATE", true, 0));
    EXPECT_EQ(world.geometry.walkMap.cells[4].value, 7);
    // Now 3, 0 and 5 occur once each.
    world.geometry.walkMap = grid3({3, 0, 5, 0, 0, 0, 0, 0, 0}, {1, 1, 1, 0, 0, 0, 0, 0, 0});
    ASSERT_TRUE(setAreaWalkable(world, "gate", true, 0));
    EXPECT_EQ(world.geometry.walkMap.cells[4].value, 0);
}

// A rule is keyed by area name, case ignored, and layer; setting the same key again overwrites the
// rule.
TEST(AreaWalk, OneRulePerNameAndLayer) {
    const std::vector<std::array<float, 3>> middle{{8, 8, 0}, {16, 8, 0}, {16, 16, 0}, {8, 16, 0}};
    state::World world;
    world.geometry.areas.push_back({"gate", middle, {}});
    world.geometry.walkMap = grid3({1, 1, 1, 1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1, 1, 1, 1});
    ASSERT_TRUE(setAreaWalkable(world, "gate", false, 0));
    ASSERT_TRUE(setAreaWalkable(world, "GATE", false, 0));
    ASSERT_EQ(world.area_walk_rules.size(), 1u);
    EXPECT_EQ(world.geometry.walkMap.cells[4].flags & 1, 0);
    // Reverses the existing rule in place: the count stays 1 and only the allowed value changes.
    ASSERT_TRUE(setAreaWalkable(world, "gate", true, 0));
    ASSERT_EQ(world.area_walk_rules.size(), 1u);
    EXPECT_EQ(world.area_walk_rules[0].allowed, 1);
    // Layers 2 and -1 are new keys for the same area, which brings the count to 3.
    ASSERT_TRUE(setAreaWalkable(world, "gate", false, 2));
    ASSERT_TRUE(setAreaWalkable(world, "gate", false, -1));
    EXPECT_EQ(world.area_walk_rules.size(), 3u);
    EXPECT_EQ(world.geometry.walkMap.cells[4].flags & 1, 0);
    // Unknown areas and the missing second grid record nothing.
    ASSERT_TRUE(setAreaWalkable(world, "nowhere", false, 0));
    ASSERT_TRUE(setAreaWalkable(world, "gate", false, 1));
    EXPECT_EQ(world.area_walk_rules.size(), 3u);
}

}  // namespace
}  // namespace halvren::world
