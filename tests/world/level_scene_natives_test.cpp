/*
 * Checks the script natives of the level scene by calling each body against a real World and
 * comparing its answer, printed as text, with the state it leaves behind. The fixture registers
 * the natives, serves dialogs from a map and offers helpers that make objects, read their
 * variables and imitate a script call. Level loads are the part where order counts: a load records
 * the call serial, and later natives defer or act depending on whether that serial is still the
 * current one. Other tests swap runtimes between two Worlds, so that calls and scene requests
 * cross from one to the other. The last test runs the bodies with no World at all.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/config/tuning.h"
#include "base/log.h"
#include "base/program_random.h"
#include "battle/texts/combat_text_color.h"
#include "battle/state/battle_state.h"
#include "core/natives/natives.h"
#include "rules/rules.h"
#include "script/runtime/native_bodies.h"
#include "script/runtime/runtime.h"
#include "script/runtime/trait_calls.h"
#include "support/script_rig.h"
#include "world/interact/dialog_start.h"
#include "world/natives/level_deferral.h"
#include "world/tick/placement.h"
#include "world/view/screen_point.h"

namespace halvren::world {
namespace {

using script::ScriptValue;
using script::VarKind;
using script::runtime::ScriptObject;

// Shorthands that keep the argument lists in the tables below readable. The kind matters as much
// as the value: several natives ignore s("1") where they accept i(1).
ScriptValue s(const char* text) { return ScriptValue::ofString(text); }
ScriptValue i(std::int32_t value) { return ScriptValue::ofInt(value); }

// A World with its natives registered and dialogs served by name.
class WorldNatives : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(core::registerNatives(*world.runtime, &world));
        // The dialog callback captures nothing, so it finds the map through this pointer. Tests
        // can fill dialogs after SetUp, because the lookup happens when a dialog is asked for.
        world.data_source.state = &dialogs;
        world.data_source.dialog = [](void* state, std::string_view name,
                                      std::uint32_t) -> Result<std::vector<data::DialogueLine>> {
            auto& lines = *static_cast<std::map<std::string, std::vector<data::DialogueLine>>*>(state);
            auto found = lines.find(std::string(name));
            // An unlisted name is an error, while a listed name with no lines is a valid, empty
            // dialog. The dialog test depends on that difference.
            if (found == lines.end()) return Error::NotFound;
            return found->second;
        };
    }
    void TearDown() override { rules::resetRules(); }

    // The native's own answer, its error included.
    std::string call(std::string_view name, std::vector<ScriptValue> args, ScriptObject* self = nullptr) {
        // The body is called directly, without starting a script function, so the call depth and
        // serial stay as they are unless a test uses enterCall.
        script::runtime::NativeFunction body = script::runtime::findNativeBody(name);
        // A misspelt native name shows up as a failed text comparison instead of a call through a
        // null pointer.
        if (body == nullptr) return "no body";
        auto answer = body(&world, *world.runtime, self, args.data(), static_cast<std::uint32_t>(args.size()));
        // A native that fails gives the error's name, so an expected "0" also proves that the
        // native returned a value and not an error.
        return answer ? test::valueString(*answer) : std::string(errorName(answer.error()));
    }

    // Makes a named script object and gives it an engine record of the wanted kind. The natives
    // look at that kind: an item gets no actor orders, and a plain anim takes no impulse.
    ScriptObject& object(std::string_view name, state::ObjectKind kind = state::ObjectKind::actor) {
        ScriptObject* made = *world.runtime->createObject(name, nullptr);
        world.engineRecords.push_back(std::make_unique<state::WorldObject>());
        // The object holds a plain pointer; engineRecords owns the record. Each record is its own
        // allocation, so the pointer stays good when the vector grows.
        made->engine = world.engineRecords.back().get();
        made->engine->kind = kind;
        return *made;
    }
    // The declared kind is passed apart from the value because it outlives it: a variable declared
    // as float stays float when a native later writes a whole number.
    static void var(ScriptObject& o, std::string_view name, ScriptValue value, VarKind kind) {
        EXPECT_TRUE(script::runtime::setObjectVar(o, name, {value, kind}));
    }
    // The value and, for a float, an "f".
    static std::string varText(ScriptObject& o, std::string_view name) {
        // The lookup result is used unchecked, so the variable must already exist on the object.
        // The suffix is needed because a float 3 prints as "3", just like an int; with it the two
        // read "3f" and "3".
        const ScriptValue& value = script::runtime::findObjectVariable(o, *script::lookupSymbol(name))->value;
        return test::valueString(value) + (value.kind == script::ValueKind::float_ ? "f" : "");
    }

    // A script call under way: the serial as a function start leaves it.
    void enterCall() {
        ++world.runtime->callDepth;
        ++world.runtime->callSerial;
    }
    // Only the depth goes down. The serial keeps its value, so the next enterCall gets a new one
    // and a load asked for earlier no longer belongs to the current call.
    void leaveCall() { --world.runtime->callDepth; }

    // Flattens each deferred call to its kind number and its arguments, with texts in quotes: a
    // deferred PlaceHeroes("gate", 1) reads 1 "gate" 1. The numbers are the enum's own values, so
    // reordering DeferredKind changes the expected strings.
    std::vector<std::string> deferred() const {
        std::vector<std::string> out;
        for (const state::DeferredLevelCall& c : world.deferred_natives) {
            std::string line = std::to_string(static_cast<int>(c.kind));
            for (const ScriptValue& a : c.args) line += " " + test::valueString(a);
            out.push_back(line);
        }
        return out;
    }

    // Declared before world, and so destroyed after it, because world.data_source.state points
    // here.
    std::map<std::string, std::vector<data::DialogueLine>> dialogs;
    state::World world;
};

using Strings = std::vector<std::string>;

// The three rules: nothing pending acts; the same call defers everything;
// a later call drops a second load and acts on the rest.
TEST_F(WorldNatives, LevelCallsDeferInTheCallThatAskedForALevel) {
    // One native call with the answer it must give. Steps run in order and share the World's state
    // within a case.
    struct Step {
        const char* native;
        std::vector<ScriptValue> args;
        bool newCall;  // a function starts before it
        const char* answer;
    };
    // A sequence of steps and the state expected after the last one. Camera snap and fade show
    // whether PlaceHeroes and FadeIn acted or were merely put off.
    struct Case {
        const char* name;
        std::vector<Step> steps;
        const char* levelToLoad;
        Strings deferred;
        std::uint8_t camera_snap;
        float fade;
    };
    // PlaceHeroes tells by its answer which way it went: "0" when deferred, "1" when it acts on a
    // named place. In "a later call" the market load leaves no record and harbor stays pending,
    // yet the fade rises to 1 and the camera snaps. An empty name never becomes pending, so
    // PlaceHeroes acts at once even within the same call.
    const std::vector<Case> cases = {
        {"one call", {{"LEVEL_Load", {s("harbor")}, true, "0"}, {"PlaceHeroes", {s("gate"), i(1)}, false, "0"},
                      {"FadeIn", {}, false, "0"}, {"DisableHeroes", {}, false, "0"}},
         "harbor", {"1 \"gate\" 1", "3", "4"}, 0, 0.0f},
        {"two loads in one call", {{"LEVEL_Load", {s("harbor")}, true, "0"}, {"LEVEL_LoadAB", {s("market")}, false, "0"}},
         "harbor", {"0 \"market\""}, 0, 0.0f},
        {"a later call", {{"LEVEL_Load", {s("harbor")}, true, "0"}, {"LEVEL_Load", {s("market")}, true, "0"},
                          {"FadeIn", {}, false, "0"}, {"PlaceHeroes", {s("gate")}, false, "1"}},
         "harbor", {}, 1, 1.0f},
        {"an empty name", {{"LEVEL_Load", {s("")}, true, "0"}, {"PlaceHeroes", {s("gate")}, false, "1"}}, "", {}, 1, 0.0f},
        {"nothing pending", {{"FadeIn", {}, true, "0"}, {"PlaceHeroes", {i(3)}, false, "0"}}, "", {}, 0, 1.0f},
    };
    for (const Case& c : cases) {
        // The World's results are cleared between cases, but the runtime's serial runs on. That
        // does no harm, since the first step of each case starts a new call.
        world.level_to_load.clear();
        world.deferred_natives.clear();
        world.camera_snap = 0;
        world.fade_level = 0.0f;
        for (const Step& step : c.steps) {
            // Closes the call still open before starting the next, so the depth stays at one while
            // the serial rises. The first step of a case must have newCall set, or the leaveCall
            // after the loop would have no matching enterCall.
            if (step.newCall) {
                if (world.runtime->callDepth != 0) leaveCall();
                enterCall();
            }
            EXPECT_EQ(call(step.native, step.args), step.answer) << c.name << ": " << step.native;
        }
        leaveCall();
        EXPECT_EQ(world.level_to_load, c.levelToLoad) << c.name;
        EXPECT_EQ(deferred(), c.deferred) << c.name;
        EXPECT_EQ(world.camera_snap, c.camera_snap) << c.name;
        EXPECT_EQ(world.fade_level, c.fade) << c.name;
    }
}

// Covers deferral that does not come from a matching serial, and the ownership of the argument
// texts in the deferred list.
TEST_F(WorldNatives, ReplayedCallsDeferAndDeferredTextsAreCopies) {
    world.level_to_load = "harbor";
    // No load was asked for through a native here. The pending level together with the replay flag
    // is enough to make PlaceHeroes defer.
    world.replaying_natives = 1;
    std::string name = "gate";
    ScriptObject& hero = object("nato");
    const ScriptValue ref = script::runtime::referenceTo(hero);
    EXPECT_EQ(call("PlaceHeroes", {ScriptValue::ofString(name), ref}), "0");
    // Same length as "gate", so the characters are overwritten in place. A record that still
    // pointed at this string would print XXXX.
    name = "XXXX";
    // Growing the list keeps each call's values with its own texts.
    for (int k = 0; k < 20; ++k) ASSERT_TRUE(deferLevelCall(world, state::DeferredKind::fade_in, nullptr, 0));
    // The first record must survive twenty more being added, text and object reference alike; the
    // reference prints as the object's name.
    EXPECT_EQ(deferred().front(), "1 \"gate\" \"nato\"");
    EXPECT_EQ(world.deferred_natives.size(), 21u);
}

// An accepted load stores its serial, and LEVEL_LoadAB also raises the after-battle hint. A
// refused name must change neither the pending level nor the hint.
TEST_F(WorldNatives, LoadsKeepTheSerialTheAfterBattleHintAndRefuseUnsafeNames) {
    enterCall();
    EXPECT_EQ(call("LEVEL_LoadAB", {s("harbor")}), "0");
    EXPECT_EQ(world.load_request_serial, world.runtime->callSerial);
    EXPECT_EQ(world.after_battle_hint, 1);
    leaveCall();
    // With harbor still pending, a load from a later call would be dropped for that reason, and
    // the name check would not be what the test sees.
    world.level_to_load.clear();
    world.after_battle_hint = 0;
    enterCall();
    LogCapture capture;
    // A refusal still answers 0, the same as success, so a script cannot tell them apart. The
    // difference shows in the log, which names the native and the level.
    EXPECT_EQ(call("LEVEL_Load", {s("../up")}), "0");
    EXPECT_EQ(call("LEVEL_LoadAB", {s("a/b")}), "0");
    leaveCall();
    EXPECT_EQ(world.level_to_load, "");
    EXPECT_EQ(world.after_battle_hint, 0);
    EXPECT_TRUE(capture.contains("builtin LEVEL_Load: level ../up refused")) << capture.text();
    EXPECT_TRUE(capture.contains("builtin LEVEL_LoadAB: level a/b refused")) << capture.text();
}

// The progress natives work on the "progress" variable of world.level_object. They count in whole
// numbers but write back in the kind the variable was declared with.
TEST_F(WorldNatives, ProgressKeepsItsDeclaredKind) {
    EXPECT_EQ(call("LEVEL_GetAdvVar", {}), "0");  // no level object
    ScriptObject& level = object("stage", state::ObjectKind::level);
    world.level_object = &level;
    EXPECT_EQ(call("LEVEL_GetAdvVar", {}), "0");  // no progress
    var(level, "progress", ScriptValue::ofFloat(2.5f), VarKind::float_);
    EXPECT_EQ(call("LEVEL_GetAdvVar", {}), "2");
    // Counting starts from the whole number just read: 2.5 is taken as 2 and becomes 3, not 3.5,
    // and is stored as a float again.
    EXPECT_EQ(call("LEVEL_IncAdvVar", {}), "0");
    EXPECT_EQ(varText(level, "progress"), "3f");
    // Text is accepted as a number, with spaces around it allowed.
    EXPECT_EQ(call("LEVEL_SetAdvVar", {s(" 7 ")}), "0");
    EXPECT_EQ(varText(level, "progress"), "7f");
    EXPECT_EQ(call("LEVEL_SetAdvVar", {}), "0");  // without an argument nothing changes
    EXPECT_EQ(varText(level, "progress"), "7f");
    // The same variable declared as int on another level object: 4 goes down to 3 and prints
    // without the float mark.
    ScriptObject& other = object("camp", state::ObjectKind::level);
    var(other, "progress", i(4), VarKind::int_);
    world.level_object = &other;
    EXPECT_EQ(call("LEVEL_DecAdvVar", {}), "0");
    EXPECT_EQ(varText(other, "progress"), "3");
    world.level_name = "camp";
    EXPECT_EQ(call("GetLevel", {}), "\"camp\"");
}

// Natives that set small pieces of World state, with the argument forms they ignore.
TEST_F(WorldNatives, SignatureVideoAndInterfaceModes) {
    world.tick = 40;
    struct Case {
        std::vector<ScriptValue> args;
        state::Signature expected;
    };
    // Zero and positive durations switch the signature on from the current tick, 40. A negative
    // duration or a missing argument gives the default Signature instead.
    for (const Case& c : std::vector<Case>{{{i(0)}, {40, 0, 1}}, {{i(-1)}, {}}, {{i(30)}, {40, 30, 1}}, {{}, {}}}) {
        // Starts from ones, so a native that left a field untouched would not pass for one that
        // cleared it.
        world.signature = {1, 1, 1};
        EXPECT_EQ(call("Signature", c.args), "0");
        EXPECT_EQ(world.signature.start_tick, c.expected.start_tick);
        EXPECT_EQ(world.signature.duration, c.expected.duration);
        EXPECT_EQ(world.signature.on, c.expected.on);
    }
    std::string file = "intro.avi";
    EXPECT_EQ(call("AVI_Play", {ScriptValue::ofString(file), i(10), i(20), i(3)}), "0");
    // Overwrites the caller's nine characters in place; the queued video must have its own copy of
    // the name.
    file = "XXXXXXXXX";
    ASSERT_EQ(world.video_queue.size(), 1u);
    EXPECT_EQ(world.video_queue[0].name, "intro.avi");
    EXPECT_EQ(world.video_queue[0].x, 10);
    // The last argument was 3, so it is kept as a flag and not as a number.
    EXPECT_EQ(world.video_queue[0].doubled, 1);

    ScriptObject& safe = object("safe", state::ObjectKind::other);
    // Near misses: one trailing space, one letter short, and the staging mode outside a battle.
    // None may set the safe target. Letter case, by contrast, does not matter, as the next call
    // shows.
    for (const char* mode : {"gui_safebox ", "gui_safebo", "gui_staging"}) {
        EXPECT_EQ(call("GUI_SelectMode", {s(mode)}, &safe), "0");
        EXPECT_EQ(world.safe_target, nullptr) << mode;
    }
    EXPECT_EQ(call("GUI_SelectMode", {s("GUI_SAFEBOX")}, &safe), "0");
    // The target is the object the native was called on, not an argument.
    EXPECT_EQ(world.safe_target, &safe);
    world.inBattle = true;
    // Staging is a field of the battle state, so the mode has something to act on once a battle
    // exists. It needs no calling object.
    world.battle = std::make_unique<battle::state::BattleState>();
    EXPECT_EQ(call("GUI_SelectMode", {s("Gui_Staging")}), "0");
    EXPECT_EQ(world.battle->staging, 1);

    EXPECT_EQ(call("GUI_Disable", {i(2)}), "0");
    // Mode 2 turns on both flags, which the sum checks in one line.
    EXPECT_EQ(world.gui_disabled + world.auto_camera, 2);
    world.panorama_on = 1;
    EXPECT_EQ(call("GUI_Disable", {s("1")}), "0");  // not an int argument
    EXPECT_EQ(world.panorama_on, 1);
    // The int 1 switches the panorama off, where the text "1" just before left it alone.
    EXPECT_EQ(call("GUI_Disable", {i(1)}), "0");
    EXPECT_EQ(world.panorama_on, 0);
    EXPECT_EQ(call("GUI_Disable", {i(0)}), "0");
    EXPECT_EQ(world.gui_disabled, 0);
    // Once the interface is back on, the camera is set to snap.
    EXPECT_EQ(world.camera_snap, 1);
    EXPECT_EQ(call("GUI_Panorama", {i(5)}), "0");
    // Any nonzero argument such as 5 is stored as 1.
    EXPECT_EQ(world.panorama_on, 1);
}

// A scriptlet that cannot be started must not fail the calling script: the native answers 0 and
// the reason goes to the log. With no run going, SetAddonScriptlet tries to start its scriptlet at
// once, hence the second warning.
TEST_F(WorldNatives, AFailingStartScriptletIsLoggedAndAnswersZero) {
    LogCapture capture;
    EXPECT_EQ(call("StartScriptlet", {s("missing")}), "0");
    EXPECT_EQ(call("SetAddonScriptlet", {s("later")}), "0");
    EXPECT_TRUE(capture.contains("warning: scriptlet missing: NotFound")) << capture.text();
    EXPECT_TRUE(capture.contains("warning: scriptlet later: NotFound")) << capture.text();
    // While a run goes the add-on waits in the last World of the calling chain.
    state::World caller;
    world.calling_world = &caller;
    // The run is on in the caller, not in world. The native has to follow calling_world to find it
    // and leave the name there.
    caller.scriptlet_run.running = 1;
    EXPECT_EQ(call("SetAddonScriptlet", {s("later")}), "0");
    EXPECT_EQ(caller.addon_scriptlet, "later");
    EXPECT_EQ(world.addon_scriptlet, "");
    // caller is a local and is destroyed before the fixture's world, so the link must not outlast
    // it.
    world.calling_world = nullptr;
}

// A dialog becomes a scriptlet run made up of DIALOG_INIT with name and file, then one
// DIALOG_DISPLAY for each line, numbered from 0. The run state decides what a request does: start,
// be dropped, or wait.
TEST_F(WorldNatives, DialogsStartAsARunOfOneCommandPerLineAndOneMore) {
    dialogs["empty.dlg"] = {};
    dialogs["talk.dlg"] = {data::DialogueLine{}, data::DialogueLine{}};
    // Writes the current run's commands as one string, each ended by a semicolon, so that order,
    // count and arguments are compared together. Without a scriptlet it gives an empty string.
    auto words = [&] {
        std::string out;
        if (world.scriptlet_run.scriptlet)
            for (const auto& c : world.scriptlet_run.scriptlet->commands) {
                out += c.word;
                for (const auto& a : c.args) out += " " + (a.isNumber ? std::to_string(int(a.number)) : a.text);
                out += ";";
            }
        return out;
    };
    // A file with no lines still starts a run, holding the opening command alone.
    EXPECT_EQ(call("DialogInit", {s("quiet"), s("empty.dlg")}), "0");
    EXPECT_EQ(words(), "DIALOG_INIT quiet empty.dlg;");
    EXPECT_EQ(world.scriptlet_run.name, "dialog");
    EXPECT_EQ(world.scriptlet_run.state_word, 8u);
    EXPECT_EQ(world.scriptlet_run.running, 1);

    // A run going: the request is dropped, said as info.
    setLogLevel(LogLevel::info);
    {
        LogCapture capture;
        EXPECT_EQ(call("Dialog", {s("talk.dlg")}), "0");
        // The run that was already going must be left exactly as it was.
        EXPECT_EQ(words(), "DIALOG_INIT quiet empty.dlg;");
        EXPECT_TRUE(capture.contains("info: dialog talk.dlg: dropped while scriptlet dialog runs")) << capture.text();
    }
    // The drop is logged as info, which is why the level was lowered for that block. It goes back
    // to warn so the setting does not carry over.
    setLogLevel(LogLevel::warn);
    // Ends the run by hand; otherwise this request would be dropped as well.
    world.scriptlet_run = {};
    EXPECT_EQ(call("Dialog", {s("talk.dlg")}), "0");
    // Dialog takes just a file and uses it as the name too. Two lines give three commands.
    EXPECT_EQ(words(), "DIALOG_INIT talk.dlg talk.dlg;DIALOG_DISPLAY 0;DIALOG_DISPLAY 1;");

    // A file that does not load starts nothing and is said.
    world.scriptlet_run = {};
    {
        LogCapture capture;
        EXPECT_EQ(call("Dialog", {s("gone.dlg")}), "0");
        EXPECT_EQ(world.scriptlet_run.running, 0);
        EXPECT_TRUE(capture.contains("warning: dialog gone.dlg: NotFound")) << capture.text();
    }

    // In the appear phase the last one asked for waits for the turn machine.
    world.inBattle = true;
    world.battle = std::make_unique<battle::state::BattleState>();
    // In this phase DialogInit stores the request in pending_dialog and starts nothing. There is a
    // single slot, so "second" replaces "first".
    world.battle->phase = battle::state::BattlePhase::appear;
    EXPECT_EQ(call("DialogInit", {s("first"), s("talk.dlg")}), "0");
    EXPECT_EQ(call("DialogInit", {s("second"), s("empty.dlg")}), "0");
    EXPECT_EQ(world.scriptlet_run.running, 0);
    EXPECT_EQ(world.pending_dialog.set, 1);
    EXPECT_EQ(world.pending_dialog.name, "second");
    EXPECT_EQ(world.pending_dialog.file, "empty.dlg");
    // With this flag set, startDialog really starts the dialog although the phase is still appear.
    // Without it the request would go back to waiting.
    world.battle->appear_dialog_running = 1;
    ASSERT_TRUE(startDialog(world, "second", "empty.dlg"));
    EXPECT_EQ(words(), "DIALOG_INIT second empty.dlg;");
}

// Follows the party fields through the hero natives: engine->hero, engine->in_party, the script
// variable outside_party, and active.
TEST_F(WorldNatives, HeroesInThePartyAreEnabledAndDisabledButTheSelectedOne) {
    ScriptObject& nato = object("nato");
    ScriptObject& mira = object("mira");
    ScriptObject& left = object("left");
    ScriptObject& stranger = object("stranger");
    for (ScriptObject* hero : {&nato, &mira, &left}) {
        hero->engine->hero = 1;
        hero->engine->in_party = 1;
        // left is marked as outside although in_party is set, which makes it the case where the
        // two disagree.
        var(*hero, "outside_party", i(hero == &left ? 1 : 0), VarKind::int_);
    }
    // Stored in capitals while the object is "nato", so the comparison has to ignore letter case.
    world.selected_hero = "NATO";
    EXPECT_EQ(call("DisableHeroes", {}), "0");
    // mira alone is disabled. nato is the selected hero, left counts as outside the party, and
    // stranger is no hero.
    EXPECT_EQ(std::vector<int>({nato.active, mira.active, left.active, stranger.active}), std::vector<int>({1, 0, 1, 1}));
    EXPECT_EQ(call("GUI_IsHero", {s("mira")}), "0");
    EXPECT_EQ(call("GUI_IsHero", {s("nato")}), "1");
    EXPECT_EQ(call("GUI_IsHero", {s("stranger")}), "0");
    EXPECT_EQ(call("EnableHeroes", {}), "0");
    EXPECT_EQ(mira.active, 1);
    EXPECT_EQ(call("GUI_GetSelectedHero", {}), "\"NATO\"");

    EXPECT_EQ(call("HERO_EnableEnumerate", {s("mira"), i(0)}), "0");
    EXPECT_EQ(mira.engine->in_party, 0);
    // The two fields move in opposite directions: taking mira out of the party clears in_party and
    // sets outside_party.
    EXPECT_EQ(varText(mira, "outside_party"), "1");
    EXPECT_EQ(call("HERO_EnableEnumerate", {s("stranger"), i(1)}), "0");  // not a hero
    EXPECT_EQ(stranger.engine->in_party, 0);
    // Without the second argument the call is ignored and mira stays out.
    EXPECT_EQ(call("HERO_EnableEnumerate", {s("mira")}), "0");  // one argument
    EXPECT_EQ(mira.engine->in_party, 0);

    // In an area: only placed, enabled party members count.
    const state::Vec2 at = screenPosOf(world, nato);
    // A square ten units wide centred on nato's own screen point, so position is never the reason
    // for a miss in the checks below.
    world.geometry.areas.push_back(
        {"yard", {{at.x - 5, at.y - 5, 0}, {at.x + 5, at.y - 5, 0}, {at.x + 5, at.y + 5, 0}, {at.x - 5, at.y + 5, 0}}, {}});
    EXPECT_EQ(call("HeroInArea", {s("yard")}), "0");  // nobody placed
    nato.engine->placed = 1;
    // Being placed was the one thing lacking. Area names ignore letter case.
    EXPECT_EQ(call("HeroInArea", {s("YARD")}), "1");
    EXPECT_EQ(world.actors.size(), 4u);
    // nato still stands inside the area, but a disabled hero does not count.
    nato.active = 0;
    EXPECT_EQ(call("HeroInArea", {s("yard")}), "0");
    EXPECT_EQ(call("HeroInArea", {s("nowhere")}), "0");
}

// A component whose function answers, in this World and in a kept one.
TEST_F(WorldNatives, ObjectCallsAnswerTheirValueButActorCallsZero) {
    // Answer returns a plain value. Relay also calls a native, which shows which World a
    // function's scene requests reach.
    test::ScriptRig rig(
        "component Keeper { fn Answer(who) { return 42; } fn Relay() { SetAddonScriptlet(\"next\"); return 7; } }");
    ASSERT_TRUE(rig.ok()) << rig.error;
    // The natives its code calls serve the kept World it will become.
    state::World kept;
    ASSERT_TRUE(core::registerNatives(*rig.runtime, &kept));
    rig.linkCalls();
    // The rig's runtime stands in for this World's.
    std::unique_ptr<script::runtime::ScriptRuntime> own = std::move(world.runtime);
    // The runtime moves by pointer, so the objects in it stay where they are and the host
    // reference below remains valid after each swap.
    world.runtime = std::move(rig.runtime);
    ScriptObject& host = *rig.host;
    const std::string keeper(host.name);
    // GO_RunFun takes object, function and then arguments, and passes on what the function
    // returned. Actor_GORunFun puts an actor's name in front and answers 0.
    EXPECT_EQ(call("GO_RunFun", {ScriptValue::ofString(keeper), s("Answer"), s("me")}), "42");
    EXPECT_EQ(call("Actor_GORunFun", {s("nato"), ScriptValue::ofString(keeper), s("Answer")}), "0");
    EXPECT_EQ(call("GO_RunFun", {s("nobody"), s("Answer")}), "0");

    // A kept level's World answers by the level's name; it calls back into this one while it runs.
    kept.runtime = std::move(world.runtime);
    world.runtime = std::move(own);
    ASSERT_TRUE(core::registerNatives(*world.runtime, &world));
    // State behind the lookup hook: the World to hand out and the name last asked for, so the test
    // can tell that the hook was used.
    struct Lookup {
        state::World* kept;
        std::string asked;
    } lookup{&kept, {}};
    world.other_world_view = &lookup;
    world.other_world_lookup = [](void* view, std::string_view name, std::uint32_t) -> Result<state::World*> {
        auto& l = *static_cast<Lookup*>(view);
        l.asked = std::string(name);
        return l.kept;
    };
    // The object now lives in kept's runtime and not in world's. The native therefore asks the
    // hook, using the object's name as the level's name, and runs the function over there.
    EXPECT_EQ(call("GO_RunFun", {ScriptValue::ofString(keeper), s("Answer"), s("me")}), "42");
    EXPECT_EQ(lookup.asked, keeper);
    // The back link exists only for the length of the call. Left set, it would send later requests
    // from kept to the wrong place.
    EXPECT_EQ(kept.calling_world, nullptr);
    // While the kept level's function runs, its scene requests come here.
    world.scriptlet_run.running = 1;
    // Relay's SetAddonScriptlet gets kept as its World, follows calling_world to this one, finds a
    // run going and leaves "next" here, while 7 travels back as the answer.
    EXPECT_EQ(call("GO_RunFun", {ScriptValue::ofString(keeper), s("Relay")}), "7");
    EXPECT_EQ(world.addon_scriptlet, "next");
    EXPECT_EQ(kept.addon_scriptlet, "");
    EXPECT_EQ(kept.calling_world, nullptr);
    world.scriptlet_run.running = 0;
    // Cleared after an error too.
    EXPECT_EQ(call("GO_RunFun", {ScriptValue::ofString(keeper), s("NoSuchFunction")}), "0");
    EXPECT_EQ(kept.calling_world, nullptr);
    // Without the hook an object missing from this runtime is simply unknown, and the answer is 0.
    world.other_world_lookup = nullptr;
    EXPECT_EQ(call("GO_RunFun", {ScriptValue::ofString(keeper), s("Answer")}), "0");
    world.runtime = std::move(kept.runtime);
    // The assignment before this one returned the runtime with the Keeper object to world and left
    // kept's pointer null. kept gets an empty runtime so that it does not end its life without
    // one.
    kept.runtime = std::make_unique<script::runtime::ScriptRuntime>();
}

// An order needs an actor to carry it out and a target that exists. An unknown target or an item
// in the actor's place adds nothing, though the answer is 0 each time.
TEST_F(WorldNatives, QueuedObjectCallsBecomeOrdersOfTheActor) {
    ScriptObject& nato = object("nato");
    object("door", state::ObjectKind::other);
    ScriptObject& crate = object("crate", state::ObjectKind::item);
    nato.engine->order_wait = 5;  // busy: the order stays queued
    EXPECT_EQ(call("Actor_QueueGOScriptFunc", {s("nato"), s("door"), s("Open")}), "0");
    EXPECT_EQ(call("Actor_QueueGOScriptFunc", {s("nato"), s("nowhere"), s("Open")}), "0");
    EXPECT_EQ(call("Actor_QueueGOScriptFunc", {s("crate"), s("door"), s("Open")}), "0");
    // Of the three calls only nato's request for the door is left.
    ASSERT_EQ(nato.engine->order_queue.size(), 1u);
    EXPECT_EQ(nato.engine->order_queue[0], state::ActorOrder::call("door", "Open"));
    EXPECT_TRUE(crate.engine->order_queue.empty());
    // The native runs the queue at once: the call goes unless the actor is busy.
    nato.engine->order_queue.clear();
    nato.engine->order_wait = 0;
    EXPECT_EQ(call("Actor_QueueGOScriptFunc", {s("nato"), s("door"), s("Open")}), "0");
    EXPECT_TRUE(nato.engine->order_queue.empty());
}

// PlayRandomSound2D uses the program's random state twice: first for the optional chance, then,
// reseeded with the tick, for the piece. In one tick the same list therefore gives the same sound.
TEST_F(WorldNatives, RandomSoundsPickByTheTickAndAtMostTenPieces) {
    world.tick = 77;
    auto pick = [&](std::uint32_t before, const char* names) {
        // Sets a different state beforehand, so equal results for 1 and 999 show that the earlier
        // state has no influence on the pick.
        programRandomState() = before;
        world.sound_queue.clear();
        EXPECT_EQ(call("PlayRandomSound2D", {i(10), i(20), s(names)}), "0");
        // "none" means nothing was queued, which differs from an entry with an empty name.
        return world.sound_queue.empty() ? std::string("none") : world.sound_queue[0].name;
    };
    const std::string first = pick(1, "a,b,c");
    EXPECT_EQ(pick(999, "a,b,c"), first);
    EXPECT_EQ(world.sound_queue[0].x, 10.0f);
    EXPECT_EQ(world.sound_queue[0].positional, 1);
    // The draw after seeding with the tick picks the piece.
    const std::uint32_t seeded = randomStep(77u);
    const std::size_t index = static_cast<std::size_t>(randomValue(seeded)) % 3;
    // The list is split at the commas and nothing is trimmed: ", b," has three pieces, two of them
    // empty and one with its leading space.
    const std::vector<std::string> pieces = {"", " b", ""};
    EXPECT_EQ(pick(5, ", b,"), pieces[index]);
    // Eleven names: only ten can be picked.
    const std::size_t ofTen = static_cast<std::size_t>(randomValue(seeded)) % 10;
    // Each name is its own index, so the queued name shows directly which piece was drawn. The
    // eleventh, "10", lies outside the draw's range of 0 to 9.
    EXPECT_EQ(pick(5, "0,1,2,3,4,5,6,7,8,9,10"), std::to_string(ofTen));
    // A chance of one in c plays when the draw before the seeding divides by c.
    programRandomState() = 0;
    // Works out the expected outcome with the same random functions, starting from state 0 and a
    // chance of one in 4, so the test holds whichever way the draw falls.
    const bool plays = randomValue(randomStep(0)) % 4 == 0;
    world.sound_queue.clear();
    EXPECT_EQ(call("PlayRandomSound2D", {i(1), i(2), s("x"), i(4)}), "0");
    EXPECT_EQ(world.sound_queue.size(), plays ? 1u : 0u);
    world.sound_queue.clear();
    EXPECT_EQ(call("PlayRandomSound2D", {s("1"), i(2), s("x")}), "0");  // not an int
    EXPECT_EQ(call("PlayRandomSound2D", {i(1), i(2)}), "0");
    EXPECT_TRUE(world.sound_queue.empty());
}

// A sound is positional only when the second argument is the int 1; the text "1" still plays, but
// without a position. An empty name queues nothing, so three calls leave two entries.
TEST_F(WorldNatives, PlaySoundComesFromTheCallersScreenPoint) {
    ScriptObject& torch = object("torch", state::ObjectKind::anim);
    var(torch, "pos_x", i(120), VarKind::int_);
    var(torch, "pos_y", i(45), VarKind::int_);
    EXPECT_EQ(objectScreenPoint(world, torch).point, (state::Vec2{120.0f, 45.0f}));
    EXPECT_EQ(call("PlaySound", {s("fire"), i(1)}, &torch), "0");
    EXPECT_EQ(call("PlaySound", {s("fire"), s("1")}, &torch), "0");
    EXPECT_EQ(call("PlaySound", {s("")}, &torch), "0");
    ASSERT_EQ(world.sound_queue.size(), 2u);
    EXPECT_EQ(world.sound_queue[0].x, 120.0f);
    EXPECT_EQ(world.sound_queue[0].y, 45.0f);
    EXPECT_EQ(world.sound_queue[0].positional, 1);
    EXPECT_EQ(world.sound_queue[1].positional, 0);
}

// Ambient_New needs its four arguments and a name not yet in use. "well" keeps its old kind and
// "rain", which lacks a sound, is never made.
TEST_F(WorldNatives, AmbientObjectsShareOneClassAndNeverTakeAName) {
    object("well", state::ObjectKind::other);
    std::string sound = "water";
    EXPECT_EQ(call("Ambient_New", {s("brook"), i(3), ScriptValue::ofFloat(4.5f), ScriptValue::ofString(sound)}), "0");
    // Same length as "water", so the text is overwritten where it stands and the object must hold
    // its own copy.
    sound = "XXXXX";
    EXPECT_EQ(call("Ambient_New", {s("wind"), i(0), i(0), s("gust")}), "0");
    EXPECT_EQ(call("Ambient_New", {s("well"), i(0), i(0), s("splash")}), "0");
    EXPECT_EQ(call("Ambient_New", {s("rain"), i(0), i(0)}), "0");
    ScriptObject* brook = script::runtime::objectByName(*world.runtime, "brook");
    ScriptObject* wind = script::runtime::objectByName(*world.runtime, "wind");
    ASSERT_NE(brook, nullptr);
    ASSERT_NE(wind, nullptr);
    EXPECT_EQ(script::runtime::objectByName(*world.runtime, "rain"), nullptr);
    EXPECT_EQ(brook->cls, wind->cls);
    // The class is kept on the World, so the second object takes it from there instead of getting
    // one of its own.
    EXPECT_EQ(brook->cls, world.ambient_class);
    EXPECT_EQ(brook->cls->className, "ambient");
    EXPECT_EQ(brook->engine->kind, state::ObjectKind::ambient);
    EXPECT_EQ(brook->engine->ambient.sound, "water");
    EXPECT_EQ(brook->engine->ambient.a, 3.0f);
    EXPECT_EQ(brook->engine->ambient.b, 4.5f);
    EXPECT_EQ(brook->engine->ambient.flag, 1);
    EXPECT_EQ(script::runtime::objectByName(*world.runtime, "well")->engine->kind, state::ObjectKind::other);
}

// Deleting leaves play for good; disabling only takes the object out of updates and drawing.
TEST_F(WorldNatives, RemovalFlagsStayApart) {
    ScriptObject& door = object("door", state::ObjectKind::other);
    ScriptObject& gate = object("gate", state::ObjectKind::other);
    EXPECT_EQ(call("DisableObject", {s("door")}), "0");
    EXPECT_EQ(door.active, 0);
    // DisableObject touches active alone. Despite its name, engine->disabled is the mark that
    // DeleteObject sets, and objectGone reports the deleted gate but not a disabled door that came
    // back.
    EXPECT_EQ(door.engine->disabled, 0);
    EXPECT_EQ(call("EnableObject", {s("DOOR")}), "0");
    EXPECT_EQ(door.active, 1);
    EXPECT_EQ(call("DeleteObject", {s("gate")}), "0");
    EXPECT_EQ(gate.active, 0);
    EXPECT_EQ(gate.engine->disabled, 1);
    EXPECT_TRUE(state::objectGone(&gate));
    EXPECT_FALSE(state::objectGone(&door));
    EXPECT_EQ(call("DeleteObject", {s("ghost")}), "0");
    // An unknown name still answers 0, but it is counted under that name.
    EXPECT_EQ(world.unknown_name_counts.at("ghost"), 1u);
}

// An impulse moves an object of kind active_anim to another state and leaves a plain anim as it
// is.
TEST_F(WorldNatives, ImpulsesTurnActiveAnimationStates) {
    ScriptObject& wheel = object("wheel", state::ObjectKind::active_anim);
    ScriptObject& flag = object("flag", state::ObjectKind::anim);
    var(wheel, "state", i(0), VarKind::int_);
    var(flag, "state", i(0), VarKind::int_);
    // Pairs of state before and after. 0 and 3 both lead to 1, 1 and 2 both lead to 3, and 4 stays
    // at 4.
    const std::vector<std::pair<std::int32_t, std::string>> cases = {{0, "1"}, {1, "3"}, {2, "3"}, {3, "1"}, {4, "4"}};
    for (const auto& [from, to] : cases) {
        script::runtime::setStateValue(wheel, from);
        EXPECT_EQ(call("ABA_Impulse", {s("wheel")}), "0");
        EXPECT_EQ(varText(wheel, "state"), to) << from;
    }
    var(wheel, "state", i(0), VarKind::int_);
    EXPECT_EQ(call("ABA_Impulse", {s("flag")}), "0");
    EXPECT_EQ(varText(flag, "state"), "0");
}

// A text needs a placed actor and a known key or number. The first two calls fail one condition
// each and add nothing; the last two each add a text and a sound.
TEST_F(WorldNatives, TextEffectsFloatOverPlacedActorsWithTheNoAmmoSound) {
    ScriptObject& nato = object("nato");
    for (std::string_view axis : {"x", "y", "z"}) var(nato, axis, ScriptValue::ofFloat(2.0f), VarKind::float_);
    EXPECT_EQ(call("Actor_TextEffect", {s("nato"), i(513)}), "0");  // not placed
    nato.engine->placed = 1;
    EXPECT_EQ(call("Actor_TextEffect", {s("nato"), s("no such key")}), "0");
    EXPECT_TRUE(world.combat_texts.empty());
    EXPECT_EQ(call("Actor_TextEffect", {s("nato"), s("NO_AMMO")}), "0");
    // The number may come as a float, and its fraction is dropped: 513.9 counts as 513.
    EXPECT_EQ(call("Actor_TextEffect", {s("nato"), ScriptValue::ofFloat(513.9f)}), "0");
    ASSERT_EQ(world.combat_texts.size(), 2u);
    const state::TextEffect& shown = world.combat_texts[0];
    EXPECT_EQ(shown.shown(), "No ammo");  // no language table
    EXPECT_EQ(shown.scale, 0.6f);  // the no-ammo kind's
    EXPECT_EQ(shown.x, 2.0f);
    EXPECT_EQ(shown.z, 2.0f);
    EXPECT_EQ(shown.colour, (std::array<std::uint8_t, 3>{202, 230, 240}));
    ASSERT_EQ(world.sound_queue.size(), 2u);
    EXPECT_EQ(world.sound_queue[0].name, "battle_noammo");
    // The sound carries no position, although the text floats at the actor's 2, 2, 2.
    EXPECT_EQ(world.sound_queue[0].x, 0.0f);
}

// Colours are looked up by index, with a tunable of the right name taking precedence. Here
// cfcNoammo governs index 8 and cfcMiss index 2.
TEST(CombatTextColor, TunedColourEntriesReplaceTheDefaults) {
    EXPECT_EQ(battle::combatTextColor(0), (config::TunableColor{247, 83, 16}));
    EXPECT_EQ(battle::combatTextColor(12), (config::TunableColor{200, 90, 50}));
    ASSERT_TRUE(config::setTunable("cfcNoammo", config::TunableValue::ofColor({1, 2, 3})));
    ASSERT_TRUE(config::setTunable("cfcMiss", config::TunableValue::ofInt(5)));
    EXPECT_EQ(battle::combatTextColor(8), (config::TunableColor{1, 2, 3}));
    EXPECT_EQ(battle::combatTextColor(2), (config::TunableColor{95, 208, 179}));  // not a colour entry
    // Tunables are shared by the whole program, so they are cleared to give later tests the
    // default colours.
    config::clearTunables();
}

TEST_F(WorldNatives, GetClassTakesThisOrAName) {
    ScriptObject& self = object("door", state::ObjectKind::other);
    self.cls = world.runtime->newClass();
    EXPECT_EQ(call("GetClass", {s("nobody")}), "\"\"");
    // Two ways to the same object, the word "This" with a calling object and its plain name, must
    // agree, so their answers are compared with each other.
    EXPECT_EQ(call("GetClass", {s("This")}, &self), call("GetClass", {s("door")}));
}

}  // namespace
}  // namespace halvren::world

namespace halvren::world {
namespace {

// The class tools and checks register the natives without a World.
TEST(WorldNativesWithoutAWorld, AnswerZero) {
    // A bare runtime on which nothing is registered: the bodies are found by name without it.
    script::runtime::ScriptRuntime runtime;
    // Text, two ints, text: the argument shape of Ambient_New. The same four values go to every
    // native listed, so some get kinds they do not expect and must still answer 0.
    const ScriptValue args[] = {ScriptValue::ofString("x"), ScriptValue::ofInt(1), ScriptValue::ofInt(2),
                                ScriptValue::ofString("y")};
    for (const char* name :
         {"LEVEL_Load", "LEVEL_LoadAB", "LEVEL_GetAdvVar", "LEVEL_SetAdvVar", "LEVEL_IncAdvVar", "LEVEL_DecAdvVar",
          "GetLevel", "AllowWalkInArea", "ForbidWalkInArea", "StartScriptlet", "SetAddonScriptlet", "Dialog", "DialogInit",
          "FadeIn", "Signature", "AVI_Play", "GUI_Disable", "GUI_Panorama", "GUI_SelectMode", "GUI_IsHero",
          "GUI_GetSelectedHero", "PlaceHeroes", "HERO_EnableEnumerate", "DisableHeroes", "EnableHeroes", "HeroInArea",
          "GO_RunFun", "Actor_GORunFun", "Actor_QueueGOScriptFunc", "PlaySound", "PlayRandomSound2D", "Ambient_New",
          "DeleteObject", "DisableObject", "EnableObject", "ABA_Impulse", "Actor_TextEffect"}) {
        script::runtime::NativeFunction body = script::runtime::findNativeBody(name);
        ASSERT_NE(body, nullptr) << name;
        // World and calling object are both null, so a body has to check its World before it reads
        // anything from it.
        auto answer = body(nullptr, runtime, nullptr, args, 4);
        ASSERT_TRUE(answer) << name;
        EXPECT_EQ(test::valueString(*answer), "0") << name;
    }
}

}  // namespace
}  // namespace halvren::world
