// Clicks on the level: what lies under the point decides the walk and the
// pending interaction; the verb popup outside play mode, the click marker,
// the busy tests; and the screens' clicks: an item used at a point, the
// examine menu and the loot screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/log.h"
#include "base/program_state.h"
#include "data/level/level_geometry.h"
#include "support/level_fixtures.h"
#include "support/native_rig.h"
#include "world/tick/placement.h"
#include "world/interact/point_hits.h"
#include "world/interact/screen_clicks.h"
#include "world/interact/screen_services.h"
#include "world/interact/world_clicks.h"

namespace halvren::world {
namespace {

using namespace script;
using namespace script::runtime;
using rigs::num;
using rigs::txt;

class Clicks : public rigs::NativeRig {
protected:
    void SetUp() override {
        auto parsed = data::parseWalkMap(halvren::testing::uniformWalkMap(80, 60, 1));
        ASSERT_TRUE(parsed);
        world.geometry.walkMap = *parsed;
        world.play_screens = 1;
        saved = screenServices();
    }
    void TearDown() override {
        setScreenServices(saved);
        resetProgramState();
        NativeRig::TearDown();
    }
    void standAt(ScriptObject& object, state::Vec2 at) {
        const state::Vec3 point = backgroundToWorld(world, false, at.x, at.y);
        setPosition(object, {point.x, point.y, point.z});
    }
    ScriptObject& hero(std::string_view name, state::Vec2 at) {
        ScriptObject& made = make(name, state::ObjectKind::actor);
        made.engine->hero = 1;
        made.engine->in_party = 1;
        made.engine->placed = 1;
        standAt(made, at);
        if (world.selected_hero.empty()) world.selected_hero = std::string(name);
        return made;
    }
    ScriptObject& groundItem(std::string_view name, state::Vec2 at, std::int32_t kind = 1) {
        ScriptObject& made = make(name, state::ObjectKind::item);
        var(made, "kind", num(kind), VarKind::int_);
        var(made, "owner", txt(""), VarKind::string);
        var(made, "place", num(0), VarKind::int_);
        // Only an item drawn with a model lies on the ground to be picked.
        var(made, "meshmorph", txt("crate"), VarKind::string);
        standAt(made, at);
        return made;
    }
    // An area object over the square [x0, x0 + 40) × [y0, y0 + 40), its named point at its centre.
    ScriptObject& area(std::string_view name, float x0, float y0, std::int32_t action, std::int32_t exit = 0) {
        addArea(std::string(name), {{x0, y0, 0}, {x0 + 40, y0, 0}, {x0 + 40, y0 + 40, 0}, {x0, y0 + 40, 0}},
                {x0 + 20, y0 + 20});
        ScriptObject& made = make(name, state::ObjectKind::area);
        var(made, "areaname", txt(name), VarKind::string);
        var(made, "action", num(action), VarKind::int_);
        var(made, "islevelswitch", num(exit), VarKind::int_);
        return made;
    }
    // The point the actor walks to: the end of its route, as a background point.
    std::optional<state::Vec2> walkEnd(ScriptObject& actor) {
        const state::WalkRoute& route = actor.engine->walk_route;
        if (route.points.empty()) return std::nullopt;
        return state::projectToBackground(world.projection, {route.points.back().x, route.points.back().y, 0.0f});
    }
    bool handled(state::Vec2 point, std::uint8_t verb) {
        auto answer = clickWorldPoint(world, point, verb, view.held_item);
        EXPECT_TRUE(answer);
        return answer && *answer;
    }
    std::vector<std::string> sounds() const {
        std::vector<std::string> names;
        for (const auto& sound : world.sound_queue) names.push_back(sound.name);
        return names;
    }

    state::PlayView view;
    ScreenServices saved;
};

void expectAt(std::optional<state::Vec2> got, state::Vec2 want) {
    ASSERT_TRUE(got);
    EXPECT_NEAR(got->x, want.x, 4.01f);  // the route ends at the centre of the point's cell
    EXPECT_NEAR(got->y, want.y, 4.01f);
}

TEST_F(Clicks, ALeftClickOnAnotherHeroSelectsItAndKeepsThePendingInteraction) {
    hero("nato", {100, 100});
    ScriptObject& tom = hero("tom", {300, 200});
    ScriptObject& door = area("door", 500, 300, 4);
    world.pending_interaction = {nullptr, &door, nullptr, 0, state::kPlainInteraction, 1};
    // Within 18 across and from 90 above to 6 below its feet.
    EXPECT_TRUE(handled({317, 115}, 0));
    EXPECT_EQ(world.selected_hero, "tom");
    EXPECT_EQ(sounds(), std::vector<std::string>{"selecthero"});
    EXPECT_EQ(world.pending_interaction.target, &door);
    EXPECT_FALSE(walkEnd(tom));
    // A click on the selected hero itself goes on to the ground below it.
    EXPECT_TRUE(handled({300, 199}, 0));
    EXPECT_EQ(world.selected_hero, "tom");
    EXPECT_EQ(world.pending_interaction.present, 0);
}

TEST_F(Clicks, ItemsAreasAndEmptyGroundByVerb) {
    ScriptObject& nato = hero("nato", {40, 40});
    ScriptObject& lamp = groundItem("lamp", {200, 100});
    ScriptObject& gate = area("gate", 400, 300, 0, 1);
    ScriptObject& hatch = area("hatch", 100, 300, 1, 1);
    ScriptObject& shed = area("shed", 300, 400, 4);
    var(shed, "examine_hidden", num(1), VarKind::int_);
    struct Case {
        const char* what;
        state::Vec2 point;
        std::uint8_t verb;
        bool handled;
        ScriptObject* target;
        std::uint8_t kind;
        std::optional<state::Vec2> walk;
    };
    const Case cases[] = {
        {"a left click on an item walks there", {210, 95}, 0, true, nullptr, 0, state::Vec2{200, 100}},
        {"a right click on it examines on arrival", {210, 95}, 1, true, &lamp, state::kExamineInteraction, state::Vec2{200, 100}},
        {"an exit with action 0 is taken on arrival", {410, 310}, 0, true, &gate, state::kLevelExitInteraction, state::Vec2{420, 320}},
        {"an exit with action 1 only walks", {110, 310}, 0, true, nullptr, 0, state::Vec2{120, 320}},
        {"a right click on an area examines it", {410, 310}, 1, true, &gate, state::kExamineInteraction, state::Vec2{420, 320}},
        {"unless its examine is hidden", {310, 410}, 1, true, nullptr, 0, state::Vec2{320, 420}},
        {"a right click on empty ground is not handled", {600, 50}, 1, false, nullptr, 0, std::nullopt},
        {"a left click on empty ground walks there", {600, 50}, 0, true, nullptr, 0, state::Vec2{600, 50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        nato.engine->walk_route.points.clear();
        world.pending_interaction = {};
        EXPECT_EQ(handled(c.point, c.verb), c.handled);
        EXPECT_EQ(world.pending_interaction.present, c.target != nullptr ? 1 : 0);
        if (c.target != nullptr) {
            EXPECT_EQ(world.pending_interaction.target, c.target);
            EXPECT_EQ(world.pending_interaction.hero, &nato);
            EXPECT_EQ(world.pending_interaction.kind, c.kind);
        }
        if (c.walk) expectAt(walkEnd(nato), *c.walk);
        else EXPECT_FALSE(walkEnd(nato));
    }
    (void)hatch;
}

TEST_F(Clicks, AWalkClickAreaWalksToThePointAndAWalkpathSendsTheParty) {
    ScriptObject& nato = hero("nato", {40, 40});
    ScriptObject& tom = hero("tom", {60, 40});
    area("fence", 300, 300, 2);  // Close: walk_click
    ScriptObject& road = area("road", 500, 100, -1);
    var(road, "walkpath", txt("bridge"), VarKind::string);
    data::LevelPath bridge;
    bridge.name = "bridge";
    bridge.link = {0, 0, 70, 50};
    world.geometry.paths.push_back(bridge);
    EXPECT_TRUE(handled({305, 335}, 0));
    expectAt(walkEnd(nato), {305, 335});
    EXPECT_EQ(world.pending_interaction.present, 0);
    EXPECT_TRUE(handled({510, 110}, 0));
    expectAt(walkEnd(nato), {564, 404});
    expectAt(walkEnd(tom), {564, 404});
}

TEST_F(Clicks, BusyHeroesBlockedGuisAndOutsidersLeaveEverythingAsItWas) {
    ScriptObject& nato = hero("nato", {40, 40});
    ScriptObject& acting = hero("tom", {60, 40});
    world.acting_hero = &acting;
    acting.engine->order_wait = 5;
    EXPECT_TRUE(handled({300, 300}, 0));  // handled without effect
    EXPECT_FALSE(walkEnd(nato));
    acting.engine->order_wait = 0;
    world.loot_screen.open = 1;
    EXPECT_TRUE(handled({300, 300}, 0));
    EXPECT_FALSE(walkEnd(nato));
    world.loot_screen.open = 0;
    EXPECT_TRUE(handled({300, 300}, 0));  // the idle acting hero is cleared and the walk goes on
    EXPECT_EQ(world.acting_hero, nullptr);
    EXPECT_TRUE(walkEnd(nato));
    for (int blocker = 0; blocker < 3; ++blocker) {
        world.gui_disabled = blocker == 0;
        world.scriptlet_run.running = blocker == 1;
        world.dialog_line.shown = blocker == 2;
        EXPECT_FALSE(handled({300, 300}, 0)) << blocker;
    }
    world.gui_disabled = 0;
    world.scriptlet_run.running = 0;
    world.dialog_line.shown = 0;
    nato.engine->in_party = 0;
    EXPECT_FALSE(handled({300, 300}, 0));
}

TEST_F(Clicks, TheMarkerShowsTheWalksVerdictWithItsSound) {
    hero("nato", {40, 40});
    world.tick = 77;
    ASSERT_TRUE(clickWorld(view, world, {300, 200}));
    EXPECT_EQ(view.click_marker.shown, 1);
    EXPECT_EQ(view.click_marker.tick, 77u);
    EXPECT_EQ(view.click_marker.valid, 1);
    EXPECT_EQ(view.interaction_started, 1);
    EXPECT_EQ(sounds(), std::vector<std::string>{"setway"});
    world.walk_target_valid = 0;
    markClickPoint(view, world, {10, 10});
    EXPECT_EQ(view.click_marker.valid, 0);
    EXPECT_EQ(sounds().back(), "setway-wrong");
    LogCapture log;
    logInteraction(Error::OutOfMemory);
    EXPECT_EQ(log.text(), "warning: walk: OutOfMemory\n");
}

TEST_F(Clicks, OutsidePlayModeTwoVerbsOpenThePopupAndItsSecondRowActs) {
    world.play_screens = 0;
    ScriptObject& nato = hero("nato", {40, 40});
    ScriptObject& chest = area("chest", 300, 300, 4);  // Use
    var(chest, "action1", num(10), VarKind::int_);     // TurnOn
    ASSERT_TRUE(clickWorld(view, world, {310, 310}));
    ASSERT_EQ(view.verb_popup.open, 1);
    ASSERT_EQ(view.verb_popup.count, 2);
    EXPECT_EQ(view.verb_popup.entries[0].text, "Use");
    EXPECT_EQ(view.verb_popup.entries[1].text, "TurnOn");
    EXPECT_EQ(view.verb_popup.entries[1].verb, 1);
    EXPECT_FALSE(walkEnd(nato));
    // The second row: 14 to 28 below the popup's point, 8 to 78 right of it.
    ASSERT_TRUE(clickWorld(view, world, {310 + 8, 310 + 14}));
    EXPECT_EQ(view.verb_popup.open, 0);
    EXPECT_EQ(world.pending_interaction.kind, state::kExamineInteraction);
    EXPECT_EQ(world.pending_interaction.target, &chest);
    EXPECT_EQ(view.click_marker.shown, 0);
    // A click beside the rows only closes the popup.
    world.pending_interaction = {};
    ASSERT_TRUE(clickWorld(view, world, {310, 310}));
    ASSERT_TRUE(clickWorld(view, world, {310 + 78, 310 + 14}));
    EXPECT_EQ(view.verb_popup.open, 0);
    EXPECT_EQ(world.pending_interaction.present, 0);
}

TEST_F(Clicks, ApproachPointIsTheVariablesOrTheScreenPosition) {
    ScriptObject& lamp = groundItem("lamp", {200, 100});
    const state::Vec2 at = approachPoint(world, lamp);
    EXPECT_NEAR(at.x, 200, 0.01f);
    EXPECT_NEAR(at.y, 100, 0.01f);
    var(lamp, "approach_x", txt(" 12.5 "), VarKind::string);
    var(lamp, "approach_y", num(0), VarKind::int_);
    EXPECT_EQ(approachPoint(world, lamp), (state::Vec2{12.5f, 0.0f}));
}

// --- the screens ---

TEST_F(Clicks, AHeldItemGoesOnAGroundItemAnAreaOrAnActor) {
    ScriptObject& nato = hero("nato", {40, 40});
    ScriptObject& lamp = groundItem("lamp", {200, 100});
    ScriptObject& door = area("door", 300, 300, 4);
    // Only party heroes are picked at a point.
    ScriptObject& dog = hero("dog", {500, 200});
    ScriptObject& key = groundItem("key", {0, 0});
    var(key, "owner", txt("nato"), VarKind::string);
    ScriptObject& pill = groundItem("pill", {0, 0}, 20);
    var(pill, "owner", txt("nato"), VarKind::string);
    var(pill, "count", num(1), VarKind::int_);
    // On the ground item: no walk, the use at once.
    view.held_item = &key;
    ASSERT_TRUE(*useItemOnPoint(world, {205, 95}, 0, view.held_item));
    EXPECT_EQ(view.held_item, nullptr);
    EXPECT_EQ(world.pending_interaction.item, &key);
    EXPECT_EQ(world.pending_interaction.target, &lamp);
    EXPECT_FALSE(walkEnd(nato));
    // On an area: a walk to its named point, the verb as the action.
    view.held_item = &key;
    ASSERT_TRUE(*useItemOnPoint(world, {310, 310}, 0, view.held_item));
    EXPECT_EQ(world.pending_interaction.target, &door);
    expectAt(walkEnd(nato), {320, 320});
    // Medicine on an actor is used up on it; another item leaves the cursor too.
    view.held_item = &pill;
    ASSERT_TRUE(*useItemOnPoint(world, {500, 150}, 0, view.held_item));
    EXPECT_EQ(view.held_item, nullptr);
    EXPECT_TRUE(state::objectGone(&pill));
    view.held_item = &key;
    ASSERT_TRUE(*useItemOnPoint(world, {500, 150}, 0, view.held_item));
    EXPECT_EQ(view.held_item, nullptr);
    EXPECT_FALSE(state::objectGone(&key));
    (void)dog;
}

TEST_F(Clicks, TheRightButtonsVerbNeedsAnAreaWithThatAction) {
    hero("nato", {40, 40});
    ScriptObject& door = area("door", 300, 300, 4);
    var(door, "action1", num(0), VarKind::int_);
    ScriptObject* none = nullptr;
    EXPECT_FALSE(*useItemOnPoint(world, {310, 310}, 1, none));
    EXPECT_FALSE(*useItemOnPoint(world, {600, 50}, 1, none));
    set(door, "action1", num(10));
    EXPECT_TRUE(*useItemOnPoint(world, {310, 310}, 1, none));
    EXPECT_EQ(world.pending_interaction.action, 1);
}

// The rows from y 50: a popup at y 0 over a text block of 50.
PopupLayout fixedLayout(state::World&, state::PopupPlacement&, const std::vector<ExamineRow>&, ScriptObject&, float scrollX) {
    return {0, 100.0f - scrollX, 0.0f, 50.0f};
}

TEST_F(Clicks, TheExamineMenuActsOnItsRowsAndABesideClickClosesIt) {
    setScreenServices({&fixedLayout, saved.inventorySlotAt, saved.menuItemAt, saved.activateMenuItem});
    ScriptObject& nato = hero("nato", {40, 40});
    ScriptObject& crate = area("crate", 300, 300, 7);  // Explore: opens at once
    var(crate, "cnt_itm", num(1), VarKind::int_);
    var(crate, "itm_1", txt("coin"), VarKind::string);
    groundItem("coin", {0, 0});
    const auto open = [&] { world.examine_screen = {&crate, &nato, 0, 1}; };
    state::PopupPlacement placement;
    // Rows: Explore, then the closing row; row i spans y 50 + 30 i + 2 to 50 + 30 i + 30.
    open();
    ASSERT_TRUE(clickExamineScreen(world, placement, 100, 60, 0));  // x 100 is left of left + 1
    EXPECT_EQ(world.examine_screen.open, 0);
    EXPECT_EQ(world.loot_screen.open, 0);
    EXPECT_TRUE(world.sound_queue.empty());
    open();
    ASSERT_TRUE(clickExamineScreen(world, placement, 150, 51, 0));  // above the first row
    EXPECT_EQ(world.examine_screen.open, 0);
    EXPECT_EQ(world.loot_screen.open, 0);
    open();
    ASSERT_TRUE(clickExamineScreen(world, placement, 150, 85, 0));  // the closing row
    EXPECT_EQ(world.loot_screen.open, 0);
    EXPECT_EQ(sounds(), std::vector<std::string>{"selecthero"});
    open();
    ASSERT_TRUE(clickExamineScreen(world, placement, 258, 60, 0));  // left + 158: the action row
    EXPECT_EQ(world.loot_screen.open, 1);
    EXPECT_EQ(world.loot_screen.box, &crate);
    EXPECT_EQ(world.box_opening_pending, 0);  // the loot screen is already open
}

TEST_F(Clicks, TheLootScreensRowsButtonsAndTheLastItemTaken) {
    // The box, an area, has no screen point: the selected hero's, at x 400, is the anchor.
    hero("nato", {400, 40});
    ScriptObject& box = area("box", 380, 300, 7);
    var(box, "cnt_itm", num(2), VarKind::int_);
    var(box, "itm_2", txt("coin, gem"), VarKind::string);
    ScriptObject& coin = groundItem("coin", {0, 0});
    ScriptObject& gem = groundItem("gem", {0, 0});
    const auto open = [&] { world.loot_screen = {&box, world.runtime->objects.front().get(), 1}; };
    state::InventoryScreen screen;
    open();
    // One group: rows' top 141, the box at x 182 + 12 … 182 + 31, y 165 … 185.
    clickLootScreen(screen, world, 194, 164.9f, 0);
    EXPECT_EQ(screen.loot_mask, 0);
    clickLootScreen(screen, world, 194, 165, 0);
    EXPECT_EQ(screen.loot_mask, 1u << 2);
    EXPECT_EQ(sounds(), std::vector<std::string>{"invselect"});
    clickLootScreen(screen, world, 213, 185, 0);
    EXPECT_EQ(screen.loot_mask, 0);
    // Cancel from 269 to 298 closes and clears the mask.
    screen.loot_mask = 4;
    clickLootScreen(screen, world, 182, 298.9f, 0);
    EXPECT_EQ(world.loot_screen.open, 0);
    EXPECT_EQ(screen.loot_mask, 0);
    // A scroll moves the panel: at screen x 300 its left edge is 360.
    open();
    clickLootScreen(screen, world, 374, 170, 100);
    EXPECT_EQ(screen.loot_mask, 1u << 2);
    // Take selected (from 239) takes the group; the last item taken empties the box.
    clickLootScreen(screen, world, 360, 240, 100);
    EXPECT_EQ(intVar(coin, "place"), 1);
    EXPECT_EQ(varOf(gem, "owner").payload.s, "nato");
    EXPECT_EQ(intVar(box, "cnt_itm"), 0);
    EXPECT_EQ(intVar(box, "action"), 2);
    EXPECT_EQ(world.loot_screen.open, 0);
    EXPECT_EQ(sounds().back(), "invgive");
}

TEST_F(Clicks, TakeAllTakesEveryItemAndTheContainerGroupsFollowTheVariables) {
    hero("nato", {40, 40});
    ScriptObject& box = area("box", 380, 300, 7);
    standAt(box, {400, 0});
    var(box, "itm_1", txt("a"), VarKind::string);
    var(box, "itm_3", txt(" b ,c,,gone"), VarKind::string);
    var(box, "itm_13", txt("d"), VarKind::string);
    var(box, "itm_14", txt("e"), VarKind::string);  // past the last variable
    for (const char* name : {"a", "b", "c", "d", "e"}) groundItem(name, {0, 0});
    const std::vector<ItemGroup> groups = containerItems(world, box);
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0].variable, 1u);
    EXPECT_EQ(groups[1].variable, 3u);
    EXPECT_EQ(groups[1].count, 2u);
    EXPECT_EQ(groups[2].variable, 13u);
    world.loot_screen = {&box, world.runtime->objects.front().get(), 1};
    state::InventoryScreen screen;
    // Three groups: top (350 - 204) / 2 = 73, the buttons from 73 + 204 = 277.
    clickLootScreen(screen, world, 182, 277, 0);
    EXPECT_EQ(world.loot_screen.open, 0);
    EXPECT_TRUE(containerItems(world, box).empty());
}

TEST_F(Clicks, TheInventoryButtonsNeedTheirPressAndTheMenuItsItem) {
    static state::InventoryHit zone;
    setScreenServices({saved.layoutActionPopup, [](state::World&, float, float) { return zone; }, saved.menuItemAt,
                       saved.activateMenuItem});
    hero("nato", {40, 40});
    state::InventoryScreen screen;
    screen.open = 1;
    zone = {state::kInventoryLeftButton, 0};
    EXPECT_EQ(clickInventory(screen, world, 1, 1), 0);  // not pressed there
    screen.pressed = {state::kInventoryRightButton, 0};
    EXPECT_EQ(clickInventory(screen, world, 1, 1), 0);
    EXPECT_EQ(screen.pressed.kind, state::kInventoryNone);
    screen.pressed = zone;
    EXPECT_EQ(clickInventory(screen, world, 1, 1), 1);
    EXPECT_EQ(screen.open, 0);
    zone = {state::kInventoryRightButton, 0};
    screen.pressed = zone;
    EXPECT_EQ(clickInventory(screen, world, 1, 1), 2);
    EXPECT_EQ(sounds(), (std::vector<std::string>{"invgive", "invgive"}));
    // The menu: nothing on the credits, else the item under the point becomes
    // the page's cursor and its activation's command comes back.
    static constexpr MenuItem kSave{"save", 7, MenuAction::save, MenuItemType::action, -1};
    setScreenServices({saved.layoutActionPopup, saved.inventorySlotAt,
                       [](const state::ScreenState&, float, float) { return MenuHit{2, &kSave, true}; },
                       [](state::ScreenState&, const MenuItem& item) { return MenuCommand{item.value, item.action}; }});
    state::ScreenState menu;
    menu.menu_screen = state::MenuScreen::credits;
    EXPECT_EQ(clickMenu(menu, 1, 1), MenuCommand{});
    menu.menu_screen = state::MenuScreen::ingame;
    EXPECT_EQ(clickMenu(menu, 1, 1), (MenuCommand{7, MenuAction::save}));
    EXPECT_EQ(menu.cursors[static_cast<std::size_t>(state::MenuScreen::ingame)], 2u);
}

}  // namespace
}  // namespace halvren::world
