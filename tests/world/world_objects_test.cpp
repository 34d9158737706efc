/*
 * Checks how a world gets its script objects and lets go of them: class files and data blocks
 * become objects with an engine record and script variables, and later steps add children,
 * stances, hand weapons and side roles. The block cases write a few blocks as text, let Staged run
 * the script stage over it, make objects by kind and name, then read variables or the record back.
 * The stage has to come first, because block lookups go through the world's registry. Two things
 * are shared between cases: project mode, set through a guard, and the release counter, zeroed by
 * the cases that read it.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/log.h"
#include "battle/state/battle_state.h"
#include "classic/class_loading.h"
#include "core/hooks/source_name.h"
#include "core/schema/host_kinds.h"
#include "rules/rules.h"
#include "script/runtime/runtime.h"
#include "script/runtime/trait_calls.h"
#include "script/symbols.h"
#include "support/script_rig.h"
#include "world/objects/block_appliers.h"
#include "world/objects/block_objects.h"
#include "world/levels/game_view.h"
#include "world/objects/object_startup.h"
#include "world/levels/script_stage.h"
#include "world/objects/world_objects.h"
#include "world/objects/world_record.h"

namespace halvren::world {
namespace {

using script::runtime::ScriptObject;

// Project mode on for the test's life, then off.
struct ProjectMode {
    // Passing false is useful too: loops over both modes build the guard in each round, so the
    // mode is set explicitly for either one.
    explicit ProjectMode(bool on) { rules::setProjectMode(on); }
    // Goes back to false, not to the earlier value, so an inner guard would also end the mode for
    // the rest of an outer one.
    ~ProjectMode() { rules::setProjectMode(false); }
};

// A World whose script stage ran over one project file.
struct Staged {
    std::unique_ptr<state::World> world = std::make_unique<state::World>();
    // Kept as a member so that the source text lives as long as the fixture instead of ending with
    // the constructor.
    std::vector<rules::ProjectSourceFile> sources;

    explicit Staged(std::string text) {
        sources.push_back({"blocks.hvs", std::move(text)});
        // EXPECT rather than ASSERT, because a fatal assertion returns from the function and gtest
        // does not allow that in a constructor. A failed stage is therefore reported and the test
        // body still runs.
        EXPECT_TRUE(runScriptStage(*world, &sources, LevelStartOptions{}, world->source_names));
        // The stage's own result is not enough: this also counts the kept files. If the one file
        // were dropped, later lookups would only show NotFound and hide the cause.
        EXPECT_EQ(keptProjectFiles(*world), 1u) << "the file was left out";
    }
    script::runtime::ScriptRuntime& runtime() { return *world->runtime; }
    // The match carries both the module and the block, and creation needs the two together.
    std::optional<script::BlockMatch> block(std::string_view kind, std::string_view name) {
        return script::findBlockOfKind(world->registry, "", kind, name);
    }
    // Makes the one object and nothing below it; child blocks need a separate createChildObjects
    // call, and scripts start with startObjectScripts. An unknown block becomes NotFound here,
    // before any creation is tried.
    Result<ScriptObject*> make(std::string_view kind, std::string_view name) {
        auto found = block(kind, name);
        if (!found) return Error::NotFound;
        return createObjectFromBlock(*world, found->module, *found->block, {}, {}, nullptr);
    }
    // Folds three outcomes into one string: the error's name, "nothing" for a success that holds
    // null, or the object's name. A failed comparison then prints the reason by itself.
    std::string made(std::string_view kind, std::string_view name) {
        auto object = make(kind, name);
        if (!object) return std::string(errorName(object.error()));
        return *object != nullptr ? std::string((*object)->name) : "nothing";
    }
    // The object must have been made before, since a reference cannot stand for a name that is not
    // there.
    ScriptObject& object(std::string_view name) {
        ScriptObject* found = script::runtime::objectByName(runtime(), name);
        EXPECT_NE(found, nullptr) << name;
        return *found;
    }
    // Gives "missing" for an unknown symbol, an unknown object or a variable the object does not
    // have. Script strings come back with their quotes, so an expected owner is written as
    // "\"a\"".
    std::string var(std::string_view object, std::string_view name) {
        auto id = script::lookupSymbol(name);
        ScriptObject* found = script::runtime::objectByName(runtime(), object);
        const script::runtime::VarSlot* slot = id && found ? script::runtime::findObjectVariable(*found, *id) : nullptr;
        return slot != nullptr ? test::valueString(slot->value) : "missing";
    }
};

// The names of the objects in creation order.
std::string objectNames(script::runtime::ScriptRuntime& runtime) {
    std::string names;
    for (const auto& object : runtime.objects) names += (names.empty() ? "" : " ") + std::string(object->name);
    return names;
}

// Seventy flashes pass both bounds. The x of each is its index, so a last x of 63 or 15 shows that
// the earliest ones are kept and later ones refused, not that old ones make room.
TEST(WorldRecord, LightFlashesStopAtTheirBound) {
    for (bool project : {false, true}) {
        std::vector<state::LightFlash> flashes;
        for (int i = 0; i < 70; ++i) state::addLightFlash(flashes, {float(i), 0, 0, 1, 1}, project);
        EXPECT_EQ(flashes.size(), project ? 64u : 16u);
        EXPECT_EQ(flashes.back().x, project ? 63.0f : 15.0f);
    }
}

// A counter at namespace scope, because the release callback is a plain function pointer and
// cannot capture a local. Tests that read it set it to 0 first, as it keeps its value from one
// test to the next.
int releases = 0;
void countRelease(void*) { ++releases; }

// Follows the counter through each way a world can end: destroyed through its holder, released by
// hand, and destroyed with no callback set.
TEST(WorldRecord, ADataSourceIsReleasedOnceAndASourceWithoutReleaseIsLeftAlone) {
    releases = 0;
    auto world = std::make_unique<state::World>();
    world->data_source.release = &countRelease;
    state::destroyWorld(world);
    EXPECT_EQ(world, nullptr);
    state::destroyWorld(world);  // an empty holder
    EXPECT_EQ(releases, 1);
    // A World dropped without destroyWorld (a failed start) releases it too, once.
    {
        state::World dropped;
        dropped.data_source.release = &countRelease;
        // The World's own destructor runs right after this, at the end of the scope. The total of
        // 2 below shows that it adds no second release.
        state::releaseDataSource(dropped.data_source);
    }
    EXPECT_EQ(releases, 2);
    auto bare = std::make_unique<state::World>();
    state::destroyWorld(bare);
    EXPECT_EQ(releases, 2);
}

// Pruning treats the lists differently: some lose the entry of a disabled object, others keep the
// entry and lose only the pointer. The survivors linked to an enabled object must stay as they
// were.
TEST(WorldRecord, PruningDropsOrUnlinksTheRecordsOfDisabledObjects) {
    state::World world;
    ScriptObject* gone = *world.runtime->createObject("gone", nullptr);
    ScriptObject* here = *world.runtime->createObject("here", nullptr);
    // These records live on the stack and the objects only point at them. They are declared after
    // the world, so they are destroyed before it.
    state::WorldObject goneRecord, hereRecord;
    goneRecord.disabled = 1;
    gone->engine = &goneRecord;
    here->engine = &hereRecord;
    // Mode 1 (bits 1 and 2 of the flags) goes with its shooter; another mode keeps running.
    world.attack_effects = {{gone, 0b010}, {gone, 0b100}, {here, 0b010}};
    world.hit_targets = {{gone}, {here}};
    world.scene_records = {{gone, {}}, {here, {}}};
    world.battle_marks = {{gone, 1}};
    world.morphs.resize(2);
    world.morphs[0].object = here;
    world.morphs[1].object = gone;
    state::pruneLevelReferences(world);
    // Three effects go in and two come out. Flags 0b010 give mode 1, so the first leaves with its
    // disabled shooter; 0b100 gives mode 2, so the second stays with a null object and now stands
    // at index 0.
    ASSERT_EQ(world.attack_effects.size(), 2u);
    EXPECT_EQ(world.attack_effects[0].object, nullptr);
    EXPECT_EQ(world.attack_effects[0].mode(), 2);
    EXPECT_EQ(world.attack_effects[1].object, here);
    // A hit target is nothing without its object, so the whole entry goes and the next one moves
    // up.
    ASSERT_EQ(world.hit_targets.size(), 1u);
    EXPECT_EQ(world.hit_targets[0].object, here);
    // Scene records and battle marks keep their entries and positions; only the pointer is
    // cleared. Code that walks them after pruning has to expect a null object.
    EXPECT_EQ(world.scene_records[0].object, nullptr);
    EXPECT_EQ(world.scene_records[1].object, here);
    EXPECT_EQ(world.battle_marks[0].object, nullptr);
    // Morphs are erased like hit targets. The disabled one was second here, so the first keeps its
    // index.
    ASSERT_EQ(world.morphs.size(), 1u);
    EXPECT_EQ(world.morphs[0].object, here);
    // Unlinks the stack records before they go out of scope, so that the world's destructor does
    // not meet objects pointing at dead records.
    gone->engine = here->engine = nullptr;
}

// Puts a world with a counted data source in each of the three places a view can hold one, so a
// count of 3 means that none was skipped and none released twice.
TEST(WorldRecord, ResettingTheGameViewDestroysEveryWorldAndZeroesTheImmunityMasks) {
    releases = 0;
    GameView view;
    for (auto* holder : {&view.world, &view.kept_worlds["a"], &view.demand_worlds["b"]}) {
        *holder = std::make_unique<state::World>();
        (*holder)->data_source.release = &countRelease;
    }
    view.previous_level = "port";
    // Sets one mask to a nonzero value so that the comparison after the reset has something to
    // detect. It compares with a fresh ObjectRowCache, which keeps the test free of the array's
    // size.
    view.row_cache.revealed_immunities[3] = 0x5;
    resetGameView(view);
    EXPECT_EQ(releases, 3);
    EXPECT_EQ(view.world, nullptr);
    EXPECT_TRUE(view.kept_worlds.empty());
    EXPECT_TRUE(view.demand_worlds.empty());
    EXPECT_TRUE(view.previous_level.empty());
    EXPECT_EQ(view.row_cache.revealed_immunities, state::ObjectRowCache{}.revealed_immunities);
}

// Shows the three answers a lookup can give: an error, a text, or an empty optional for a name
// that is simply not there. The last one is a success.
Result<std::optional<std::string>> findInArchives(void*, std::optional<std::string_view>, std::string_view name) {
    if (name == "bad.s") return Error::InputOutput;
    if (name == "door.s") return std::optional<std::string>("int open;\n");
    return std::optional<std::string>();
}
// Here absence is the error FileNotFound, unlike the two archive callbacks. The resolver has to
// read it as "go on to the next source" for wall.s to be found.
Result<std::string> readOverride(void*, std::string_view name) {
    if (name == "door.s" || name == "gate.s") return std::string("int overridden;\n");
    return Error::FileNotFound;
}
Result<std::optional<std::string>> readArchived(void*, std::string_view name) {
    if (name == "gate.s" || name == "wall.s") return std::optional<std::string>("int archived;\n");
    return std::optional<std::string>();
}

// The names overlap on purpose: door.s is in the level archives and the overrides, gate.s in the
// overrides and the data archive, wall.s in the data archive alone. Each text tells which source
// won.
TEST(WorldRecord, ClassTextsOfTheLevelArchivesBeatOverridesWhichBeatTheArchive) {
    state::World world;
    EXPECT_EQ(*fetchLevelClassText(world, "door.s"), false);  // no archives to look in
    world.data_source.findInLevelArchives = &findInArchives;
    world.data_source.readOverrideFile = &readOverride;
    world.data_source.readDataFile = &readArchived;
    // True means that the level archives had the text, false that they did not. An error from the
    // callback, as for bad.s, is passed on and not turned into false.
    EXPECT_EQ(*fetchLevelClassText(world, "door.s"), true);
    EXPECT_EQ(*fetchLevelClassText(world, "none.s"), false);
    EXPECT_EQ(fetchLevelClassText(world, "bad.s").error(), Error::InputOutput);
    core::SourceNameContext& sources = world.source_names;
    // Errors and absent texts both become "none", so this helper shows which text won but not why
    // there was none.
    auto text = [&](std::string_view name) {
        auto read = core::resolveSourceName(&sources, name);
        return read && *read ? **read : std::string("none");
    };
    // readOverride also answers for door.s, so getting the text from findInArchives proves the
    // order of the two.
    EXPECT_EQ(text("door.s"), "int open;\n");
    EXPECT_EQ(text("gate.s"), "int overridden;\n");
    EXPECT_EQ(text("wall.s"), "int archived;\n");
    EXPECT_EQ(text("nowhere.s"), "none");
}

// Both objects are created and stay in the runtime's list; only the lookup by name prefers the
// first. The three spellings of the name show that upper and lower case count as the same.
TEST(CreateObject, TheNameMapKeepsTheFirstObjectOfAName) {
    state::World world;
    state::WorldObject record;
    record.kind = state::ObjectKind::item;
    ScriptObject* first = *createObject(world, "Door", nullptr, record);
    ScriptObject* second = *createObject(world, "door", nullptr, record);
    EXPECT_EQ(world.runtime->objects.size(), 2u);
    EXPECT_EQ(script::runtime::objectByName(*world.runtime, "DOOR"), first);
    // One record was passed to both calls, yet the engine pointers differ and the kind carries
    // over, so each object has a record of its own.
    EXPECT_NE(first->engine, second->engine);
    EXPECT_EQ(second->engine->kind, state::ObjectKind::item);
    EXPECT_EQ(hostKindWord(*second), "item");
}

struct ClassFolder {
    std::map<std::string, std::string> files;
};
// The context pointer is the ClassFolder, which must stay alive while the runtime may still read
// scripts. An unknown path is an empty optional, not an error.
Result<std::optional<std::string>> readClass(void* context, std::string_view path) {
    auto& files = static_cast<ClassFolder*>(context)->files;
    auto found = files.find(std::string(path));
    if (found == files.end()) return std::optional<std::string>();
    return std::optional<std::string>(found->second);
}

// The object's name is the path without its extension, and the extension alone decides the host
// kind. Loading the .lev file also makes its object the world's level object.
TEST(LoadObjectFile, KindsByExtensionNamesByPathAndHostKinds) {
    state::World world;
    ClassFolder folder{{{"classes/post.obs_i", "int ok;\n"},
                        {"classes/rat.ftr", "int walk_range;\n"},
                        {"classes/npc.act", "int hp;\n"},
                        {"classes/town.lev", "int mode;\n"}}};
    // The reader and its context must be set before the first load, as that is where the class
    // text comes from.
    world.runtime->readScript = &readClass;
    world.runtime->readScriptContext = &folder;
    struct Case {
        const char* path;
        const char* name;
        const char* hostKind;
    } cases[] = {
        {"classes/post.obs_i", "classes/post", "obstacle"},
        {"classes/rat.ftr", "classes/rat", "fighter"},
        {"classes/npc.act", "classes/npc", "actor"},
        {"classes/town.lev", "classes/town", "level"},
    };
    for (const Case& c : cases) {
        auto made = loadObjectFile(world, c.path);
        ASSERT_TRUE(made && *made) << c.path;
        EXPECT_EQ((*made)->name, c.name);
        EXPECT_EQ(hostKindWord(**made), c.hostKind) << c.path;
        EXPECT_EQ((*made)->engine->from_class_file, 1);
    }
    EXPECT_EQ(world.level_object, script::runtime::objectByName(*world.runtime, "classes/town"));
    // Taken after the four good loads, so that a refused path which still entered the class map
    // would change the size.
    const std::size_t before = world.runtime->classMap.size();
    LogCapture capture;
    // An extension that names no kind gives null as a success, so callers must check the pointer
    // as well as the result.
    EXPECT_EQ(*loadObjectFile(world, "classes/readme.txt"), nullptr);
    EXPECT_EQ(*loadObjectFile(world, "classes/.ftr"), nullptr);  // a leading dot is no extension
    EXPECT_EQ(world.runtime->classMap.size(), before);  // no class was asked for
    EXPECT_EQ(capture.text(), "");
    // The extension is known here but the reader has no such file. The result is again null
    // without an error, and this time a warning names the path.
    EXPECT_EQ(*loadObjectFile(world, "classes/missing.ftr"), nullptr);
    EXPECT_TRUE(capture.contains("warning: classes/missing.ftr: ")) << capture.text();
}

// A schema's class is linked to the class of the schema below it, so asking for "battle" also
// makes the level and gameobject classes.
TEST(KindClass, ChainsOfSchemasAndTheCombatLevel) {
    state::World world;
    auto battle = kindClass(world, *core::blockFieldSchema("battle"));
    ASSERT_TRUE(battle);
    // Lists the source paths from the most derived class to the root, following parent until it is
    // null.
    std::string chain;
    for (const script::runtime::ScriptClass* cls = *battle; cls != nullptr; cls = cls->parent)
        chain += std::string(cls->sourcePath) + " ";
    EXPECT_EQ(chain, "combatlevel level gameobject ");
    EXPECT_TRUE(script::runtime::isCombatLevel(*battle));
    // Compares pointers: asking for "level" returns the class that "battle" already has as its
    // parent, so a schema has one class per world.
    EXPECT_EQ(*kindClass(world, *core::blockFieldSchema("level")), (*battle)->parent);
    EXPECT_EQ(world.runtime->classMap.at("hv:combatlevel"), *battle);
    // The name has 62 characters, and the "hv:" prefix seen in the class map key brings it to 65,
    // one past 64. The call reports NoSpaceLeft instead of cutting the key, which could make two
    // schemas share a class.
    core::ClassicClassSchema longName{std::string_view("x_very_long_schema_name_that_runs_past_the_sixty_four_byte_key"), {}, {}};
    EXPECT_EQ(kindClass(world, longName).error(), Error::NoSpaceLeft);
}

// Lookup ignores case and needs the whole name, so "walkx" finds nothing. Two names may share an
// id, as both stair names do with 13, which matters when slots are replaced by id.
TEST(ClassicAnimationNames, SixtySixNamesWithTheirIds) {
    EXPECT_EQ(kClassicAnimationNames.size(), 66u);
    EXPECT_EQ(classicAnimationId("DEATH"), 23);
    EXPECT_EQ(classicAnimationId("stair_up"), 13);
    EXPECT_EQ(classicAnimationId("stair_down"), 13);
    EXPECT_EQ(classicAnimationId("appearend"), 1);
    EXPECT_EQ(classicAnimationId("walkx"), std::nullopt);
    // Walk speeds for names outside the table are stored under id 0, so a row with that id would
    // share its speed with them.
    for (const ClassicAnimationName& row : kClassicAnimationNames) {
        EXPECT_NE(row.id, 0);
        EXPECT_NE(row.id, 14);
    }
}

// Without project mode, "stair_up" takes the place of "stair_down" in stance 2, as both have id
// 13; it keeps the first position, and the stance 1 slot is untouched. "custom" has no id, so even
// an equal name is appended. In project mode the five calls leave five slots in call order.
TEST(RegisterClassicAnimation, AClassicSlotReplacesOneOfTheSameIdOnlyWithVardunsData) {
    for (bool project : {false, true}) {
        ProjectMode mode(project);
        std::vector<state::AnimSlot> slots;
        ASSERT_TRUE(registerClassicAnimation(slots, 2, "stair_down", "down"));
        ASSERT_TRUE(registerClassicAnimation(slots, 1, "stair_up", "other stance"));
        ASSERT_TRUE(registerClassicAnimation(slots, 2, "stair_up", "up"));
        ASSERT_TRUE(registerClassicAnimation(slots, 2, "custom", "a"));
        ASSERT_TRUE(registerClassicAnimation(slots, 2, "custom", "b"));
        std::string text;
        for (const state::AnimSlot& slot : slots)
            text += std::string(slot.slot) + "=" + std::string(slot.animation) + "@" + std::to_string(slot.stance) + " ";
        EXPECT_EQ(text, project ? "stair_down=down@2 stair_up=other stance@1 stair_up=up@2 custom=a@2 custom=b@2 "
                                : "stair_up=up@2 stair_up=other stance@1 custom=a@2 custom=b@2 ")
            << project;
    }
}

// Look "wide" has nine idles for stance 0, one more than fits, and one for stance 1. Fighter child
// names no look itself and must get this one through base.
constexpr const char* kLookText =
    "look wide {\n"
    "    reference = \"ref\";\n"
    "    not_in_place = [\"a\", \"b\"];\n"
    "    idles = [Idle(anim = \"i1\", weight = 1), Idle(anim = \"i2\", weight = 1), Idle(anim = \"i3\", weight = 1),\n"
    "             Idle(anim = \"i4\", weight = 1), Idle(anim = \"i5\", weight = 1), Idle(anim = \"i6\", weight = 1),\n"
    "             Idle(anim = \"i7\", weight = 1), Idle(anim = \"i8\", weight = -5), Idle(anim = \"ninth\", weight = 1),\n"
    "             Idle(state = 1, anim = \"a_name_of_sixteen\", weight = 2)];\n"
    "    walk = [Speed(anim = \"walk\", speed = 1.5), Speed(anim = \"nameless_thing\", speed = 3.0)];\n"
    "}\n"
    "fighter base { look = wide; walk_range = 3; }\n"
    "fighter child : base { hp = 1; }\n"
    "fighter counted { look = wide; classic_id = 0; }\n";

// Runs the same blocks in both modes: reference, idles and counts come out alike, and only the
// storage of walk speeds differs.
TEST(ApplyActorFields, IdlesWalkSpeedsAndTheLookAlongTheArchetype) {
    for (bool project : {false, true}) {
        ProjectMode mode(project);
        Staged s(kLookText);
        ASSERT_EQ(s.made("fighter", "child"), "child");
        const state::WorldObject& r = *s.object("child").engine;
        EXPECT_EQ(r.reference, "ref");
        ASSERT_EQ(r.not_in_place.size(), 2u);
        // A ninth idle of one stance is dropped; a negative weight is 0.
        EXPECT_EQ(r.idle_counts[0], 8);
        // Index 7 holds "i8", so the idle that was dropped is the ninth and no earlier one was
        // overwritten.
        EXPECT_EQ(r.idles[0][7].animation, "i8");
        EXPECT_EQ(r.idles[0][7].weight, 0);
        EXPECT_EQ(r.idle_counts[1], 1);
        // The name in stance 1 has 17 characters and sets the mark; the short "i1" does not.
        EXPECT_EQ(r.idles[1][0].long_name, 1);
        EXPECT_EQ(r.idles[0][0].long_name, 0);
        // Project mode keeps speeds by animation name, in the order of the look. The entry for id
        // 2, which "walk" uses in the other mode, then stays at 1.0 even though the look says 1.5.
        if (project) {
            EXPECT_EQ(r.walk_speed_by_name[0].view(), "walk");
            EXPECT_EQ(r.walk_speed_by_name[0].speed, 1.5f);
            EXPECT_EQ(r.walk_speed_by_name[1].view(), "nameless_thing");
            EXPECT_EQ(r.walk_speed_by_anim[2], 1.0f);
        } else {
            EXPECT_EQ(r.walk_speed_by_anim[2], 1.5f);
            EXPECT_EQ(r.walk_speed_by_anim[0], 3.0f);  // a name outside the table goes to id 0
            // A length of 0 marks an unused entry, so nothing was stored by name in this mode.
            EXPECT_EQ(r.walk_speed_by_name[0].length, 0);
        }
    }
}

// An absent look and a broken one are different: the first is a success without a value, the
// second an error that stops the object from being made.
TEST(ApplyActorFields, ANumericLookIsNoneAndAMissingLookFailsTheMaking) {
    Staged s("look wide { reference = \"ref\"; }\n"
             "fighter base { look = wide; }\n"
             "fighter lost { look = ~k\"nowhere\"; }\n");
    EXPECT_EQ(s.made("fighter", "base"), "base");
    EXPECT_EQ(s.object("base").engine->reference, "ref");
    // The checker refuses a number as a look; the blocks' own reading gives none.
    script::BlockField numeric{"look", nullptr, 0, 0};
    script::ExprNode three{};
    three.kind = script::ExprKind::literal;
    three.ops.literal = script::ScriptValue::ofInt(3);
    numeric.value = &three;
    script::DataBlock block;
    block.kind = "fighter";
    block.name = "numeric";
    // The archetype does have a look, but the result below is still empty.
    block.archetype = "base";
    block.fields = {&numeric, 1};
    auto look = readLookField(*s.world, nullptr, block);
    // The result itself must be good; only the optional inside it is empty.
    ASSERT_TRUE(look);
    EXPECT_FALSE(look->has_value());
    // The look's name is resolved when the object is made, so the script stage accepts the block
    // and NoLook appears only here.
    EXPECT_EQ(s.made("fighter", "lost"), "NoLook");
}

// The drawing names a model by `meshmorph`: a block's `mesh`, else its
// look's, starts it; a declared one is kept.
TEST(CreateObjectFromBlock, TheModelNameComesFromTheMeshOrTheLook) {
    Staged s("look furry { mesh = \"rat_look\"; }\n"
             "fighter plain { mesh = \"rat\"; }\n"
             "fighter looked { look = furry; }\n"
             "fighter both { look = furry; mesh = \"own\"; }\n"
             "fighter declared { mesh = \"rat\"; var string meshmorph = \"claws\"; }\n"
             "fighter bare { }\n"
             "item stone { mesh = \"pebble\"; }\n");
    // Expected strings carry the quotes of a script string, while the bare word missing means that
    // no variable exists. A block with neither mesh nor look gets no meshmorph at all.
    const struct {
        const char* kind;
        const char* name;
        const char* meshmorph;
    } cases[] = {{"fighter", "plain", "\"rat\""},     {"fighter", "looked", "\"rat_look\""},
                 {"fighter", "both", "\"own\""},      {"fighter", "declared", "\"claws\""},
                 {"fighter", "bare", "missing"},       {"item", "stone", "\"pebble\""}};
    for (const auto& c : cases) {
        ASSERT_EQ(s.made(c.kind, c.name), c.name);
        EXPECT_EQ(s.var(c.name, "meshmorph"), c.meshmorph) << c.name;
    }
}

// The first id is asked of the block directly, with no object made; the second is read from the
// variable of a made object, where 12 arrives unchanged.
TEST(CreateObjectFromBlock, ClassicIdZeroAsksTheEntityTableBySourceName) {
    Staged s("fighter counted { classic_id = 0; }\nfighter given { classic_id = 12; }\n");
    const auto counted = s.block("fighter", "counted");
    EXPECT_EQ(*classicIdOfBlock(*s.world, counted->module, *counted->block), 0);
    ASSERT_EQ(s.made("fighter", "given"), "given");
    EXPECT_EQ(s.var("given", "classic_id"), "12");
}

// Words in the block become numbers in the object's variables. The second half calls
// applyItemFields with blocks built by hand, to reach field names and words that the texts above
// do not use.
TEST(ApplyItemFields, ThrownPickableActionsAndWeaponClasses) {
    Staged s("item stone_ammo { classic_id = 4; }\n"
             "weapon sling { ammo = ~i\"stone_ammo\"; class = pistol; action = none; pickable = false; }\n"
             "weapon pebble { thrown = true; }\n"
             "area door { action = none; action3 = walk; }\n");
    ASSERT_EQ(s.made("weapon", "sling"), "sling");
    // The variable holds the classic_id of the ammo block, 4, although no stone_ammo object was
    // ever made. Without an ammo field it is -1, as pebble shows below.
    EXPECT_EQ(s.var("sling", "ammo"), "4");
    EXPECT_EQ(s.var("sling", "class"), "1");
    EXPECT_EQ(s.var("sling", "action"), "0");
    EXPECT_EQ(s.var("sling", "classic_id"), "-1");
    ASSERT_EQ(s.made("weapon", "pebble"), "pebble");
    EXPECT_EQ(s.var("pebble", "ammo"), "-1");
    ASSERT_EQ(s.made("area", "door"), "door");
    EXPECT_EQ(s.var("door", "action"), "0");
    // Action none is stored as 0 and walk as -1, so 0 must not be read as "not set".
    EXPECT_EQ(s.var("door", "action3"), "-1");
    // action10 and actions are no action fields.
    script::BlockField fields[] = {{"action10", nullptr, 0, 0}, {"actions", nullptr, 0, 0}};
    script::ExprNode walk{};
    walk.kind = script::ExprKind::qualifiedName;
    walk.ops.text.name = "walk";
    // Both fields share one expression node. Changing its word later changes the value of the
    // fields without touching them.
    fields[0].value = fields[1].value = &walk;
    script::DataBlock block;
    block.kind = "area";
    block.name = "door";
    block.fields = {fields, 2};
    // Unknown field names are passed over: the call succeeds and creates no variable.
    ASSERT_TRUE(applyItemFields(*s.world, s.object("door"), nullptr, block));
    EXPECT_EQ(s.var("door", "action10"), "missing");
    EXPECT_EQ(s.var("door", "actions"), "missing");
    // An unknown action or weapon class ends the making with its error line.
    walk.ops.text.name = "bogus";
    fields[0].name = "action";
    block.fields = {fields, 1};
    LogCapture capture;
    EXPECT_EQ(applyItemFields(*s.world, s.object("door"), nullptr, block).error(), Error::NoAction);
    EXPECT_TRUE(capture.contains("error: door: action: no rules Action bogus")) << capture.text();
    // Only the kind and the field name change; the block is still named "door". The log line says
    // "sling", so the name in it comes from the object and not from the block.
    block.kind = "weapon";
    fields[0].name = "class";
    EXPECT_EQ(applyItemFields(*s.world, s.object("sling"), nullptr, block).error(), Error::NoWeaponClass);
    EXPECT_TRUE(capture.contains("error: sling: class: no rules WeaponClass bogus")) << capture.text();
}

// The parts of the nested Camera value become separate variables on the level object, each under
// its own field name; true reads back as 1.
TEST(ApplyItemFields, CameraFieldsGoToTheLevelsVariablesOfTheirKind) {
    Staged s("level town { camera = Camera(fov = 45.0, perspective = true); }\n");
    ASSERT_EQ(s.made("level", "town"), "town");
    EXPECT_EQ(s.var("town", "fov"), "45");
    EXPECT_EQ(s.var("town", "perspective"), "1");
}

// Covers inherited children, a child that overrides an inherited one, and children of children.
TEST(CreateChildObjects, InheritedChildrenAreNamedByTheirOwnersAndItemsOwnedByActorsOnly) {
    Staged s("fighter base { item c { count = 1; } }\n"
             "fighter a : base { item own { count = 2; } }\n"
             "fighter b : base { item c { count = 3; } }\n"
             "level town { item loose { count = 4; } fighter guard { item kit { count = 5; } } path p { } }\n");
    for (const char* name : {"a", "b"}) {
        auto found = s.block("fighter", name);
        ScriptObject* made = *createObjectFromBlock(*s.world, found->module, *found->block, {}, {}, nullptr);
        ASSERT_TRUE(createChildObjects(*s.world, found->module, *found->block, made->name, false));
    }
    auto town = s.block("level", "town");
    ScriptObject* level = *createObjectFromBlock(*s.world, town->module, *town->block, {}, {}, nullptr);
    ASSERT_TRUE(createChildObjects(*s.world, town->module, *town->block, level->name, false));
    // Inherited children come before the block's own and carry the owner's name, as in a_c; a
    // child that only a declares stays "own". The prefix keeps a_c and b_c apart, as both come
    // from base's c. Guard's kit shows that the walk goes down a level, and path p makes no
    // object.
    EXPECT_EQ(objectNames(s.runtime()), "a a_c own b b_c town loose guard kit");
    EXPECT_EQ(s.var("b_c", "count"), "3");  // the override, once
    EXPECT_EQ(s.var("a_c", "owner"), "\"a\"");
    EXPECT_EQ(s.var("own", "owner"), "\"a\"");
    // This item sits directly under a level, which is no actor and so does not own it; the kit
    // inside guard does have an owner.
    EXPECT_EQ(s.var("loose", "owner"), "\"\"");
    EXPECT_EQ(s.var("kit", "owner"), "\"guard\"");
}

// While a block is made from such a path, the level path is set so that its class can be named by
// it. It has to be put back on success and on failure, or later classes would be named by the
// wrong level.
TEST(SpawnBlockByPath, ALevelPathNamesTheClassByTheLevelAndIsRestored) {
    Staged s("level town { fighter guest { hp = 2; } fighter broken { look = ~k\"nowhere\"; } }\nfighter visitor { }\n");
    std::optional<script::BlockMatch> found;
    ScriptObject* guest = *spawnBlockByPath(*s.world, {}, "town/guest", nullptr, &found);
    ASSERT_NE(guest, nullptr);
    EXPECT_EQ(guest->cls->sourcePath, "town/guest");
    // Spawned from a block, so the mark is 0; loadObjectFile sets it to 1.
    EXPECT_EQ(guest->engine->from_class_file, 0);
    EXPECT_EQ(currentLevelPath(), "");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->block->name, "guest");
    // A level without that block gives null and no error, unlike the broken look below.
    EXPECT_EQ(*spawnBlockByPath(*s.world, {}, "town/nobody", nullptr), nullptr);
    // A make that fails puts the level path back as well.
    EXPECT_EQ(spawnBlockByPath(*s.world, {}, "town/broken", nullptr).error(), Error::NoLook);
    EXPECT_EQ(currentLevelPath(), "");
    // The path may carry an extension: "visitor.ftr" still finds the fighter block named visitor.
    EXPECT_NE(*spawnBlockByPath(*s.world, "v2", "visitor.ftr", nullptr), nullptr);
}

// Warnings with the same text share one entry whose count goes up, so two calls for a.s give 2.
TEST(WarningCounts, CountedByTextAndBoundedTo256Bytes) {
    state::World world;
    LogCapture capture;
    ASSERT_TRUE(logClassWarning(world, "classes/a.s", Error::ParseError));
    ASSERT_TRUE(logClassWarning(world, "classes/a.s", Error::ParseError));
    // Running out of memory is handed back to the caller instead of being counted as a fault of
    // the class; the count below stays at 2.
    EXPECT_EQ(logClassWarning(world, "classes/a.s", Error::OutOfMemory).error(), Error::OutOfMemory);
    // "class " has 6 bytes and the tail 251, which makes 257, one over the bound. The call still
    // succeeds, but no entry is added.
    ASSERT_TRUE(countWorldWarning(world, "class ", std::string(251, 'x')));
    EXPECT_EQ(world.warning_counts.size(), 1u);
    EXPECT_EQ(world.warning_counts.at("class classes/a.s"), 2u);
    EXPECT_TRUE(capture.contains("warning: class classes/a.s: ParseError")) << capture.text();
}

TEST(FinishActor, StancesSixToEightAreCopiesAndARunAgainGivesTheSameSlots) {
    Staged s(std::string(kLookText) + "fighter slotted { look = slots; }\n"
             "look slots { slots = [Slot(name = \"hit\", anim = \"h0\"), Slot(state = 1, name = \"hit\", anim = \"h1\")]; }\n");
    ASSERT_EQ(s.made("fighter", "slotted"), "slotted");
    ScriptObject& actor = s.object("slotted");
    ASSERT_TRUE(finishActor(*s.world, actor));
    // A copy, not a reference: the second run changes the same vector, and a reference would
    // compare it with itself.
    const std::vector<state::AnimSlot> once = actor.engine->anim_slots;
    ASSERT_TRUE(finishActor(*s.world, actor));
    EXPECT_EQ(actor.engine->anim_slots, once);
    std::string stances;
    for (const state::AnimSlot& slot : once) stances += std::string(slot.animation) + "@" + std::to_string(slot.stance) + " ";
    // Two slots become five: stance 0 is copied to 7 and to 6, stance 1 to 8. The copies come
    // after the declared slots, and a second run must not add them again.
    EXPECT_EQ(stances, "h0@0 h1@1 h0@7 h1@8 h0@6 ");
    // Idles changed afterwards stay old in 6 and 7 until it runs again.
    ASSERT_EQ(s.made("fighter", "child"), "child");
    ScriptObject& child = s.object("child");
    ASSERT_TRUE(finishActor(*s.world, child));
    child.engine->idles[0][0].animation = "changed";
    EXPECT_EQ(child.engine->idles[6][0].animation, "i1");
    EXPECT_EQ(child.engine->idles[7][0].animation, "i1");
    // The counts are copied along with the idles, so stance 7 has the eight of stance 0.
    EXPECT_EQ(child.engine->idle_counts[7], 8);
    ASSERT_TRUE(finishActor(*s.world, child));
    EXPECT_EQ(child.engine->idles[6][0].animation, "changed");
}

// The component adds 1 in OnCreate, so its variable tells how often the hook really ran.
TEST(StartObjectScripts, ObjectOnCreateOnlyWithABlockHook) {
    Staged s("use foundation;\ncomponent Count for item { var int made = 0; fn OnCreate() { made = made + 1; } }\n"
             "item box { attach Count(); }\n");
    ASSERT_EQ(s.made("item", "box"), "box");
    ScriptObject& box = s.object("box");
    ASSERT_TRUE(startObjectScripts(*s.world, box));
    // Reads the value anew at each call. It relies on Count being the only component of box and on
    // made being its only variable.
    auto made = [&] { return test::valueString(box.components[0]->vars.slotAt(0).value); };
    EXPECT_EQ(made(), "1");
    // With the hook gone the call still succeeds but runs no OnCreate; a second run would have
    // given 2.
    s.world->block_hook = nullptr;
    ASSERT_TRUE(startObjectScripts(*s.world, box));
    EXPECT_EQ(made(), "1");
}

// The new object's name and the block it is made from are separate arguments. A taken name is a
// success with null, so callers must not use the pointer unchecked.
TEST(InitItemClass, AnExistingNameMakesNothing) {
    Staged s("item box { count = 1; }\nitem medkit { count = 1; }\n");
    ASSERT_EQ(s.made("item", "box"), "box");
    auto again = initItemClass(*s.world, "box", "medkit", "nato", 3, true, state::ObjectKind::item);
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, nullptr);
    auto empty = initItemClass(*s.world, "", "medkit", "", 0, false, state::ObjectKind::item);
    EXPECT_EQ(*empty, nullptr);
    // Owner, place and count come from the arguments: count is 3 although the medkit block says 1,
    // and the true flag is stored as place 1.
    auto made = initItemClass(*s.world, "kit1", "medkit", "nato", 3, true, state::ObjectKind::item);
    ASSERT_TRUE(made && *made) << (made ? "nothing" : errorName(made.error()));
    EXPECT_EQ(s.var("kit1", "owner"), "\"nato\"");
    EXPECT_EQ(s.var("kit1", "place"), "1");
    EXPECT_EQ(s.var("kit1", "count"), "3");
}

// The results are strings of two characters for each object, always in the order nato, ally, foe,
// crate, loner.
TEST(RefreshSideRoles, TheRoleMatrix) {
    Staged s("hero nato { }\nfighter ally { }\nfighter foe { }\nobstacle crate { }\nfighter loner { }\n");
    for (const char* name : {"nato", "ally", "foe", "crate", "loner"}) {
        const bool hero = std::string_view(name) == "nato";
        ASSERT_EQ(s.made(hero ? "hero" : (std::string_view(name) == "crate" ? "obstacle" : "fighter"), name), name);
    }
    auto roles = [&](std::string_view name) {
        // Bit 1 is the hero role and bit 2 the enemy role. They are independent, so an object can
        // have both, one or neither.
        const std::uint8_t mask = s.object(name).roleMask;
        return std::string(mask & 1u ? "H" : "-") + (mask & 2u ? "E" : "-");
    };
    // Outside a battle: the party's heroes are heroes, the rest neither.
    ASSERT_TRUE(refreshSideRoles(*s.world, nullptr));
    EXPECT_EQ(roles("nato") + roles("ally") + roles("foe") + roles("crate") + roles("loner"), "H---------");
    battle::state::BattleState battle;
    battle.phase = battle::state::BattlePhase::player;
    // The battle only points at objects the runtime owns, so they must be made before a slot is
    // filled.
    auto slot = [&](std::string_view name, std::uint8_t side) {
        battle::state::FighterSlot entry;
        entry.object = &s.object(name);
        entry.side = side;
        battle.fighters.push_back(entry);
    };
    slot("nato", battle::state::kEnemySide);
    slot("ally", battle::state::kHeroSide);
    slot("foe", battle::state::kEnemySide);
    slot("crate", battle::state::kNeutralSide);
    ASSERT_TRUE(refreshSideRoles(*s.world, &battle));
    // Nato stands on the enemy side and gets HE, since a hero keeps that role whatever the side.
    // Ally is H-, foe is -E; neutral crate and loner, who has no slot, have neither.
    EXPECT_EQ(roles("nato") + roles("ally") + roles("foe") + roles("crate") + roles("loner"), "HEH--E----");
    // A battle that is over counts as none.
    for (const auto over : {battle::state::BattlePhase::won, battle::state::BattlePhase::lost}) {
        // The fighter slots stay filled and only the phase changes. The roles given before must be
        // cleared, not just left unextended.
        battle.phase = over;
        ASSERT_TRUE(refreshSideRoles(*s.world, &battle));
        EXPECT_EQ(roles("nato") + roles("ally") + roles("foe") + roles("crate") + roles("loner"), "H---------");
    }
}

}  // namespace
}  // namespace halvren::world

namespace halvren::world {
namespace {

// Both rounds use the same actors and weapons; only the kind of arena changes, and with it whether
// the level counts as combat.
TEST(EquipHandWeapons, HeroesAlwaysOthersInACombatLevelWhenTheirWeaponMorphs) {
    for (bool combat : {true, false}) {
        Staged s(std::string(combat ? "battle" : "level") +
                 " arena { }\n"
                 "hero nato { }\nfighter rat { }\nfighter dog { }\n"
                 "weapon gun { owner = \"nato\"; place = 11; two_handed = 1; }\n"
                 "weapon claw { owner = \"rat\"; place = 11; var string meshmorph = \"claws\"; }\n"
                 "weapon stick { owner = \"dog\"; place = 11; two_handed = 1; }\n");
        for (const char* block : {"arena", "nato", "rat", "dog", "gun", "claw", "stick"}) {
            const std::string_view b = block;
            const char* kind = b == "arena" ? (combat ? "battle" : "level")
                               : b == "nato" ? "hero"
                               : (b == "rat" || b == "dog") ? "fighter"
                                                            : "weapon";
            ASSERT_EQ(s.made(kind, block), block);
        }
        // equipHandWeapons gets only the world, so the level it judges has to be set here before
        // the call.
        s.world->level_object = &s.object("arena");
        // The function sets 0, 7 or 8, so a 1 that is still there afterwards means the actor was
        // passed over.
        for (const char* actor : {"nato", "rat", "dog"}) s.object(actor).engine->stance = 1;
        equipHandWeapons(*s.world);
        // Nato as a hero is chosen in both rounds. Rat is chosen only in combat, through the
        // meshmorph of its claw. Dog's stick is two-handed but has no meshmorph, so dog keeps 1
        // even in battle.
        std::string stances;
        for (const char* actor : {"nato", "rat", "dog"})
            stances += std::string(actor) + ":" + std::to_string(s.object(actor).engine->stance) + " ";
        // In battle a two-handed weapon gives 8, another 7; outside every chosen stance is 0.
        EXPECT_EQ(stances, combat ? "nato:8 rat:7 dog:1 " : "nato:0 rat:1 dog:1 ") << combat;
    }
}

// Child b inherits from a, and a holds b, so each b would contain another b without end. The
// descent must stop with ArchetypeCycle instead of using up the stack.
TEST(CreateChildObjects, AChildWhoseArchetypeHoldsItEndsAtTheChainLimit) {
    Staged s("fighter a { fighter b : a { } }\n");
    auto found = s.block("fighter", "a");
    // Making a alone works; the endless nesting is met only when its children are made.
    ScriptObject* made = *createObjectFromBlock(*s.world, found->module, *found->block, {}, {}, nullptr);
    EXPECT_EQ(createChildObjects(*s.world, found->module, *found->block, made->name, false).error(), Error::ArchetypeCycle);
}

}  // namespace
}  // namespace halvren::world
