/*
 * Checks the script natives that spawn fighters, transform a fighter into another class and put
 * large time bombs on the grid. The spawn and transform tests swap two engine services for a
 * FakeConsole, which records each call in globals of this file and takes its answers from others,
 * so it has to exist before a test changes those globals. A BattleRig runs a native by name and
 * gives its answer as text; the tests then compare the recorded calls, the battle log, the morph
 * list or the object's variables. The bomb tests leave the services alone and vary the rig
 * instead: its grid, its block hook and the installed Device rows.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/hooks/engine_services.h"
#include "rules/rows/dispatch.h"
#include "rules/rows/extra_store.h"
#include "rules/rules.h"
#include "script/symbols.h"
#include "script/runtime/runtime.h"
#include "support/battle_rig.h"
#include "support/row_calls.h"
#include "support/script_rig.h"
#include "world/state/world.h"

namespace halvren::world {
namespace {

using script::ScriptValue;
using script::runtime::ScriptObject;
using test::BattleRig;

ScriptValue text(std::string_view t) { return ScriptValue::ofString(t); }
ScriptValue spawnNum(std::int32_t i) { return ScriptValue::ofInt(i); }

// The console's spawner and class maker as a test answers them.
struct SpawnCall {
    std::string className;
    // The natives pass side 0 for an enemy, 1 for a hero and 2 for a civilian.
    std::int32_t x = 0, y = 0, side = 0;
    bool dummy = false;
    // Lets a whole vector of calls be compared at once, so a missing, extra or reordered call
    // fails the test.
    bool operator==(const SpawnCall&) const = default;
};
// The service lambdas capture nothing, so what they record and what they answer lives at namespace
// scope.
std::vector<SpawnCall> gSpawns;
std::string gSpawned;  // the object the spawner answers; empty: none
// When set, the spawner fails with it whatever gSpawned holds.
std::optional<Error> gSpawnError;
// Names handed to the class maker, in order; it stays empty when the native takes the class path
// as given.
std::vector<std::string> gCompiled;
// The class file the maker answers; empty means it made none.
std::string gCompiledPath;

struct FakeConsole {
    // This initializer runs before the constructor body, so it copies the services while they are
    // still the real ones.
    core::EngineServices kept = core::engineServices();
    FakeConsole() {
        // Every console starts from the same globals, so no case sees calls or answers left by the
        // one before.
        gSpawns.clear();
        gSpawned = "fox";
        gSpawnError.reset();
        gCompiled.clear();
        gCompiledPath = "tr_bat.s";
        core::EngineServices& services = core::engineServices();
        services.spawnFighter = [](state::World& world, std::string_view name, std::int32_t x, std::int32_t y, std::int32_t side,
                                   bool dummy) -> Result<ScriptObject*> {
            // Recorded before the error is looked at, so failed spawns count too.
            gSpawns.push_back({std::string(name), x, y, side, dummy});
            if (gSpawnError) return *gSpawnError;
            // Nothing is created here: the answer is an object the rig already has under that
            // name, or null.
            return gSpawned.empty() ? nullptr : script::runtime::objectByName(*world.runtime, gSpawned);
        };
        services.compileSpawnClass = [](state::World&, std::string_view name) -> Result<std::optional<std::string>> {
            gCompiled.emplace_back(name);
            // An empty optional is a success that made no class, which is different from an error.
            if (gCompiledPath.empty()) return std::optional<std::string>();
            return std::optional<std::string>(gCompiledPath);
        };
    }
    ~FakeConsole() { core::engineServices() = kept; }
};

TEST(BattleSpawnNatives, SidesDummiesAndTheLogLine) {
    struct Case {
        const char* name;
        const char* native;
        std::vector<ScriptValue> args;
        const char* answer;
        std::vector<SpawnCall> spawns;
        const char* log;
    };
    // In the hero row the text "5" is read as y 5, and the word "dummy" still gives a false flag.
    // For a civilian, no word, an empty word or "dummy" gives true and "normal" gives false; any
    // other word answers nil before the spawner is called. The log line carries the spawned
    // object's name, fox, not the class name.
    const Case cases[] = {
        {"an enemy", "BattleSpawnEnemy", {text("ft_rat.ss"), spawnNum(2), spawnNum(3)}, "\"fox\"", {{"ft_rat.ss", 2, 3, 0, false}},
         "  spawn fox enemy at 2,3 on turn 4\n"},
        {"a hero is never a dummy", "BattleSpawnHero", {text("rat"), spawnNum(0), text("5"), text("dummy")}, "\"fox\"",
         {{"rat", 0, 5, 1, false}}, "  spawn fox hero at 0,5 on turn 4\n"},
        {"a civilian is a dummy by default", "BattleSpawnCivilian", {text("rat"), spawnNum(1), spawnNum(1)}, "\"fox\"",
         {{"rat", 1, 1, 2, true}}, "  spawn fox civilian at 1,1 on turn 4\n"},
        {"dummy", "BattleSpawnCivilian", {text("rat"), spawnNum(1), spawnNum(1), text("dummy")}, "\"fox\"", {{"rat", 1, 1, 2, true}},
         "  spawn fox civilian at 1,1 on turn 4\n"},
        {"normal", "BattleSpawnCivilian", {text("rat"), spawnNum(1), spawnNum(1), text("normal")}, "\"fox\"", {{"rat", 1, 1, 2, false}},
         "  spawn fox civilian at 1,1 on turn 4\n"},
        {"an empty word is a dummy", "BattleSpawnCivilian", {text("rat"), spawnNum(1), spawnNum(1), text("")}, "\"fox\"",
         {{"rat", 1, 1, 2, true}}, "  spawn fox civilian at 1,1 on turn 4\n"},
        {"Dummy with a capital spawns nothing", "BattleSpawnCivilian", {text("rat"), spawnNum(1), spawnNum(1), text("Dummy")}, "nil", {}, ""},
        {"another word spawns nothing", "BattleSpawnCivilian", {text("rat"), spawnNum(1), spawnNum(1), text("guard")}, "nil", {}, ""},
        {"two arguments", "BattleSpawnEnemy", {text("rat"), spawnNum(1)}, "nil", {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeConsole console;
        BattleRig r;
        EXPECT_EQ(r.said(c.native, c.args), c.answer);
        EXPECT_EQ(gSpawns, c.spawns);
        EXPECT_EQ(r.log(), c.log);
    }
    // Nothing made, a failing spawner, and no battle.
    FakeConsole console;
    BattleRig r;
    // Has to follow the console's constructor, which sets the name to fox.
    gSpawned.clear();
    EXPECT_EQ(r.said("BattleSpawnEnemy", {text("rat"), spawnNum(1), spawnNum(1)}), "nil");
    gSpawnError = Error::NotFound;
    EXPECT_EQ(r.said("BattleSpawnEnemy", {text("rat"), spawnNum(1), spawnNum(1)}), "nil");
    // Both attempts reached the spawner, yet neither wrote a log line.
    EXPECT_EQ(gSpawns.size(), 2u);
    EXPECT_EQ(r.log(), "");
    // Without a battle the native stops before the spawner, so the count stays at 2.
    BattleRig outside(false);
    EXPECT_EQ(outside.said("BattleSpawnHero", {text("rat"), spawnNum(1), spawnNum(1)}), "nil");
    EXPECT_EQ(gSpawns.size(), 2u);
}

// A fighter transformed into another class, with the animation, idle and
// sound texts it was given and the flag.
struct Transform {
    std::string object;
    std::string classPath;
    std::string animation, idle, sound;
    std::int32_t flag = 0;
    bool operator==(const Transform&) const = default;
};

// The transformations started, as the morph list and the objects' pending changes hold them.
std::vector<Transform> transformsOf(state::World& world) {
    std::vector<Transform> out;
    // Morphs and queued sounds are paired by index, which holds only while each transformation
    // queues its sound in the same order and nothing else queues one.
    for (std::size_t i = 0; i < world.morphs.size(); ++i) {
        const ScriptObject* object = world.morphs[i].object;
        const state::WorldObject& record = *object->engine;
        Transform t;
        t.object = std::string(object->name);
        // Read from the pending change: the new class is requested on the record at this point.
        t.classPath = std::string(record.pending_archetype.archetype);
        t.animation = std::string(world.morphs[i].mesh);
        t.idle = std::string(world.morphs[i].extra);
        if (i < world.sound_queue.size()) t.sound = world.sound_queue[i].name;
        t.flag = record.transform_flag;
        out.push_back(std::move(t));
    }
    return out;
}

TEST(BattleSpawnNatives, TransformIntoAClass) {
    struct Case {
        const char* name;
        std::vector<ScriptValue> args;
        const char* answer;
        std::vector<std::string> compiled;
        std::vector<Transform> transforms;
    };
    // Only an extension in the last path part marks a class file. In "a.b/bat" the dot belongs to
    // the folder, so the whole text goes to the class maker, whose tr_bat.s becomes the class. A
    // path with :: skips the maker, and the number 3 given as animation leaves that text empty.
    const Case cases[] = {
        {"a class file", {text("bear"), text("cw_bat.s"), text("grow"), text("idle2"), text("roar.wav")}, "1", {},
         {{"bear", "cw_bat.s", "grow", "idle2", "roar.wav", 1}}},
        {"a name is made a class", {text("bear"), text("bat")}, "1", {"bat"}, {{"bear", "tr_bat.s", "", "", "", 1}}},
        {"a dot in a folder is no extension", {text("bear"), text("a.b/bat"), spawnNum(3)}, "1", {"a.b/bat"},
         {{"bear", "tr_bat.s", "", "", "", 1}}},
        {"a leading dot is no extension", {text("bear"), text("sub\\.bat")}, "1", {"sub\\.bat"},
         {{"bear", "tr_bat.s", "", "", "", 1}}},
        {"a block path as it is", {text("wolf"), text("beasts::bat")}, "1", {}, {{"wolf", "beasts::bat", "", "", "", 1}}},
        {"a class that does not load", {text("bear"), text("nowhere.s")}, "0", {}, {}},
        {"no class", {text("bear"), text("")}, "0", {}, {}},
        {"only the fighter", {text("bear")}, "0", {}, {}},
        {"not a fighter", {text("stone"), text("cw_bat.s")}, "0", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeConsole console;
        BattleRig r;
        // Only these two class files have a text, so "nowhere.s" passes as a file name and then
        // fails to load.
        r.world->class_texts["cw_bat.s"] = "int hp;\n";
        r.world->class_texts["tr_bat.s"] = "int hp;\n";
        EXPECT_EQ(r.said("FighterTransform", c.args), c.answer);
        EXPECT_EQ(gCompiled, c.compiled);
        EXPECT_EQ(transformsOf(*r.world), c.transforms);
    }
    FakeConsole console;
    BattleRig r;
    // The maker now answers no class, so the transformation is refused.
    gCompiledPath.clear();
    EXPECT_EQ(r.said("FighterTransform", {text("bear"), text("bat")}), "0");
    BattleRig outside(false);
    // The class text is there, so the missing battle alone explains the 0.
    outside.world->class_texts["cw_bat.s"] = "int hp;\n";
    EXPECT_EQ(outside.said("FighterTransform", {text("bear"), text("cw_bat.s")}), "0");
    EXPECT_TRUE(outside.world->morphs.empty());
}

// The digits of steps record the call order: init sets 1, then post_init makes 1 * 10 + 2 = 12.
// The reverse order would end at 1.
constexpr const char* kLargeBomb =
    "int steps;\nfloat x;\nfloat y;\nfloat z;\n"
    "function init() { steps = 1; }\nfunction post_init() { steps = steps * 10 + 2; }\n";

// Outside a battle too: the grid is enough. Without loaded rules the
// built-in rows answer; a project's block hook finds no block of that class
// file, as a project's level finds none of Vardun's files.
TEST(BattleSpawnNatives, LargeTimeBombs) {
    BattleRig r(false);
    r.world->block_hook = nullptr;
    r.world->class_texts["ft_time_bomb_large.ss"] = kLargeBomb;
    EXPECT_EQ(r.said("PutLargeTimeBomb", {spawnNum(2), spawnNum(3)}), "1");
    EXPECT_EQ(r.said("PutLargeTimeBomb", {spawnNum(7), spawnNum(5)}), "1");
    // The counter supplies the number at the end of each bomb's name.
    EXPECT_EQ(r.world->spawn_counter, 2);
    ScriptObject& first = r.object("TimeBombLarge1");
    EXPECT_NE(script::runtime::objectByName(r.rt(), "TimeBombLarge2"), nullptr);
    EXPECT_EQ(r.var("TimeBombLarge1", "steps"), "12");  // init, then post_init
    // Column 0 stands at x 116 and each column adds 32: 116 + 2 * 32 = 180 here, and 116 + 7 * 32
    // = 340 for the second bomb.
    EXPECT_EQ(r.var("TimeBombLarge1", "x"), "180");
    EXPECT_EQ(r.var("TimeBombLarge1", "y"), "256");
    EXPECT_EQ(r.var("TimeBombLarge1", "z"), "3");
    EXPECT_EQ(r.var("TimeBombLarge2", "x"), "340");
    ASSERT_NE(first.engine, nullptr);
    EXPECT_EQ(first.engine->placed, 1);
    EXPECT_EQ(first.engine->device_number, 6);
    // Each bomb starts its idle: with no idles of its own, the empty one looping.
    EXPECT_EQ(first.engine->anim_changes, 1u);
    EXPECT_EQ(first.engine->anim_loops, 1);
    // Outside the grid, too few arguments: nothing, and no number spent.
    EXPECT_EQ(r.said("PutLargeTimeBomb", {spawnNum(8), spawnNum(0)}), "0");
    EXPECT_EQ(r.said("PutLargeTimeBomb", {spawnNum(0), spawnNum(-1)}), "0");
    EXPECT_EQ(r.said("PutLargeTimeBomb", {spawnNum(1)}), "0");
    EXPECT_EQ(r.world->spawn_counter, 2);

    BattleRig hooked(false);
    ASSERT_NE(hooked.world->block_hook, nullptr);
    hooked.world->class_texts["ft_time_bomb_large.ss"] = kLargeBomb;
    EXPECT_EQ(hooked.said("PutLargeTimeBomb", {spawnNum(2), spawnNum(3)}), "0");
    // The number is taken before the block is looked for, so it is spent although no bomb exists.
    EXPECT_EQ(hooked.world->spawn_counter, 1);
    EXPECT_EQ(script::runtime::objectByName(hooked.rt(), "TimeBombLarge1"), nullptr);

    // The second argument leaves out the grid; that is checked before a number is taken, so the
    // counter stays at 0.
    BattleRig flat(false, false);
    flat.world->block_hook = nullptr;
    flat.world->class_texts["ft_time_bomb_large.ss"] = kLargeBomb;
    EXPECT_EQ(flat.said("PutLargeTimeBomb", {spawnNum(2), spawnNum(3)}), "0");
    EXPECT_EQ(flat.world->spawn_counter, 0);
}

// A project's Device row: the block hook makes the bomb from the block it
// names, and the start calls run in order: init, Object.OnCreate, post_init,
// Actor.OnStart.
TEST(BattleSpawnNatives, LargeTimeBombFromAProjectBlock) {
    // OnCreate appends the digit 1 to steps and OnStart the digit 2, so the right order ends at
    // 12.
    BattleRig r(false, true,
                "component Ticker for fighter {\n"
                "    var int steps = 0;\n"
                "    fn OnCreate() { steps = steps * 10 + 1; }\n"
                "    fn OnStart() { steps = steps * 10 + 2; }\n"
                "}\n"
                "fighter crate { hp = 1; attach Ticker(); }\n");
    script::Arena arena;
    rules::ExtraRulesBuilder builder;
    rules::RowError code = rules::RowError::notAValue;
    // A row of another kind comes first, so the name Crate1 below shows that the bomb's row is
    // chosen by its kind.
    ASSERT_TRUE(rules::parseExtraRow(arena, builder,
                                     testing::parseRowCall(arena, "Device(kind = decoy, archetype = \"decoy\", prefix = \"D\")"),
                                     code));
    ASSERT_TRUE(rules::parseExtraRow(
        arena, builder, testing::parseRowCall(arena, "Device(kind = large_bomb, archetype = \"crate\", prefix = \"Crate\", timer = 9)"),
        code));
    rules::installExtraRows(builder);
    EXPECT_EQ(r.said("PutLargeTimeBomb", {spawnNum(0), spawnNum(0)}), "1");
    ScriptObject& bomb = r.object("Crate1");
    // The attached Ticker is the bomb's only component, and steps lives on it, not on the bomb
    // itself.
    ASSERT_EQ(bomb.components.size(), 1u);
    EXPECT_EQ(test::valueString(script::runtime::findObjectVariable(*bomb.components[0], *script::lookupSymbol("steps"))->value),
              "12");
    // Comes from the row's timer = 9; the built-in row gave 6.
    EXPECT_EQ(bomb.engine->device_number, 9);
    EXPECT_EQ(bomb.engine->placed, 1);
    EXPECT_EQ(r.var("Crate1", "x"), "116");
    // Installed rows are shared by the whole program, so they are dropped here, while the arena
    // they were parsed into still exists, and later tests get the built-in rows again.
    rules::resetRules();
}

}  // namespace
}  // namespace halvren::world
