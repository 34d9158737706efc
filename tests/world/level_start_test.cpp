#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "script/runtime/runtime.h"
#include "script/symbols.h"
#include "support/failing_allocation.h"
#include "support/script_rig.h"
#include "world/block_objects.h"
#include "world/level_setup.h"
#include "world/level_start.h"
#include "world/script_stage.h"

namespace halvren::world {
namespace {

int releases = 0;
void countRelease(void*) { ++releases; }

Result<data::DataSource> missingLevel(void*, std::string_view) { return Error::NoSuchLevel; }

// A level source that counts its releases and knows no project block.
Result<data::DataSource> unknownBlock(void*, std::string_view) {
    data::DataSource source;
    source.qualifiedName = "nowhere::camp";
    source.release = &countRelease;
    return source;
}

TEST(StartLevel, NoOpenerGivesNoSourceAndNoWorld) {
    LevelStartInputs inputs;
    inputs.levelName = "camp";
    auto world = startLevel(inputs, LevelStartRequest{});
    ASSERT_FALSE(world);
    EXPECT_EQ(world.error(), Error::NoSource);
}

TEST(StartLevel, TheOpenersErrorIsReturnedUnchanged) {
    LevelStartInputs inputs;
    inputs.opener = &missingLevel;
    inputs.levelName = "nowhere";
    auto world = startLevel(inputs, LevelStartRequest{});
    ASSERT_FALSE(world);
    EXPECT_EQ(world.error(), Error::NoSuchLevel);
}

// A failure after the source is open releases it once, and no World is left.
TEST(StartLevel, AFailedStartReleasesTheSourceOnce) {
    releases = 0;
    LevelStartInputs inputs;
    inputs.opener = &unknownBlock;
    inputs.levelName = "camp";
    auto world = startLevel(inputs, LevelStartRequest{});
    ASSERT_FALSE(world);
    EXPECT_EQ(world.error(), Error::NoLevelBlock);
    EXPECT_EQ(releases, 1);
}

// An empty Vardun level whose source counts its releases.
Result<data::DataSource> emptyLevel(void*, std::string_view) {
    try {
        data::DataSource source;
        source.release = &countRelease;
        return source;
    } catch (const std::bad_alloc&) {
        return Error::OutOfMemory;
    }
}

// The World lays its dialog lines out with the font widths it was started with.
TEST(StartLevel, TheWorldKeepsTheDialogueFontsWidths) {
    std::array<std::int32_t, 256> widths{};
    widths['a'] = 7;
    LevelStartInputs inputs;
    inputs.opener = &emptyLevel;
    inputs.levelName = "camp";
    inputs.dialogGlyphWidths = &widths;
    auto world = startLevel(inputs, LevelStartRequest{});
    ASSERT_TRUE(world) << errorName(world.error());
    EXPECT_EQ((*world)->dialog_glyph_widths, &widths);
    inputs.dialogGlyphWidths = nullptr;
    auto without = startLevel(inputs, LevelStartRequest{});
    ASSERT_TRUE(without);
    EXPECT_EQ((*without)->dialog_glyph_widths, nullptr);
}

// Out of memory at any allocation of the start (the native registration
// among them) fails it with OutOfMemory and releases the source once.
TEST(StartLevel, OutOfMemoryAnywhereReleasesTheSourceOnce) {
    LevelStartInputs inputs;
    inputs.opener = &emptyLevel;
    inputs.levelName = "empty";
    // The foundation's trait table is compiled once per run, on the first start.
    ASSERT_TRUE(startLevel(inputs, LevelStartRequest{}));
    bool started = false;
    long failures = 0;
    for (long allowed = 0; allowed < 200000 && !started; allowed += allowed < 400 ? 1 : 37) {
        releases = 0;
        Result<std::unique_ptr<state::World>> world = Error::NotFound;
        const bool failed = testing::runFailingAfter(allowed, [&] { world = startLevel(inputs, LevelStartRequest{}); });
        if (world) {
            started = true;
            EXPECT_EQ(releases, 0);
            continue;
        }
        ASSERT_TRUE(failed) << allowed;
        ASSERT_EQ(world.error(), Error::OutOfMemory) << allowed;
        if (releases != 0) ++failures;
        ASSERT_LE(releases, 1) << allowed;
    }
    EXPECT_TRUE(started);
    EXPECT_GT(failures, 100);  // most of them after the source was open
}

using script::runtime::ScriptObject;

// A project World with the blocks' objects made on demand.
struct Project {
    std::unique_ptr<state::World> world = std::make_unique<state::World>();
    std::vector<rules::ProjectSourceFile> sources;

    explicit Project(std::string text) {
        sources.push_back({"party.hvs", std::move(text)});
        EXPECT_TRUE(runScriptStage(*world, &sources, LevelStartOptions{}, world->source_names));
    }
    ScriptObject* make(std::string_view path, std::string_view name = {}) {
        auto made = spawnBlockByPath(*world, name, path, nullptr);
        EXPECT_TRUE(made && *made != nullptr) << path;
        return made && *made != nullptr ? *made : nullptr;
    }
    ScriptObject* object(std::string_view name) { return script::runtime::objectByName(*world->runtime, name); }
    std::string var(std::string_view objectName, std::string_view name) {
        ScriptObject* found = object(objectName);
        auto id = script::lookupSymbol(name);
        const auto* slot = found && id ? script::runtime::findObjectVariable(*found, *id) : nullptr;
        return slot != nullptr ? test::valueString(slot->value) : "missing";
    }
};

constexpr const char* kPartyBlocks =
    "component Mood for fighter { var int joy = 0; }\n"
    "hero nato { hp = 30; walk_range = 4; attach Mood(); }\n"
    "hero mira { hp = 20; walk_range = 4; }\n"
    "item flask { owner = \"mira\"; }\n";

CarriedObject carried(std::string name, bool inParty, bool hero) {
    CarriedObject entry;
    entry.name = name;
    entry.class_name = std::move(name);
    entry.in_party = inParty;
    entry.hero = hero;
    return entry;
}

// The carry's cases for objects the level has already: a dropped party
// actor leaves play, a hero outside the party leaves the level's party
// without its values, a member takes its values and its component's.
TEST(SetupLevelWorld, ObjectsTheLevelHasAlready) {
    Project p(kPartyBlocks);
    for (const char* name : {"nato", "mira"}) {
        ScriptObject* hero = p.make(name);
        ASSERT_NE(hero, nullptr);
        hero->engine->in_party = 1;
    }
    PartyCarry carry;
    CarriedObject dropped = carried("nato", false, true);
    dropped.dropped = true;
    carry.objects.push_back(dropped);
    CarriedObject outside = carried("mira", false, true);
    outside.variables.push_back({"hp", script::ScriptValue::ofInt(99)});
    carry.objects.push_back(outside);
    ASSERT_TRUE(setupLevelWorld(carry, *p.world));
    EXPECT_EQ(p.object("nato")->engine->in_party, 0);
    EXPECT_EQ(p.object("nato")->engine->disabled, 1);
    EXPECT_EQ(p.object("nato")->active, 0);
    EXPECT_EQ(p.object("mira")->engine->in_party, 0);
    EXPECT_EQ(p.object("mira")->engine->disabled, 0);
    EXPECT_EQ(p.object("mira")->active, 0);
    EXPECT_EQ(p.var("mira", "hp"), "20");
}

TEST(SetupLevelWorld, NewMembersAreMadeWithTheirValues) {
    Project p(kPartyBlocks);
    PartyCarry carry;
    CarriedObject nato = carried("nato", true, true);
    nato.variables.push_back({"hp", script::ScriptValue::ofInt(12)});
    nato.components.push_back({"Mood", {{"joy", script::ScriptValue::ofInt(5)}}});
    nato.components.push_back({"Gone", {{"joy", script::ScriptValue::ofInt(6)}}});  // dropped unseen
    nato.points = 3;
    carry.objects.push_back(nato);
    carry.objects.push_back(carried("ghost", true, true));  // no block: a counted warning
    ASSERT_TRUE(setupLevelWorld(carry, *p.world));
    ScriptObject* made = p.object("nato");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->engine->arrived, 1);
    EXPECT_EQ(made->engine->in_party, 1);
    EXPECT_EQ(made->engine->level_up_points, 3);
    EXPECT_EQ(p.var("nato", "hp"), "12");
    ASSERT_EQ(made->components.size(), 1u);
    auto joy = script::lookupSymbol("joy");
    ASSERT_TRUE(joy);
    EXPECT_EQ(test::valueString(script::runtime::findObjectVariable(*made->components[0], *joy)->value), "5");
    EXPECT_EQ(p.object("ghost"), nullptr);
    EXPECT_EQ(p.world->warning_counts.count("class ghost"), 1u);
}

// The level's own copy of an item a carried hero owns is put away unless
// the carry brings an object of the item's name.
TEST(SetupLevelWorld, PartyItemsOfTheLevel) {
    for (bool carriesFlask : {false, true}) {
        Project p(kPartyBlocks);
        ScriptObject* flask = p.make("flask");
        ASSERT_NE(flask, nullptr);
        script::runtime::setPlaceValue(*flask, 1);
        PartyCarry carry;
        carry.objects.push_back(carried("mira", true, true));
        if (carriesFlask) carry.objects.push_back(carried("flask", false, false));
        ASSERT_TRUE(setupLevelWorld(carry, *p.world));
        EXPECT_EQ(flask->engine->disabled, carriesFlask ? 0 : 1) << carriesFlask;
    }
}

}  // namespace
}  // namespace halvren::world
