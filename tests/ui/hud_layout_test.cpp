// The HUD layout's built-in rows, the hover text of its buttons and the
// cursor chooser's steps.
#include "ui/hud/hud_layout.h"

#include <gtest/gtest.h>

#include <string>

#include "battle/controls/tile_placement.h"
#include "classic/classic_texts.h"
#include "script/runtime/item_places.h"
#include "support/battle_rig.h"
#include "support/native_rig.h"
#include "ui/ui_text_keys.h"

namespace halvren::ui {
namespace {

using script::VarKind;
using script::runtime::ScriptObject;
using world::state::ObjectKind;
using world::rigs::num;
using world::rigs::txt;

// The table holds only the ids passed in, so a test can leave an id out to see what happens when
// its text is missing.
void installTexts(std::initializer_list<std::pair<std::int32_t, std::string_view>> texts) {
    classic::ClassicTextTable table;
    for (const auto& [id, text] : texts) table.texts[id] = text;
    classic::installClassicTexts(std::move(table));
}

// Folds both results of a hover into one string. "-" means there is no text; otherwise the text
// and the suffix are joined by a bar, so an empty suffix still shows, as in "Inventory|". The
// suffix is read after the call because hudHoverText writes it into ui.
std::string hover(world::state::GameUiState& ui, world::state::World& world, std::uint8_t button) {
    ui.hovered = {button, 1};
    const std::optional<std::string_view> text = hudHoverText(ui, world, classic::currentClassicTexts());
    if (!text) return "-";
    return std::string(*text) + "|" + std::string(ui.hover_suffix.text());
}

// The order checked is that of the rows, not of the button numbers: buttons 16 to 20 come between
// 5 and 6.
TEST(HudLayout, TheBuiltInRowsAreTheFifteenButtonsInTheirOrder) {
    struct Row {
        int button;
        const char* hint;
        float x0, y0, x1, y1;
        // -1 means the button has no pressed frame, and dx is then not compared.
        int pressed;
        float dx;
        float open, closed;  // -1: no shutter
    };
    const Row rows[] = {
        {0, "hint_inventory", 4, 21, 35, 61, 35, 4, 4, 9},   {1, "give", 40, 21, 73, 61, 36, 4, 4, 9},
        {2, "hint_hand", 85, 5, 153, 60, -1, 0, 10, 21},    {3, "hint_short_list", 155, 6, 175, 60, 37, 1, -1, 0},
        {4, "push", 188, 21, 218, 61, 38, 4, 4, 9},         {5, "hint_defend", 224, 21, 257, 61, 39, 4, 4, 9},
        {16, "", 270, 5, 313, 52, -1, 0, 29, 34},           {17, "", 320, 5, 363, 52, -1, 0, 29, 34},
        {18, "", 370, 5, 413, 52, -1, 0, 29, 34},           {19, "", 420, 5, 463, 52, -1, 0, 29, 34},
        {20, "", 470, 5, 513, 52, -1, 0, 29, 34},           {6, "hint_turn", 524, 21, 565, 60, -1, 0, 22, 28},
        {7, "hint_end_turn", 574, 21, 602, 60, 40, 2, 4, 9}, {8, "hint_skills", 609, 20, 633, 41, 41, 3, -1, 0},
        {9, "hint_stats", 608, 44, 633, 60, 42, 3, -1, 0},
    };
    const HudLayout layout = hudLayout();
    // This must stop the test on a mismatch: the loop runs to the layout's size and indexes rows
    // with it, so a longer layout would read past the array.
    ASSERT_EQ(layout.size(), std::size(rows));
    for (std::size_t i = 0; i < layout.size(); ++i) {
        const rules::PanelPlaceRow& got = layout[i];
        const Row& want = rows[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(static_cast<int>(got.button), want.button);
        EXPECT_EQ(got.hint, want.hint);
        // The extra parentheses keep the commas inside the braces from splitting the macro's
        // arguments.
        EXPECT_EQ((std::array{got.rect.left, got.rect.top, got.rect.right, got.rect.bottom}),
                  (std::array{want.x0, want.y0, want.x1, want.y1}));
        EXPECT_EQ(got.hasPressed, want.pressed >= 0);
        if (want.pressed >= 0) {
            EXPECT_EQ(got.pressed.frame, want.pressed);
            EXPECT_EQ(got.pressed.dx, want.dx);
        }
        // A row with open at -1 must have no shutter; its closed value of 0 is only a filler and
        // is not compared.
        EXPECT_EQ(got.hasShutter, want.open >= 0);
        if (want.open >= 0) {
            EXPECT_EQ(got.shutter.x, want.open);
            EXPECT_EQ(got.shutter.y, want.closed);
        }
    }
    // The hint keys name their texts.
    EXPECT_EQ(uiTextIdByKey("hint_inventory"), 502u);
    EXPECT_EQ(uiTextIdByKey("hint_stats"), 511u);
}

class HudHover : public world::rigs::NativeRig {
protected:
    // Makes an actor that counts as a placed hero. The classic_id is the number its display name
    // is looked up by, so an id without an installed text leaves the object's own name.
    ScriptObject& hero(std::string_view name, std::int32_t classicId) {
        ScriptObject& made = make(name, ObjectKind::actor);
        made.engine->hero = 1;
        made.engine->placed = 1;
        var(made, "classic_id", num(classicId), VarKind::int_);
        return made;
    }
    world::state::GameUiState ui;
};

TEST_F(HudHover, PortraitsNameThePartyAndNothingPastIt) {
    installTexts({{3, "Annabel"}});
    hero("ann", 3);
    hero("bob", 4);
    hero("cid", 5);
    world.selected_hero = "ann";
    // Party members fill the portraits from button 16 on. Id 3 has the text "Annabel", while bob's
    // id 4 has none and shows the object name. Three heroes reach button 18, so 19 and 20 are
    // empty.
    EXPECT_EQ(hover(ui, world, 16), "Annabel|");
    EXPECT_EQ(hover(ui, world, 17), "bob|");
    EXPECT_EQ(hover(ui, world, 19), "-");
    EXPECT_EQ(hover(ui, world, 20), "-");
    // hudHoverText is called directly here because hover() would overwrite the cleared value.
    ui.hovered = {};
    EXPECT_FALSE(hudHoverText(ui, world, classic::currentClassicTexts()));
    world.selected_hero = "nobody";
    EXPECT_EQ(hover(ui, world, 16), "-") << "no button is usable without a selected hero";
}

TEST_F(HudHover, HintsComeFromTheTableByKeyAndTheHandFromItsItem) {
    installTexts({{502, "Inventory"}, {504, "Hand"}, {577, "Lv."}});
    ScriptObject& ann = hero("ann", 3);
    world.selected_hero = "ann";
    // A stale length is planted so that the next call has a suffix to clear.
    ui.hover_suffix.length = 4;
    EXPECT_EQ(hover(ui, world, 0), "Inventory|") << "the suffix is cleared";
    EXPECT_EQ(hover(ui, world, 3), "-") << "text 505 is missing";
    EXPECT_EQ(hover(ui, world, 2), "Hand|") << "no item in hand: the hint";
    ScriptObject& gun = make("gun", ObjectKind::weapon);
    // Owner and place together put the gun in ann's hand; the hand button then names the item
    // instead of giving its hint.
    var(gun, "owner", txt("ann"), VarKind::string);
    var(gun, "place", num(script::runtime::kHandPlace), VarKind::int_);
    var(gun, "classic_id", num(40), VarKind::int_);
    // The entry's 40 matches the gun's classic_id and its 2 becomes the level in " Lv.2". The
    // prefix is text 577, and the gun keeps its object name because text 40 is not installed.
    ann.engine->weaponSkills = {{40, 2, 0}};
    EXPECT_EQ(hover(ui, world, 2), "gun| Lv.2");
    EXPECT_EQ(ui.hover_suffix.colour, (std::array<std::uint8_t, 3>{255, 255, 0}));
    EXPECT_EQ(hover(ui, world, 4), "-") << "push is not usable outside a battle";
}

// The spear has a place but no owner at first, which makes it the party's stash weapon. The suffix
// reads " Lv.1" although this test installs no text 577 and gives no weapon skill.
TEST(HudHoverBattle, TheEmptyHandShowsThePartysStashWeaponInABattle) {
    test::BattleRig rig(true, true, "weapon spear { }\n");
    world::state::World& world = *rig.world;
    installTexts({{504, "Hand"}});
    rig.make("weapon", "spear");
    rig.setVar("spear", "place", num(200));
    rig.setVar("spear", "classic_id", num(12));
    world.selected_hero = "wolf";
    rig.battle().phase = battle::state::BattlePhase::player;
    EXPECT_EQ(firstPartyStashWeapon(world.runtime->objects), &rig.object("spear"));
    world::state::GameUiState ui;
    EXPECT_EQ(hover(ui, world, 2), "spear| Lv.1");
    // Once the spear has an owner it no longer counts as stash, so the hand falls back to its
    // hint.
    rig.setVar("spear", "owner", txt("bear"));
    EXPECT_EQ(firstPartyStashWeapon(world.runtime->objects), nullptr);
    EXPECT_EQ(hover(ui, world, 2), "Hand|");
}

class CursorKind : public world::rigs::NativeRig {
protected:
    // Moves only the pointer. The view and world keep whatever earlier steps set, so the order of
    // the steps in a test matters.
    std::uint64_t kindAt(float x, float y) {
        pointer.pointerX = x;
        pointer.pointerY = y;
        return chooseCursorKind(world, view, view.game_ui, pointer);
    }
    world::state::PlayView view;
    world::PointerView pointer;
};

TEST_F(CursorKind, ItemsOnThePointerComeFirstThenTheStripThenLevelExits) {
    // The area runs down to y 450, past the strip's start at 400, so the 0 at (100, 400) comes
    // from the strip and not from the area's edge.
    addArea("exit", {{0, 0, 0}, {300, 0, 0}, {300, 450, 0}, {0, 450, 0}});
    ScriptObject& exit = make("exit_area", ObjectKind::area);
    var(exit, "areaname", txt("exit"), VarKind::string);
    var(exit, "classic_id", num(0), VarKind::int_);
    var(exit, "islevelswitch", num(1), VarKind::int_);
    var(exit, "action", num(99), VarKind::int_);
    EXPECT_EQ(kindAt(100, 100), 4u) << "an exit whose action no row has";
    set(exit, "action", num(1));
    EXPECT_EQ(kindAt(100, 100), 0u) << "Open is an on-exit action";
    set(exit, "action", num(2));
    EXPECT_EQ(kindAt(100, 100), 4u);
    EXPECT_EQ(kindAt(100, 400), 0u) << "the strip starts at y 400";
    EXPECT_EQ(kindAt(100, 399), 4u);
    EXPECT_EQ(kindAt(400, 100), 0u) << "no area";
    set(exit, "islevelswitch", num(0));
    EXPECT_EQ(kindAt(100, 100), 0u) << "not a level exit";
    set(exit, "islevelswitch", num(1));
    view.game_ui.quick_list.open = 1;
    EXPECT_EQ(kindAt(100, 100), 0u) << "the short list is open";
    view.game_ui.quick_list.open = 0;
    // This stays set to the end of the test, so the item cases below also show that an item on the
    // pointer is chosen even in a cutscene.
    world.gui_disabled = 1;
    EXPECT_EQ(kindAt(100, 100), 0u) << "a cutscene";

    ScriptObject& pills = make("pills", ObjectKind::item);
    var(pills, "kind", num(20), VarKind::int_);
    ScriptObject& key = make("key", ObjectKind::item);
    view.give_item = &key;
    EXPECT_EQ(kindAt(100, 450), 3u);
    EXPECT_EQ(view.game_ui.cursor_mode, 0);
    // give_item is still set, so the change from 3 to 2 shows that the held item goes before it.
    view.held_item = &key;
    EXPECT_EQ(kindAt(100, 450), 2u);
    EXPECT_EQ(view.game_ui.cursor_mode, 1);
    // The pills differ from the key in having kind 20, which turns the held item's cursor from 2
    // into 6.
    view.held_item = &pills;
    EXPECT_EQ(kindAt(100, 450), 6u);
    view.push_mode = 1;
    EXPECT_EQ(kindAt(100, 450), 6u) << "push mode counts only in a battle";
}

TEST(CursorKindBattle, TheAttackRangeGivesItsPercentOrOutOfRange) {
    test::BattleRig rig;
    world::state::World& world = *rig.world;
    world::state::PlayView view;
    // Works backwards from a tile to the pointer: the half steps give the tile's centre, which is
    // projected to background coordinates, so each case can name a tile instead of pixels.
    const auto over = [&](std::int32_t column, std::int32_t row) {
        const auto centre = battle::tilePoint(world, column + 0.5f, row + 0.5f);
        const world::state::Vec2 at =
            world::state::projectToBackground(world.projection, {centre->x, centre->y, world.geometry.grid.centerZ});
        world::PointerView pointer;
        pointer.pointerX = at.x;
        pointer.pointerY = at.y;
        return chooseCursorKind(world, view, view.game_ui, pointer);
    };
    // Each entry starts with column and row and ends with the percent: 100, 9 and 55 give kinds
    // 16, 6 and 11 below.
    rig.battle().aim_candidates = {{2, 3, 0, 100}, {5, 1, 0, 9}, {6, 2, 0, 55}};
    EXPECT_EQ(over(2, 3), 0u) << "no attack picked";
    view.attack_mode = 1;
    EXPECT_EQ(over(2, 3), 16u);
    EXPECT_EQ(over(5, 1), 6u);
    EXPECT_EQ(over(6, 2), 11u);
    EXPECT_EQ(over(0, 5), 7u) << "a grid tile not in the list";
    EXPECT_EQ(over(12, 2), 7u) << "no tile";
    // attack_mode is still 1, so the 5 shows that push mode goes before the attack range, even on
    // a tile with 100 percent.
    view.push_mode = 1;
    EXPECT_EQ(over(2, 3), 5u);
    EXPECT_EQ(view.game_ui.cursor_mode, 2);
}

}  // namespace
}  // namespace halvren::ui
