// The action popup's rows and place and the loot screen's rows and place on
// hand-made objects: the rows an object offers (its actions, the carried
// items it takes, the closing row, at most 15), the popup's side of the
// selected hero and its kept place, the container's slots with their totals,
// and where the two panels split the screen at 320.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "data/image/bitmap_font.h"
#include "support/native_rig.h"
#include "ui/screens/item_popups.h"
#include "world/interact/point_hits.h"
#include "world/state/view/play_view.h"

namespace halvren::ui {
namespace {

using script::VarKind;
using script::runtime::ScriptObject;
using world::rigs::flo;
using world::rigs::num;
using world::rigs::txt;

class PopupLayout : public world::rigs::NativeRig {
protected:
    ScriptObject& item(std::string_view name, std::string_view owner, std::int32_t kind = 1) {
        ScriptObject& made = make(name, world::state::ObjectKind::item);
        var(made, "owner", txt(owner), VarKind::string);
        var(made, "kind", num(kind), VarKind::int_);
        return made;
    }
    ScriptObject& hero(std::string_view name, float left, float right) {
        ScriptObject& made = make(name, world::state::ObjectKind::actor);
        made.engine->screen_box = {left, 100.0f, right, 200.0f, 1};
        world.selected_hero = std::string(name);
        return made;
    }
    std::vector<std::string> labels(ScriptObject& target, std::uint16_t mask = 0) {
        const std::vector<world::ExamineRow> rows = world::objectActions(world, target, mask);
        std::vector<std::string> out;
        for (const world::ExamineRow& row : rows) {
            std::array<char, 96> buffer{};
            out.emplace_back(popupRowLabel(row, rows.size(), buffer));
        }
        return out;
    }
};

TEST_F(PopupLayout, TheRowsAnObjectOffers) {
    ScriptObject& bare = make("bare", world::state::ObjectKind::area);
    EXPECT_EQ(labels(bare), std::vector<std::string>{"Ok"});
    ScriptObject& door = make("door", world::state::ObjectKind::area);
    var(door, "action", num(1), VarKind::int_);
    var(door, "action1", num(99), VarKind::int_);  // no Action row: nothing
    EXPECT_EQ(labels(door), (std::vector<std::string>{"Open", "Cancel"}));

    // Carried ammunition is offered only with a count above 0; a loose item, a
    // disabled one and a name with no object never.
    ScriptObject& lock = make("lock", world::state::ObjectKind::area);
    var(item("empty", "vera", 10), "count", num(0), VarKind::int_);
    var(item("shells", "vera", 10), "count", num(2), VarKind::int_);
    item("loose", "");
    item("broken", "vera").engine->disabled = 1;
    const char* uses[] = {"empty", "shells", "loose", "broken", "nobody"};
    for (int j = 0; j < 5; ++j) var(lock, "use_item_" + std::to_string(j), txt(uses[j]), VarKind::string);
    EXPECT_EQ(labels(lock), (std::vector<std::string>{"Use shells", "Cancel"}));
    EXPECT_EQ(labels(lock, 1u << 1), std::vector<std::string>{"Ok"});  // the hidden-item mask hides it

    // Five actions and nine usable items: fifteen rows, the closing one last.
    ScriptObject& chest = make("chest", world::state::ObjectKind::area);
    const char* slots[] = {"action", "action1", "action2", "action3", "action4"};
    for (int s = 0; s < 5; ++s) var(chest, slots[s], num(s + 2), VarKind::int_);
    // A text value points at its bytes: the names are literals.
    const char* tools[] = {"tool0", "tool1", "tool2", "tool3", "tool4", "tool5", "tool6", "tool7", "tool8"};
    for (int j = 0; j < 9; ++j) {
        item(tools[j], "vera");
        var(chest, "use_item_" + std::to_string(j), txt(tools[j]), VarKind::string);
    }
    const std::vector<std::string> all = labels(chest);
    ASSERT_EQ(all.size(), 15u);
    EXPECT_EQ((std::vector<std::string>(all.begin(), all.begin() + 5)),
              (std::vector<std::string>{"Close", "Take", "Use", "Cancel", "Ok"}));
    EXPECT_EQ(all[5], "Use tool0");
    EXPECT_EQ(all[13], "Use tool8");
    EXPECT_EQ(all[14], "Cancel");
}

// The popup stands 60 pixels right of the hero's box centre in the left half
// (t < 320) and 218 to its left from 320 on; it keeps that place while the
// same object stays examined, and its height follows the rows.
TEST_F(PopupLayout, ThePopupTakesTheSideAwayFromTheHeroAndKeepsIt) {
    ScriptObject& crate = make("crate", world::state::ObjectKind::area);
    struct Case {
        float left, right, scroll;
        bool withHero;
        float x;
    };
    const Case cases[] = {
        {100, 140, 0, true, 180},    // t 120
        {300, 340, 0, true, 102},    // t exactly 320: the left side
        {299, 339, 0, true, 379},    // t 319
        {500, 541, 100, true, 202},  // trunc(400) + trunc(20.5) = 420
        {0, 0, 0, false, 102},       // no hero: t 320
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.left);
        world.selected_hero.clear();
        if (c.withHero) hero("h" + std::to_string(static_cast<int>(c.left)), c.left, c.right);
        world::state::PopupPlacement placement;
        const world::PopupLayout layout = layoutPopup(nullptr, "", world, placement, crate, 4, c.scroll);
        EXPECT_EQ(layout.x, c.x);
        EXPECT_EQ(layout.lines, 0u);
        EXPECT_EQ(layout.m, 52.0f);
        EXPECT_EQ(layout.y, 114.0f);  // (400 - 120 - 52) / 2
        EXPECT_TRUE(placement.valid);
        EXPECT_EQ(placement.object, &crate);
    }
    // Kept for the object however the hero moves; another object is placed anew.
    world::state::PopupPlacement placement;
    ScriptObject& walker = hero("walker", 100, 140);
    EXPECT_EQ(layoutPopup(nullptr, "", world, placement, crate, 1, 0).x, 180.0f);
    walker.engine->screen_box = {500, 100, 540, 200, 1};
    EXPECT_EQ(layoutPopup(nullptr, "", world, placement, crate, 1, 0).x, 180.0f);
    ScriptObject& barrel = make("barrel", world::state::ObjectKind::area);
    EXPECT_EQ(layoutPopup(nullptr, "", world, placement, barrel, 1, 0).x, 302.0f);
    // y truncates toward zero: (400 - 450 - 52) / 2 = -51.
    EXPECT_EQ(layoutPopup(nullptr, "", world, placement, barrel, 15, 0).y, -51.0f);
}

// The block height m: 52 up to 29 pixels of lines, else the lines' height
// to the ten below plus 32; a font's tallest height of 0xFFFFFFFF does not
// wrap the line height to 0.
TEST_F(PopupLayout, TheExamineBlockGrowsWithItsLines) {
    ScriptObject& crate = make("crate", world::state::ObjectKind::area);
    data::BitmapFont font;
    font.glyphs['w'] = {"", 0, 71, 1, true};  // 70 pixels a glyph: two to a line
    struct Case {
        std::uint32_t tallest;
        std::string text;
        std::uint64_t lines;
        float m;
    };
    const Case cases[] = {
        {9, "", 0, 52},
        {9, "w", 1, 52},
        {9, "ww ww", 2, 52},          // "ww" is 140 wide: a line of its own
        {8, "ww ww ww", 3, 52},       // 27
        {9, "ww ww ww", 3, 62},       // 30: 30 + 32
        {9, "ww www ww ww", 4, 72},   // a word too wide stays whole: 40 + 32
        {14, "ww www ww", 3, 72},     // 45: 40 + 32
        {0xFFFFFFFFu, "w", 1, static_cast<float>(4294967296ull / 10 * 10 + 32)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        font.tallest = c.tallest;
        world::state::PopupPlacement placement;
        const world::PopupLayout layout = layoutPopup(&font, c.text, world, placement, crate, 1, 0);
        EXPECT_EQ(layout.lines, c.lines);
        EXPECT_EQ(layout.m, c.m);
    }
}

// Every item a slot names that is live and carried by nobody, with its total:
// ammunition by its count (read from any kind of value), others one each.
TEST_F(PopupLayout, TheLootSlotsAndTheirTotals) {
    ScriptObject& box = make("box", world::state::ObjectKind::area);
    for (const char* name : {"b1", "b2", "b3"}) var(item(name, "", 10), "count", num(10), VarKind::int_);
    item("gem", "");
    item("held", "none");  // any owner text, "none" too, keeps it out
    item("gone", "").engine->disabled = 1;
    var(item("half", "", 10), "count", flo(2.9f), VarKind::float_);
    var(item("spelled", "", 10), "count", txt(" 4 "), VarKind::string);
    var(item("flag", "", 10), "count", script::ScriptValue::ofBool(true), VarKind::bool_);
    item("none", "", 10);
    var(box, "itm_1", txt(" b1 , b2 ,, b3"), VarKind::string);
    var(box, "itm_2", txt("gem,held,gone,missing, gem"), VarKind::string);
    var(box, "itm_3", txt("held"), VarKind::string);
    var(box, "itm_4", txt("half"), VarKind::string);
    var(box, "itm_5", txt("spelled"), VarKind::string);
    var(box, "itm_6", txt("flag"), VarKind::string);
    var(box, "itm_7", txt("none"), VarKind::string);
    var(box, "itm_8", num(5), VarKind::int_);  // not a text: nothing
    const std::vector<world::ItemGroup> groups = world::containerItems(world, box);
    struct Row {
        std::uint32_t slot, count, total;
        std::string first;
    };
    const Row want[] = {{1, 3, 30, "b1"}, {2, 2, 2, "gem"}, {4, 1, 2, "half"},
                        {5, 1, 4, "spelled"}, {6, 1, 1, "flag"}, {7, 1, 0, "none"}};
    ASSERT_EQ(groups.size(), std::size(want));
    for (std::size_t i = 0; i < groups.size(); ++i) {
        SCOPED_TRACE(want[i].slot);
        EXPECT_EQ(groups[i].variable, want[i].slot);
        EXPECT_EQ(groups[i].count, want[i].count);
        EXPECT_EQ(groups[i].total, want[i].total);
        EXPECT_EQ(groups[i].items[0]->name, want[i].first);
    }
}

// The rows' top halves toward minus infinity; the loot screen goes right of
// an anchor at exactly 320 after the scroll (380), where the popup goes left.
TEST_F(PopupLayout, TheLootScreensPlace) {
    struct Top {
        std::size_t rows;
        std::int32_t y0;
    };
    for (const Top& c : {Top{0, 175}, Top{1, 141}, Top{5, 5}, Top{6, -29}, Top{13, -267}})
        EXPECT_EQ(world::lootScreenTop(c.rows), c.y0) << c.rows;

    ScriptObject& box = make("box", world::state::ObjectKind::area);
    struct Left {
        float scroll, x0;
    };
    // Without a hero or a screen point of its own the anchor is 320.
    for (const Left& c : {Left{0, 380}, Left{-0.5f, 102}, Left{0.5f, 379}})
        EXPECT_EQ(world::lootScreenLeft(world, box, c.scroll), c.x0) << c.scroll;
}

}  // namespace
}  // namespace halvren::ui
