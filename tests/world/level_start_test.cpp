#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/log.h"
#include "script/runtime/runtime.h"
#include "script/runtime/trait_calls.h"
#include "script/symbols.h"
#include "data/level/classic_data_source.h"
#include "rules/rows/game_rows.h"
#include "rules/rules.h"
#include "support/dat_writer.h"
#include "support/failing_allocation.h"
#include "support/script_rig.h"
#include "support/temp_dir.h"
#include "battle/controls/tile_placement.h"
#include "world/objects/block_objects.h"
#include "world/levels/level_setup.h"
#include "world/levels/level_start.h"
#include "world/tick/placement.h"
#include "world/levels/script_stage.h"
#include "world/state/view/camera_projection.h"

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

Result<data::DataSource> startClassicLevel(void* dat, std::string_view name) {
    return data::openClassicDataSource(*static_cast<const std::string*>(dat), name);
}

// The first Campaign row's party text, split at commas and blanks (empty
// pieces skipped), names the heroes of a Vardun level: a name an object
// bears already makes nothing, one without a script is warned about. The
// row's leader is the selected hero.
TEST(StartLevel, TheCampaignPartyMakesItsHeroes) {
    testing::TempDir dir;
    const std::string dat = dir.file("dat");
    testing::writeDatArchive(dat + "/common/other.dat", {});
    testing::writeDatArchive(dat + "/common/lang.dat", {});
    testing::writeDatArchive(dat + "/camp/other.dat",
                             {{"anna.ftr", "int hp;\n"}, {"bert.ftr", "int hp;\n"}, {"cara.ftr", "int hp;\n"}});
    testing::writeDatArchive(dat + "/camp/sprite.dat", {{"cara.ftr", ""}});
    rules::CampaignRow campaign;
    campaign.leader = "anna";
    campaign.party = "anna.ftr, bert.ftr  cara.ftr,,ghost.ftr";
    rules::Rules record = rules::builtinRules();
    record.slots[static_cast<std::size_t>(rules::RuleSlot::Campaign)] = {&campaign, 1};
    ASSERT_TRUE(rules::installRules(record));
    LevelStartInputs inputs;
    inputs.opener = &startClassicLevel;
    inputs.openerContext = const_cast<std::string*>(&dat);
    inputs.levelName = "camp";
    LogCapture log;
    auto started = startLevel(inputs, LevelStartRequest{});
    rules::resetRules();
    ASSERT_TRUE(started) << errorName(started.error());
    state::World& world = **started;
    std::vector<std::string> heroes, others;
    for (const auto& object : world.runtime->objects)
        if (object->engine != nullptr && object->host == nullptr)
            (object->engine->hero != 0 && object->engine->in_party != 0 ? heroes : others).push_back(std::string(object->name));
    EXPECT_EQ(heroes, (std::vector<std::string>{"anna", "bert"}));
    EXPECT_EQ(others, (std::vector<std::string>{"cara"}));
    EXPECT_EQ(world.selected_hero, "anna");
    EXPECT_TRUE(log.contains("campaign party ghost.ftr: no such hero script")) << log.text();
}

// A Vardun level takes the carried party: a member's class from its carried
// text, its values from the carry, and no post_init (it was started in the
// level it left); a hero made new on this level gets its post_init. A
// carried text under an unsafe class path is refused.
TEST(StartLevel, TheCarriedPartyOfAVardunLevel) {
    testing::TempDir dir;
    const std::string dat = dir.file("dat");
    testing::writeDatArchive(dat + "/common/other.dat", {});
    testing::writeDatArchive(dat + "/common/lang.dat", {});
    const std::string heroClass = "int hp;\nint mood;\nfunction post_init() { hp = hp + 5; }\n";
    testing::writeDatArchive(dat + "/camp/other.dat", {{"anna.ftr", heroClass}});
    testing::writeDatArchive(dat + "/camp/sprite.dat", {});
    rules::CampaignRow campaign;
    campaign.leader = "anna";
    campaign.party = "anna.ftr";
    rules::Rules record = rules::builtinRules();
    record.slots[static_cast<std::size_t>(rules::RuleSlot::Campaign)] = {&campaign, 1};
    ASSERT_TRUE(rules::installRules(record));
    PartyCarry carry;
    CarriedObject tom;
    tom.name = "tom";
    tom.class_path = "heroes/tom.ftr";
    tom.class_source = heroClass;
    tom.in_party = tom.hero = true;
    tom.variables = {{"hp", script::ScriptValue::ofInt(20)}, {"mood", script::ScriptValue::ofInt(3)}};
    carry.objects.push_back(tom);
    CarriedObject sly = tom;
    sly.name = "sly";
    sly.class_path = "../sly.ftr";
    carry.objects.push_back(sly);
    LevelStartRequest request;
    request.carried = &carry;
    request.requestedHero = "tom";
    LevelStartInputs inputs;
    inputs.opener = &startClassicLevel;
    inputs.openerContext = const_cast<std::string*>(&dat);
    inputs.levelName = "camp";
    LogCapture log;
    auto started = startLevel(inputs, request);
    rules::resetRules();
    ASSERT_TRUE(started) << errorName(started.error());
    state::World& world = **started;
    const auto var = [&](std::string_view object, std::string_view name) {
        script::runtime::ScriptObject* found = script::runtime::objectByName(*world.runtime, object);
        const auto* slot = found ? script::runtime::findObjectVariable(*found, *script::lookupSymbol(name)) : nullptr;
        return slot != nullptr ? script::valueAsInt(slot->value) : -1;
    };
    EXPECT_EQ(var("tom", "hp"), 20);
    EXPECT_EQ(var("tom", "mood"), 3);
    EXPECT_EQ(script::runtime::objectByName(*world.runtime, "tom")->engine->arrived, 1);
    EXPECT_EQ(var("anna", "hp"), 5);
    EXPECT_EQ(world.selected_hero, "tom");
    EXPECT_EQ(world.class_texts.count("heroes/tom.ftr"), 1u);
    EXPECT_EQ(script::runtime::objectByName(*world.runtime, "sly"), nullptr);
    EXPECT_EQ(world.class_texts.count("../sly.ftr"), 0u);
    EXPECT_TRUE(log.contains("class ../sly.ftr: BadPathName")) << log.text();
}

// The draw decision of an anim is taken every tick: after the first, it
// allocates nothing, whatever allowRender answers (a text among them hides it).
TEST(ReadAllowRender, AllocatesNothingAfterTheFirstTick) {
    testing::TempDir dir;
    const std::string dat = dir.file("dat");
    testing::writeDatArchive(dat + "/common/other.dat", {});
    testing::writeDatArchive(dat + "/common/lang.dat", {});
    testing::writeDatArchive(dat + "/camp/other.dat",
                             {{"lit.ba", "int frame;\nfunction allowRender() { return 1; }\n"},
                              {"dark.ba", "int frame;\nfunction allowRender() { return \"yes\"; }\n"},
                              {"plain.ba", "int frame;\n"}});
    testing::writeDatArchive(dat + "/camp/sprite.dat", {{"lit.ba", ""}, {"dark.ba", ""}, {"plain.ba", ""}});
    LevelStartInputs inputs;
    inputs.opener = &startClassicLevel;
    inputs.openerContext = const_cast<std::string*>(&dat);
    inputs.levelName = "camp";
    auto started = startLevel(inputs, LevelStartRequest{});
    ASSERT_TRUE(started) << errorName(started.error());
    state::World& world = **started;
    for (const char* name : {"lit", "dark", "plain"}) {
        script::runtime::ScriptObject* anim = script::runtime::objectByName(*world.runtime, name);
        ASSERT_NE(anim, nullptr) << name;
        bool thrown = false;
        const bool allocated = testing::runFailingAfter(0, [&] {
            try {
                EXPECT_TRUE(readAllowRender(world, *anim));
            } catch (const std::bad_alloc&) {
                thrown = true;
            }
        });
        EXPECT_FALSE(allocated || thrown) << name;
        EXPECT_EQ(anim->engine->drawn, std::string_view(name) == "dark" ? 0 : 1) << name;
    }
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
    "component Mood for fighter { var int joy = 0; fn Heard() { joy = joy + 1; } }\n"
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


// A walk grid of 8-pixel cells, every cell walkable unless a list is given.
data::WalkMap walkGrid(std::uint32_t size, const std::vector<std::pair<std::uint32_t, std::uint32_t>>& walkable = {}) {
    data::WalkMap map;
    map.width = map.height = size;
    map.present = true;
    map.cells.assign(std::size_t(size) * size, {0, static_cast<std::uint8_t>(walkable.empty() ? 1 : 0)});
    for (const auto& [c, r] : walkable) map.cells[std::size_t(r) * size + c].flags = 1;
    return map;
}

// Stands the actor at that background point of the isometric floor.
void standAt(ScriptObject& actor, float x, float y) {
    const state::Vec3 at = state::backgroundToWorldAt(state::CameraProjection{}, x, y, 0.0f);
    script::runtime::setPosition(actor, {at.x, at.y, at.z});
    actor.engine->placed = 1;
}

// A new member is placed on the first free walkable cell of the rings
// around the leader (nato, at cell 10, 10, clear of the cells' 16-pixel
// borders), top row first, left to right; a
// cell closer than 16 pixels to a placed hero is taken.
TEST(SetupLevelWorld, NewMembersAreSetNearTheLeader) {
    using Cells = std::vector<std::pair<std::uint32_t, std::uint32_t>>;
    struct Case {
        const char* what;
        Cells walkable;    // empty: all
        bool blocker;      // a placed hero at (68, 60)
        bool leaderPlaced;
        bool placed;
        float x, y;        // the member's background point when placed
    };
    const std::vector<Case> cases{
        {"the ring's first cell", {}, false, true, true, 68, 68},
        {"past the blocked cells", {}, true, true, true, 84, 68},
        {"a walkable cell of ring 3", {{13, 7}}, false, true, true, 108, 60},
        {"every walkable cell blocked", {{8, 8}, {9, 8}}, true, true, false, 0, 0},
        {"no walkable cell in the rings", {{10, 10}, {11, 11}, {17, 10}}, false, true, false, 0, 0},
        {"no leader placed", {}, false, false, false, 0, 0},
    };
    for (const Case& c : cases) {
        Project p(std::string(kPartyBlocks) + "hero sage { hp = 5; walk_range = 1; }\n");
        p.world->geometry.walkMap = walkGrid(20, c.walkable);
        ScriptObject* nato = p.make("nato");
        ASSERT_NE(nato, nullptr);
        nato->engine->in_party = 1;
        nato->engine->hero = 1;
        if (c.leaderPlaced) standAt(*nato, 84, 86);
        script::runtime::setFloatByKind(*script::runtime::angleSlot(*nato), 1.5f);
        p.world->selected_hero = "nato";
        if (c.blocker) {
            ScriptObject* sage = p.make("sage");
            sage->engine->hero = 1;
            sage->engine->in_party = 1;
            standAt(*sage, 68, 60);
        }
        PartyCarry carry;
        carry.objects.push_back(carried("mira", true, true));
        ASSERT_TRUE(setupLevelWorld(carry, *p.world)) << c.what;
        ScriptObject* mira = p.object("mira");
        ASSERT_NE(mira, nullptr) << c.what;
        EXPECT_EQ(mira->engine->placed, c.placed ? 1 : 0) << c.what;
        const state::Vec2 at = screenPosOf(*p.world, *mira);
        if (c.placed) {
            EXPECT_NEAR(at.x, c.x, 0.01) << c.what;
            EXPECT_NEAR(at.y, c.y, 0.01) << c.what;
            EXPECT_EQ(p.var("mira", "angle"), "1.5") << c.what;
        } else {
            EXPECT_NEAR(at.x, 0, 0.01) << c.what;
            EXPECT_NEAR(at.y, 0, 0.01) << c.what;
        }
    }
}

// The party list holds twelve new members: a thirteenth is made, not placed.
TEST(SetupLevelWorld, TheThirteenthNewMemberIsMadeButNotPlaced) {
    std::string blocks = kPartyBlocks;
    for (int i = 0; i < 13; ++i) blocks += "hero p" + std::to_string(i) + " { hp = 1; walk_range = 1; }\n";
    Project p(blocks);
    p.world->geometry.walkMap = walkGrid(40);
    ScriptObject* nato = p.make("nato");
    nato->engine->in_party = 1;
    nato->engine->hero = 1;
    standAt(*nato, 164, 164);
    p.world->selected_hero = "nato";
    PartyCarry carry;
    for (int i = 0; i < 13; ++i) carry.objects.push_back(carried("p" + std::to_string(i), true, true));
    ASSERT_TRUE(setupLevelWorld(carry, *p.world));
    for (int i = 0; i < 13; ++i) {
        ScriptObject* member = p.object("p" + std::to_string(i));
        ASSERT_NE(member, nullptr) << i;
        EXPECT_EQ(member->engine->in_party, 1) << i;
        EXPECT_EQ(member->engine->placed, i < 12 ? 1 : 0) << i;
    }
}

// The subscriptions of what came in are dropped and heard again from the
// carry alone; others stay; a listener the level lacks is warned about.
TEST(SetupLevelWorld, ListenersOfWhatCameInAreHeardFromTheCarry) {
    Project p(std::string(kPartyBlocks) + "hero sage { hp = 5; walk_range = 1; attach Mood(); }\n");
    ScriptObject* nato = p.make("nato");
    ScriptObject* sage = p.make("sage");
    ASSERT_TRUE(nato && sage);
    nato->engine->in_party = 1;
    script::runtime::ScriptRuntime& runtime = *p.world->runtime;
    ASSERT_TRUE(script::runtime::subscribeHandler(runtime, nato->components[0], "Old", "Heard"));
    ASSERT_TRUE(script::runtime::subscribeHandler(runtime, sage->components[0], "Old", "Heard"));
    PartyCarry carry;
    carry.objects.push_back(carried("nato", true, true));
    carry.listeners = {{"nato#Mood", "Hit", "Heard"}, {"nato#Gone", "Hit", "Heard"}, {"ghost", "Hit", "Heard"}};
    LogCapture log;
    ASSERT_TRUE(setupLevelWorld(carry, *p.world));
    const auto& subscriptions = runtime.subscriptions;
    ASSERT_EQ(subscriptions.size(), 2u);
    EXPECT_EQ(subscriptions[0].listener, sage->components[0]);
    EXPECT_EQ(subscriptions[0].event, "Old");
    EXPECT_EQ(subscriptions[1].listener, nato->components[0]);
    EXPECT_EQ(subscriptions[1].event, "Hit");
    EXPECT_TRUE(log.contains("party: no nato#Gone to hear Hit (dropped)")) << log.text();
    EXPECT_TRUE(log.contains("party: no ghost to hear Hit (dropped)")) << log.text();
    EXPECT_FALSE(log.contains("nato#Mood")) << log.text();
}

// A level with a placement list and members, in a battle layout.
constexpr const char* kField =
    "level field {\n"
    "    placement = [Place(who = scout, tile = [1, 2], at = \"gate\"),\n"
    "                 Place(who = guard, at = \"gate\", point = 1),\n"
    "                 Place(who = archer, at = \"\"),\n"
    "                 Place(who = ghost, at = \"gate\")];\n"
    "    fighter scout { hp = 1; walk_range = 1; }\n"
    "    fighter guard { hp = 1; walk_range = 1; }\n"
    "    fighter archer { hp = 1; walk_range = 1; }\n"
    "    fighter sentry { hp = 1; walk_range = 1; tile = [3, 4]; }\n"
    "    fighter post { hp = 1; walk_range = 1; at = [2, 1, 90]; }\n"
    "}\n";

// The level's objects made as the start makes them, over a battle grid with
// its centre at (100, 200, 5) and tiles of 10, and an area "Gate".
Project fieldLevel() {
    Project p(kField);
    state::World& world = *p.world;
    world.data_source.qualifiedName = "level field";  // the declaration map's key
    const auto found = world.registry.blocks.find("level field");
    EXPECT_TRUE(found != world.registry.blocks.end());
    if (found == world.registry.blocks.end()) return p;
    const script::ScriptModule* module = nullptr;
    for (const script::ScriptModule& m : world.registry.modules)
        if (found->second >= m.blocks.begin() && found->second < m.blocks.end()) module = &m;
    auto level = createObjectFromBlock(world, module, *found->second, {}, "field", nullptr);
    EXPECT_TRUE(level && *level != nullptr);
    if (!level || *level == nullptr) return p;
    world.level_object = *level;
    EXPECT_TRUE(createChildObjects(world, module, *found->second, "field", false));
    world.geometry.grid.present = true;
    world.geometry.grid.centerX = 100;
    world.geometry.grid.centerY = 200;
    world.geometry.grid.centerZ = 5;
    world.geometry.grid.xSize = world.geometry.grid.ySize = 10;
    world.geometry.areas.push_back({"Gate", {{1, 2, 0}, {30, 40, 0}}, {}});
    return p;
}

std::array<float, 3> where(ScriptObject* object) {
    const auto at = script::runtime::positionOf(*object);
    return {at.x, at.y, at.z};
}

// A Place's tile list wins over its at; at names an area's point; neither
// moves nothing; an actor no object bears is counted. A member's own
// literal tile places it, and its at list in a battle layout.
TEST(PlaceLevelActors, PlacesTilesAndAreaPoints) {
    Project p = fieldLevel();
    ASSERT_NE(p.world->level_object, nullptr);
    ASSERT_TRUE(placeLevelActors(*p.world, false));
    EXPECT_EQ(where(p.object("scout")), (std::array<float, 3>{110, 220, 5}));
    EXPECT_EQ(p.object("scout")->engine->placed, 1);
    const state::Vec2 guard = screenPosOf(*p.world, *p.object("guard"));
    EXPECT_NEAR(guard.x, 30, 0.01);
    EXPECT_NEAR(guard.y, 40, 0.01);
    EXPECT_EQ(p.object("guard")->engine->placed, 1);
    EXPECT_EQ(where(p.object("archer")), (std::array<float, 3>{0, 0, 0}));
    EXPECT_EQ(p.object("archer")->engine->placed, 0);
    EXPECT_EQ(where(p.object("sentry")), (std::array<float, 3>{130, 240, 5}));
    // In a battle layout a member's three-element at: grid units and degrees.
    EXPECT_EQ(where(p.object("post")), (std::array<float, 3>{120, 210, 5}));
    EXPECT_EQ(p.var("post", "angle"), test::valueString(script::ScriptValue::ofFloat(90 * 3.1415927f / 180)));
    EXPECT_EQ(p.object("post")->engine->placed, 1);
    EXPECT_EQ(p.world->unknown_name_counts["ghost"], 1);
    EXPECT_EQ(p.world->camera_snap, 1);
}

// Restoring snaps the camera only when something was placed; a fresh start
// always does.
TEST(PlaceLevelActors, RestoringSnapsTheCameraOnlyAfterAPlacement) {
    const struct {
        bool restoring, live;
        int snap;
    } cases[] = {{true, true, 1}, {true, false, 0}, {false, false, 1}};
    for (const auto& c : cases) {
        Project p = fieldLevel();
        ASSERT_NE(p.world->level_object, nullptr);
        // A member's at places even a not-live actor: without a battle layout it is not read.
        for (const char* name : {"scout", "guard", "archer", "sentry"}) p.object(name)->active = c.live ? 1 : 0;
        p.world->geometry.grid.present = c.live;
        ASSERT_TRUE(placeLevelActors(*p.world, c.restoring));
        EXPECT_EQ(p.world->camera_snap, c.snap) << c.restoring << c.live;
    }
}

}  // namespace
}  // namespace halvren::world
