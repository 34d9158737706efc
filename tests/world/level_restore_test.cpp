#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/start/start_path.h"
#include "base/log.h"
#include "base/program_state.h"
#include "classic/classic_entities.h"
#include "classic/project_declarations.h"
#include "data/level/classic_data_source.h"
#include "rules/project.h"
#include "rules/rules.h"
#include "script/runtime/runtime.h"
#include "script/runtime/trait_calls.h"
#include "script/symbols.h"
#include "support/dat_writer.h"
#include "support/level_fixtures.h"
#include "support/temp_dir.h"
#include "world/interact/ammo_stack.h"
#include "world/levels/game_view.h"
#include "world/levels/level_restore.h"
#include "world/levels/level_start.h"
#include "world/objects/object_startup.h"
#include "world/tick/placement.h"
#include "world/state/level_snapshot.h"
#include "world/tick/walk_cells.h"
#include "world/objects/world_objects.h"
#include "support/test_paths.h"

namespace halvren::world {
namespace {

using script::ScriptValue;
using script::runtime::ScriptObject;
using script::runtime::SavedVar;

Result<data::DataSource> classicLevel(void* dat, std::string_view name) {
    return data::openClassicDataSource(*static_cast<const std::string*>(dat), name);
}

constexpr const char* kHero = "float x;\nfloat y;\nfloat z;\nfloat angle;\nint hp;\n";
constexpr const char* kItem = "int kind;\nint classic_id;\nstring owner;\nint place;\nint count;\n";

// A Vardun level "camp" whose level and anim say their hooks, two heroes,
// an obstacle and an item of its own files; "rope.itm" lies only in the
// archive of another level. Extra files join the level's archive.
struct Camp {
    testing::TempDir dir;
    std::string dat = dir.file("dat");
    std::unique_ptr<state::World> world;

    explicit Camp(std::vector<testing::ArchiveFile> extra = {}) {
        testing::writeDatArchive(dat + "/common/other.dat", {});
        testing::writeDatArchive(dat + "/common/lang.dat", {});
        std::vector<testing::ArchiveFile> other = {
            {"camp.lev", "int visits;\nfunction restore() { print(\"restore\"); }\n"
                         "function after_select_gui() { print(\"shown\"); }\n"},
            {"anna.hro", kHero},
            {"bert.hro", kHero},
            {"crate.obs", kHero},
            {"torch.ba", "int frame;\nfunction restore() { print(\"restore\"); }\n"},
            {"shells.itm", std::string(kItem) + "function class_init() { kind = 10; classic_id = 7; }\n"},
            {"lamp.itm", kItem},
        };
        other.insert(other.end(), extra.begin(), extra.end());
        testing::writeDatArchive(dat + "/camp/other.dat", other);
        testing::writeDatArchive(dat + "/camp/sprite.dat", {{"camp.lev", ""},
                                                            {"anna.hro", ""},
                                                            {"bert.hro", ""},
                                                            {"crate.obs", ""},
                                                            {"torch.ba", ""},
                                                            {"shells.itm", ""}});
        testing::writeDatArchive(dat + "/dock/other.dat", {{"rope.itm", kItem}});
        testing::writeDatArchive(dat + "/dock/sprite.dat", {});
    }
    void start() {
        LevelStartInputs inputs;
        inputs.opener = &classicLevel;
        inputs.openerContext = &dat;
        inputs.levelName = "camp";
        auto started = startLevel(inputs, LevelStartRequest{});
        ASSERT_TRUE(started) << errorName(started.error());
        world = std::move(*started);
    }
    ScriptObject* object(std::string_view name) const { return script::runtime::objectByName(*world->runtime, name); }
    ScriptValue var(std::string_view objectName, std::string_view name) const {
        ScriptObject* found = object(objectName);
        const auto id = script::lookupSymbol(name);
        const auto* slot = found != nullptr && id ? script::runtime::findObjectVariable(*found, *id) : nullptr;
        return slot != nullptr ? slot->value : ScriptValue::nil();
    }
};

state::SavedObject savedObject(std::string_view name, std::string_view cls, state::ObjectKind kind) {
    state::SavedObject saved;
    saved.name = name;
    saved.class_name = cls;
    saved.kind = kind;
    saved.live = 1;
    return saved;
}

// Every saved object of the level: ambient ones are not made, a class only
// another level's archive holds is fetched from there, a class nowhere is
// counted and its object absent, as is one whose class path leaves the
// data; found and made objects alike take the saved flags and idle, and an
// item its animation again.
TEST(RestoreLevel, SavedObjectsAreFoundMadeOrSkipped) {
    Camp camp;
    ASSERT_NO_FATAL_FAILURE(camp.start());
    state::SavedLevel saved;
    saved.name = "camp";
    saved.objects.push_back(savedObject("mist", "lamp.itm", state::ObjectKind::ambient));
    saved.objects.push_back(savedObject("rope", "rope.itm", state::ObjectKind::item));
    saved.objects.push_back(savedObject("phantom", "phantom.itm", state::ObjectKind::item));
    saved.objects.push_back(savedObject("stray", "../dock/rope.itm", state::ObjectKind::item));
    state::SavedObject lamp = savedObject("lamp", "lamp.itm", state::ObjectKind::weapon);
    lamp.anim = "flicker";
    lamp.anim_flag = 1;
    saved.objects.push_back(lamp);
    state::SavedObject crate = savedObject("CRATE", "crate.obs", state::ObjectKind::actor);
    crate.live = 0;
    crate.disabled = 1;
    crate.placed = 1;
    crate.floor = 1;
    crate.stance = 3;
    crate.reserved = 1;
    crate.idle = "sway";
    saved.objects.push_back(crate);
    ASSERT_TRUE(restoreLevel(saved, *camp.world));

    EXPECT_EQ(camp.object("mist"), nullptr);
    EXPECT_EQ(camp.object("phantom"), nullptr);
    EXPECT_EQ(camp.world->warning_counts.count("class phantom.itm"), 1u);
    EXPECT_EQ(camp.object("stray"), nullptr);  // a path out of the data is never read
    EXPECT_EQ(camp.world->class_texts.count("rope.itm"), 1u);
    ASSERT_NE(camp.object("rope"), nullptr);
    EXPECT_EQ(camp.object("rope")->engine->kind, state::ObjectKind::item);

    ScriptObject* made = camp.object("lamp");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->engine->kind, state::ObjectKind::weapon);  // the saved kind over the extension's
    EXPECT_EQ(made->engine->animation_playing, 1);
    EXPECT_EQ(made->engine->hold, 1);
    EXPECT_EQ(made->engine->anim_clock, 1000000.0f);
    EXPECT_EQ(made->engine->current_animation, "flicker");
    EXPECT_EQ(made->engine->anim_loops, 0);

    const state::WorldObject& record = *camp.object("crate")->engine;
    EXPECT_EQ(camp.object("crate")->active, 0);
    EXPECT_EQ(record.disabled, 1);
    EXPECT_EQ(record.placed, 1);
    EXPECT_EQ(record.second_walk_grid, 1);
    EXPECT_EQ(record.stance, 3);
    EXPECT_EQ(record.reserved, 1);
    EXPECT_EQ(record.idle_override, "sway");
}

// Values come back by name; an object the level made from its own files
// is never disabled for missing from the save, one made later is.
TEST(RestoreLevel, ValuesAndObjectsTheSaveDoesNotHold) {
    Camp camp;
    ASSERT_NO_FATAL_FAILURE(camp.start());
    auto spawned = initItemClass(*camp.world, "loot", "lamp.itm", "", 0, false, state::ObjectKind::item);
    ASSERT_TRUE(spawned && *spawned != nullptr);
    state::SavedLevel saved;
    state::SavedObject anna = savedObject("anna", "anna.hro", state::ObjectKind::actor);
    anna.vars = {{"hp", ScriptValue::ofInt(17)}, {"mood", ScriptValue::ofInt(2)}};
    anna.skills = {{3, 2, 40}};
    anna.points = 5;
    saved.objects.push_back(anna);
    ASSERT_TRUE(restoreLevel(saved, *camp.world));
    EXPECT_EQ(script::valueAsInt(camp.var("anna", "hp")), 17);
    const state::WorldObject& record = *camp.object("anna")->engine;
    ASSERT_EQ(record.weaponSkills.size(), 1u);
    EXPECT_EQ(record.weaponSkills[0].weaponClass, 3u);
    EXPECT_EQ(record.weaponSkills[0].points, 40);
    EXPECT_EQ(record.level_up_points, 5);
    for (const char* own : {"bert", "crate", "torch", "shells"}) {
        EXPECT_EQ(camp.object(own)->engine->disabled, 0) << own;
        EXPECT_EQ(camp.object(own)->active, 1) << own;
    }
    EXPECT_EQ(camp.object("camp")->engine->disabled, 0);
    EXPECT_EQ(camp.object("loot")->engine->disabled, 1);
    EXPECT_EQ(camp.object("loot")->active, 0);
}

// A Vardun object has no components: each saved component is dropped
// with its warning, the object's own values still come back.
TEST(RestoreLevel, AComponentTheObjectLacksIsDroppedWithAWarning) {
    Camp camp;
    ASSERT_NO_FATAL_FAILURE(camp.start());
    state::SavedLevel saved;
    state::SavedObject anna = savedObject("anna", "anna.hro", state::ObjectKind::actor);
    anna.vars = {{"hp", ScriptValue::ofInt(9)}};
    anna.components.push_back({"Mood", {{"joy", ScriptValue::ofInt(4)}}});
    saved.objects.push_back(anna);
    LogCapture log;
    ASSERT_TRUE(restoreLevel(saved, *camp.world));
    EXPECT_TRUE(log.contains("warning: save: anna has no component Mood (its values are dropped)")) << log.text();
    EXPECT_EQ(script::valueAsInt(camp.var("anna", "hp")), 9);
}

// A saved subscription whose listener is nowhere is dropped with a warning.
TEST(RestoreLevel, ASubscriptionWithoutItsListenerIsDropped) {
    Camp camp;
    ASSERT_NO_FATAL_FAILURE(camp.start());
    state::SavedLevel saved;
    saved.subscriptions = {{"ghost#Mood", "Hit", "Heard"}, {"anna#Mood", "Hit", "Heard"}};
    LogCapture log;
    ASSERT_TRUE(restoreLevel(saved, *camp.world));
    EXPECT_TRUE(log.contains("warning: save: no ghost#Mood to hear Hit (dropped)")) << log.text();
    EXPECT_TRUE(log.contains("warning: save: no anna#Mood to hear Hit (dropped)")) << log.text();
    EXPECT_TRUE(camp.world->runtime->subscriptions.empty());
}

// Two heroes, one owning 20 shells: the other gets a stack of its own.
TEST(RestoreLevel, EveryHeroGetsAStackOfThePartysAmmunition) {
    Camp camp;
    ASSERT_NO_FATAL_FAILURE(camp.start());
    state::SavedLevel saved;
    for (const char* hero : {"anna", "bert"}) saved.objects.push_back(savedObject(hero, "x.hro", state::ObjectKind::actor));
    state::SavedObject shells = savedObject("shells", "shells.itm", state::ObjectKind::item);
    shells.vars = {{"kind", ScriptValue::ofInt(10)},
                   {"classic_id", ScriptValue::ofInt(7)},
                   {"owner", ScriptValue::ofString("Anna")},
                   {"place", ScriptValue::ofInt(1)},
                   {"count", ScriptValue::ofInt(20)}};
    saved.objects.push_back(shells);
    ASSERT_TRUE(restoreLevel(saved, *camp.world));
    ScriptObject* stack = camp.object("bert_am_7");
    ASSERT_NE(stack, nullptr);
    EXPECT_EQ(stack->engine->kind, state::ObjectKind::item);
    EXPECT_EQ(camp.var("bert_am_7", "owner").payload.s, "bert");
    EXPECT_EQ(script::valueAsInt(camp.var("bert_am_7", "kind")), 10);
    EXPECT_EQ(camp.object("anna_am_7"), nullptr);  // anna's own shells are her stack
}

// The stack a hero already owns is found; a disabled one, another classic
// id or an item that is not ammunition is not, and a new one is made;
// its name must fit 96 bytes with its end.
TEST(FindAmmoStack, FindsOrMakesTheHerosStack) {
    struct Case {
        const char* name;
        std::size_t heroNameBytes;
        std::int32_t kind, classicId;
        std::uint8_t disabled;
        bool found, made;
    };
    const Case cases[] = {
        {"owned stack", 4, 10, 7, 0, true, false},
        {"disabled stack", 4, 10, 7, 1, false, true},
        {"other classic id", 4, 10, 8, 0, false, true},
        {"not ammunition", 4, 3, 7, 0, false, true},
        {"name of 95 bytes", 90, 10, 8, 0, false, true},
        {"name of 96 bytes", 91, 10, 8, 0, false, false},
    };
    for (const Case& c : cases) {
        Camp camp;
        ASSERT_NO_FATAL_FAILURE(camp.start());
        state::World& world = *camp.world;
        const std::string heroName = c.heroNameBytes == 4 ? "bert" : std::string(c.heroNameBytes, 'h');
        ScriptObject* hero = camp.object("bert");
        if (heroName != "bert") {
            auto made = createObject(world, world.arena->copyText(heroName), camp.object("bert")->cls, *hero->engine);
            ASSERT_TRUE(made);
            hero = *made;
        }
        auto item = initItemClass(world, "bag", "shells.itm", "anna", 20, true, state::ObjectKind::item);
        auto held = initItemClass(world, "held", "shells.itm", heroName, 5, true, state::ObjectKind::item);
        ASSERT_TRUE(item && *item && held && *held) << c.name;
        for (ScriptObject* ammo : {*item, *held}) script::runtime::kindSlot(*ammo)->value = ScriptValue::ofInt(10);
        script::runtime::classicIdSlot(**item)->value = ScriptValue::ofInt(7);
        script::runtime::kindSlot(**held)->value = ScriptValue::ofInt(c.kind);
        script::runtime::classicIdSlot(**held)->value = ScriptValue::ofInt(c.classicId);
        (*held)->engine->disabled = c.disabled;
        const std::size_t before = world.runtime->objects.size();
        auto stack = findAmmoStack(world, *hero, **item);
        ASSERT_TRUE(stack) << c.name;
        EXPECT_EQ(*stack == *held, c.found) << c.name;
        EXPECT_EQ(world.runtime->objects.size() > before, c.made) << c.name;
        if (c.made) {
            ASSERT_NE(*stack, nullptr) << c.name;
            EXPECT_EQ((*stack)->name, heroName + "_am_7") << c.name;
            EXPECT_EQ(camp.var((*stack)->name, "owner").payload.s, heroName) << c.name;
        } else if (!c.found) {
            EXPECT_EQ(*stack, nullptr) << c.name;
        }
    }
}

// A 20 x 20 cell level whose grids are closed but for the ends of one path
// along row 7, from cell (0, 7) to cell (19, 7); the second grid opens the
// cells of rows 16 and below.
std::vector<testing::ArchiveFile> stuckGeometry() {
    std::vector<testing::WalkCellSpec> first(400), second(400);
    first[7 * 20 + 0].flags = first[7 * 20 + 19].flags = 1;
    for (std::size_t i = 16 * 20; i < 400; ++i) second[i].flags = 1;
    return {{"camp.wm", testing::walkMapBytes(20, 20, first)},
            {"camp.wm2", testing::walkMapBytes(20, 20, second)},
            {"camp.ap", testing::pathsText({{"ledge", {0, 7, 19, 7}, {{80, 60, 0, 0}}}})}};
}

// A hero where no grid has a walkable cell within two cells: 20 background
// pixels from the path it is set at the path's nearer end; 40 pixels from
// it, it stays. One over a cell the other grid opens changes grid instead.
TEST(RestoreLevel, AStuckHeroIsFreed) {
    struct Case {
        const char* name;
        float x, y;            // where it stands on the background
        float endX, endY;      // where it ends
        std::uint8_t floor;    // the grid it walks on after
    };
    const Case cases[] = {
        {"near the path", 100, 80, 156, 60, 0},
        {"near the start", 30, 72, 4, 60, 0},
        {"far from the path", 100, 100, 100, 100, 0},
        {"over the second grid", 100, 132, 100, 132, 1},
    };
    for (const Case& c : cases) {
        Camp camp(stuckGeometry());
        ASSERT_NO_FATAL_FAILURE(camp.start());
        state::World& world = *camp.world;
        ASSERT_TRUE(world.geometry.walkMap2.present);
        const state::Vec3 at = state::backgroundToWorldAt(world.projection, c.x, c.y, 0.0f);
        state::SavedLevel saved;
        state::SavedObject anna = savedObject("anna", "anna.hro", state::ObjectKind::actor);
        anna.placed = 1;
        anna.vars = {{"x", ScriptValue::ofFloat(at.x)}, {"y", ScriptValue::ofFloat(at.y)}, {"z", ScriptValue::ofFloat(at.z)}};
        saved.objects.push_back(anna);
        ASSERT_TRUE(restoreLevel(saved, world)) << c.name;
        const state::Vec2 now = screenPosOf(world, *camp.object("anna"));
        EXPECT_NEAR(now.x, c.endX, 0.01) << c.name;
        EXPECT_NEAR(now.y, c.endY, 0.01) << c.name;
        EXPECT_EQ(camp.object("anna")->engine->second_walk_grid, c.floor) << c.name;
    }
}

// Forbidding runs before allowing: a pool that one rule closes and another
// opens ends open, in whichever order the two were saved.
TEST(RestoreLevel, ForbidRulesRunBeforeAllowRules) {
    std::vector<testing::ArchiveFile> files = {
        {"camp.wm", testing::uniformWalkMap(10, 10, 0)},
        {"camp.ar", testing::areasText({{"pool", {{20, 20, 0}, {60, 20, 0}, {60, 60, 0}, {20, 60, 0}}}})}};
    for (const bool allowFirst : {true, false}) {
        Camp camp(files);
        ASSERT_NO_FATAL_FAILURE(camp.start());
        state::SavedLevel saved;
        const state::AreaWalkRule allow{"pool", 0, 1}, forbid{"pool", 0, 0};
        saved.walk_rules = allowFirst ? std::vector{allow, forbid} : std::vector{forbid, allow};
        ASSERT_TRUE(restoreLevel(saved, *camp.world));
        const data::WalkMap& grid = camp.world->geometry.walkMap;
        EXPECT_EQ(grid.cells[4 * 10 + 4].flags & 1, 1) << allowFirst;
        EXPECT_EQ(grid.cells[0].flags & 1, 0) << allowFirst;
    }
}

// The restore clears the scriptlet state of the first visit.
TEST(RestoreLevel, ClearsTheScriptletState) {
    Camp camp;
    ASSERT_NO_FATAL_FAILURE(camp.start());
    state::World& world = *camp.world;
    world.scriptlet_run.name = "intro";
    world.scriptlet_run.running = 1;
    world.queued_run_present = 1;
    world.requested_scriptlets = {"outro"};
    world.addon_scriptlet = "extra";
    world.signature.on = 1;
    world.panorama_on = world.gui_disabled = 1;
    world.auto_camera = 0;
    ASSERT_TRUE(restoreLevel(state::SavedLevel{}, world));
    EXPECT_EQ(world.scriptlet_run.running, 0);
    EXPECT_TRUE(world.scriptlet_run.name.empty());
    EXPECT_EQ(world.queued_run_present, 0);
    EXPECT_TRUE(world.requested_scriptlets.empty());
    EXPECT_TRUE(world.addon_scriptlet.empty());
    EXPECT_EQ(world.signature.on, 0);
    EXPECT_EQ(world.panorama_on + world.gui_disabled, 0);
    EXPECT_EQ(world.auto_camera, 1);
}

// Pending placements put their actors back; one naming no actor is skipped.
TEST(RunLevelRestore, PutsBackThePendingPlacements) {
    Camp camp;
    ASSERT_NO_FATAL_FAILURE(camp.start());
    state::World& world = *camp.world;
    world.pending_placements = {{"ghost", 1, 2, 0.5f, 0, 3}, {"Bert", 10, 20, 1.75f, 1, 30}, {"shells", 5, 5, 1, 0, 5}};
    world.level_to_load = "dock";
    world.fade_level = world.fade_target = 1;
    world.attack_camera.on = 1;
    camp.object("anna")->engine->in_party = 1;
    camp.object("anna")->active = 0;
    ASSERT_TRUE(runLevelRestore(world));
    ScriptObject* bert = camp.object("bert");
    EXPECT_EQ(script::runtime::valueAsFloat(camp.var("bert", "x")), 10.0f);
    EXPECT_EQ(script::runtime::valueAsFloat(camp.var("bert", "y")), 20.0f);
    EXPECT_EQ(script::runtime::valueAsFloat(camp.var("bert", "z")), 30.0f);
    EXPECT_EQ(script::runtime::valueAsFloat(camp.var("bert", "angle")), 1.75f);
    EXPECT_EQ(bert->engine->second_walk_grid, 1);
    EXPECT_EQ(bert->engine->placed, 1);
    EXPECT_EQ(script::valueAsInt(camp.var("shells", "x")), 0);  // not an actor
    EXPECT_TRUE(world.pending_placements.empty());
    EXPECT_TRUE(world.level_to_load.empty());
    EXPECT_EQ(world.fade_level + world.fade_target, 0.0f);
    EXPECT_EQ(world.attack_camera.on, 0);
    EXPECT_EQ(camp.object("anna")->active, 1);  // in the party
}

// Which hooks run on each route into a level: a fresh start runs the
// level's and the anim's restore and the level's shown hook once; a level
// restored from a save runs them in its start and again in the re-entry;
// a kept World taken back runs them in the re-entry only.
TEST(LevelRestore, TheHooksOfEachRoute) {
    struct Case {
        const char* route;
        bool start, restore, reentry;
        std::vector<std::string> lines;
    };
    const std::vector<std::string> once = {"info: camp: print \"restore\"", "info: torch: print \"restore\"",
                                           "info: camp: print \"shown\""};
    std::vector<std::string> twice = once;
    twice.insert(twice.end(), once.begin(), once.end());
    const Case cases[] = {
        {"new level", true, false, false, once},
        {"kept World taken back", false, false, true, once},
        {"restored from a save", true, true, true, twice},
    };
    const LogLevel level = logLevel();
    setLogLevel(LogLevel::info);
    for (const Case& c : cases) {
        Camp camp;
        std::optional<LogCapture> log;
        if (c.start) log.emplace();
        ASSERT_NO_FATAL_FAILURE(camp.start());
        if (!c.start) log.emplace();
        if (c.restore) {
            ASSERT_TRUE(restoreLevel(state::SavedLevel{}, *camp.world));
        }
        if (c.reentry) {
            ASSERT_TRUE(runLevelRestore(*camp.world));
        }
        std::vector<std::string> lines;
        const std::string& text = log->text();
        for (std::size_t at = 0; at < text.size();) {
            const std::size_t end = std::min(text.find('\n', at), text.size());
            const std::string line = text.substr(at, end - at);
            if (line.find(": print ") != std::string::npos) lines.push_back(line);
            at = end + 1;
        }
        EXPECT_EQ(lines, c.lines) << c.route << "\n" << text;
    }
    setLogLevel(level);
}

// The cell itself when walkable; else the nearest walkable one of the 5 x 5
// window, the first in row order among equals; none beyond two cells.
TEST(NearestWalkableCell, TheCellOrTheNearestInTheWindow) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::int64_t, std::int64_t>> open;
        WalkCellPos cell;
        std::optional<WalkCellPos> found;
    };
    const Case cases[] = {
        {"itself", {{5, 5}}, {5, 5}, WalkCellPos{5, 5}},
        {"straight before diagonal", {{4, 4}, {6, 5}}, {5, 5}, WalkCellPos{6, 5}},
        {"first of equals in row order", {{6, 5}, {5, 4}, {4, 5}}, {5, 5}, WalkCellPos{5, 4}},
        {"outer ring", {{7, 7}, {3, 6}}, {5, 5}, WalkCellPos{3, 6}},
        {"beyond two cells", {{8, 5}}, {5, 5}, std::nullopt},
        {"outside the grid, near a corner", {{0, 0}}, {-2, -1}, WalkCellPos{0, 0}},
        {"far outside", {{0, 0}}, {-1000000000, 1000000000}, std::nullopt},
    };
    for (const Case& c : cases) {
        data::WalkMap grid;
        grid.width = grid.height = 10;
        grid.present = true;
        grid.cells.resize(100);
        for (const auto& [x, y] : c.open) grid.cells[static_cast<std::size_t>(y * 10 + x)].flags = 1;
        EXPECT_EQ(nearestWalkableCell(grid, c.cell), c.found) << c.name;
    }
}


// The project tests/projects/level_restore opened as the program opens it,
// its level "square" started through the level switch.
struct Square {
    GameView view;
    std::string dat;
    explicit Square(bool start = true) {
        resetProgramState();
        const std::string project = std::string(HALVREN_SOURCE_DIR) + "/tests/projects/level_restore";
        auto opened = app::openStartPath(project, std::string(HALVREN_SAMPLE_GAME));
        EXPECT_TRUE(opened) << errorName(opened.error());
        if (!opened) return;
        dat = *opened;
        classic::loadTextsAndEntities(dat, rules::projectMode());
        if (start) begin();
    }
    ~Square() {
        closeGameView(view);
        classic::uninstallProjectDataSource();
        rules::closeLoadedProject();
        resetProgramState();
    }
    void begin() {
        auto started = switchLevel(view, dat, "square", LevelStartRequest{});
        EXPECT_TRUE(started) << errorName(started.error());
    }
    state::World& world() { return *view.world; }
    ScriptObject* object(std::string_view name) { return script::runtime::objectByName(*world().runtime, name); }
};

// In a project level a missing object is made from its block, a block
// nowhere is counted; a saved component's declared values come back, an
// undeclared one is dropped without a word, a component the object lacks
// with its warning.
TEST(RestoreLevel, ProjectObjectsAndComponents) {
    Square square;
    ASSERT_TRUE(square.view.world);
    state::SavedLevel saved;
    saved.name = "square";
    saved.objects.push_back(savedObject("flask2", "town::flask", state::ObjectKind::item));
    saved.objects.push_back(savedObject("nosuch", "town::nosuch", state::ObjectKind::item));
    state::SavedObject wolf = savedObject("wolf", "town::wolf", state::ObjectKind::actor);
    wolf.components.push_back({"Mood", {{"joy", ScriptValue::ofInt(5)}, {"gone", ScriptValue::ofInt(1)}}});
    wolf.components.push_back({"Absent", {{"joy", ScriptValue::ofInt(1)}}});
    saved.objects.push_back(wolf);
    LogCapture log;
    ASSERT_TRUE(restoreLevel(saved, square.world()));
    ASSERT_NE(square.object("flask2"), nullptr);
    EXPECT_EQ(square.object("flask2")->engine->kind, state::ObjectKind::item);
    EXPECT_EQ(square.object("nosuch"), nullptr);
    EXPECT_EQ(square.world().warning_counts.count("class town::nosuch"), 1u);
    ScriptObject* mood = square.object("wolf")->components.at(0);
    const auto joy = script::runtime::findObjectVariable(*mood, *script::lookupSymbol("joy"));
    ASSERT_NE(joy, nullptr);
    EXPECT_EQ(script::valueAsInt(joy->value), 5);
    EXPECT_EQ(joy->kind, script::VarKind::int_);
    EXPECT_FALSE(log.contains("gone")) << log.text();
    EXPECT_TRUE(log.contains("warning: save: wolf has no component Absent (its values are dropped)")) << log.text();
}

// Subscriptions of the level's objects are replaced by the saved ones;
// the game object's stay. A handler the component lacks is warned about.
TEST(RestoreLevel, ProjectSubscriptions) {
    Square square;
    ASSERT_TRUE(square.view.world);
    state::World& world = square.world();
    script::runtime::ScriptRuntime& runtime = *world.runtime;
    ASSERT_NE(world.game_object, nullptr);
    ScriptObject* welcome = world.game_object->components.at(0);
    ScriptObject* mood = square.object("wolf")->components.at(0);
    ASSERT_TRUE(script::runtime::subscribeHandler(runtime, welcome, "Old", "Heard"));
    ASSERT_TRUE(script::runtime::subscribeHandler(runtime, mood, "Old", "Heard"));
    state::SavedLevel saved;
    saved.subscriptions = {{"wolf#Mood", "Hit", "Heard"}, {"wolf#Mood", "Hit", "Nothing"}, {"ghost", "Hit", "Heard"}};
    LogCapture log;
    ASSERT_TRUE(restoreLevel(saved, world));
    const auto& subscriptions = runtime.subscriptions;
    ASSERT_EQ(subscriptions.size(), 2u);
    EXPECT_EQ(subscriptions[0].listener, welcome);
    EXPECT_EQ(subscriptions[0].event, "Old");
    EXPECT_EQ(subscriptions[1].listener, mood);
    EXPECT_EQ(subscriptions[1].event, "Hit");
    EXPECT_TRUE(log.contains("warning: save: wolf#Mood cannot hear Hit with Nothing: ")) << log.text();
    EXPECT_TRUE(log.contains("warning: save: no ghost to hear Hit (dropped)")) << log.text();
}

// The routes' hooks in a project level, trait hooks and the level's entry
// among them: the entry is announced at the end of a start only.
TEST(LevelRestore, TheHooksOfEachRouteInAProject) {
    struct Case {
        const char* route;
        bool start, restore, reentry;
        std::vector<std::string> lines;
    };
    const std::vector<std::string> begun = {"level: restore", "anim: restore", "level: shown", "level: enter",
                                            "game: level entered"};
    const std::vector<std::string> again = {"level: restore", "anim: restore", "level: shown"};
    std::vector<std::string> both = begun;
    both.insert(both.end(), again.begin(), again.end());
    const Case cases[] = {
        {"new level", true, false, false, begun},
        {"kept World taken back", false, false, true, again},
        {"restored from a save", true, true, true, both},
    };
    const LogLevel level = logLevel();
    setLogLevel(LogLevel::info);
    for (const Case& c : cases) {
        Square square(false);
        std::optional<LogCapture> log;
        if (c.start) log.emplace();
        square.begin();
        ASSERT_TRUE(square.view.world) << c.route;
        if (!c.start) log.emplace();
        if (c.restore) {
            ASSERT_TRUE(restoreLevel(state::SavedLevel{}, square.world()));
        }
        if (c.reentry) {
            ASSERT_TRUE(runLevelRestore(square.world()));
        }
        std::vector<std::string> lines;
        const std::string& text = log->text();
        for (std::size_t at = 0; at < text.size();) {
            const std::size_t end = std::min(text.find('\n', at), text.size());
            const std::string line = text.substr(at, end - at);
            for (const std::string& said : begun)
                if (line.find("print \"" + said + "\"") != std::string::npos) lines.push_back(said);
            at = end + 1;
        }
        EXPECT_EQ(lines, c.lines) << c.route << "\n" << text;
    }
    setLogLevel(level);
}

}  // namespace
}  // namespace halvren::world
