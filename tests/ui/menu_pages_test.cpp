/*
 * Checks the menu's page tables, layout, labels, pointer hits, keyboard movement, activation,
 * sliders and frame stepping without drawing anything. Each test fills in a ScreenState by hand,
 * calls the menu functions on it and reads the same state back. The page chosen in menu_screen
 * decides which item table, cursor and scroll entry those functions work on. Activation changes
 * pages and cues inside the state, but hands game-level requests back as a MenuCommand. Volumes,
 * gamma and shadows are reached through pointers, so a test has to bind them before a label or
 * slider can show or change a value.
 */
#include "ui/menu_pages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "app/config/tuning.h"
#include "ui/screens/menu_screen.h"

namespace halvren::ui {
namespace {

using world::MenuAction;
using world::MenuCommand;
using world::state::MenuScreen;
using world::state::ScreenState;

// Compares false with everything, so a plain pair of range checks lets it through. The tests feed
// it to labels, sliders, the pointer and the caret to pin down what comes out instead.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// The cursors and scrolls arrays hold one entry per page, indexed by the page's enum value.
std::size_t at(MenuScreen page) { return static_cast<std::size_t>(page); }

// Every lower-case letter, digit and blank 16 wide (advancing 10), nothing else.
ScreenState measured() {
    // Capitals and punctuation are left without a glyph on purpose: the tests need them to see the
    // lower-case lookup and the fallback advance of 7 at work.
    ScreenState screen;
    for (unsigned c = 'a'; c <= 'z'; ++c) screen.menu_glyphs[c] = {16.0f, true};
    for (unsigned c = '0'; c <= '9'; ++c) screen.menu_glyphs[c] = {16.0f, true};
    screen.menu_glyphs[' '] = {16.0f, true};
    screen.missing_glyph_advance = 7.0f;
    return screen;
}

std::string label(const ScreenState& screen, std::size_t index) {
    // The label may be built inside this buffer, so it is copied into a string before the buffer
    // goes out of scope.
    LabelBuffer buffer;
    return std::string(menuItemLabel(screen, menuPageTable(screen)[index], buffer));
}

// Builds every label of a page through its table and compares the whole list, so a missing, extra
// or swapped item shows up. Saving being allowed inserts "save" at index 3 of the in-game page and
// moves the two items after it down by one. No values are bound here, so the sliders and the
// toggle show their bare names.
TEST(MenuPages, TablesHoldTheirItemsInOrder) {
    struct Case {
        MenuScreen page;
        bool saveAllowed;
        std::vector<std::string> labels;
    };
    const Case cases[] = {
        {MenuScreen::main, false, {"new game", "load", "options", "exit game"}},
        {MenuScreen::ingame, true, {"resume", "new game", "load", "save", "options", "exit game"}},
        {MenuScreen::ingame, false, {"resume", "new game", "load", "options", "exit game"}},
        {MenuScreen::options, false, {"graphics options", "sound options", "credits", "back"}},
        {MenuScreen::sound, false, {"music volume", "sfx volume", "voice volume", "back"}},
        {MenuScreen::graphics, false, {"shadows: ", "gamma", "back"}},
        {MenuScreen::credits, false, {}},
    };
    for (const Case& c : cases) {
        ScreenState screen;
        screen.menu_screen = c.page;
        screen.save_allowed = c.saveAllowed ? 1 : 0;
        std::vector<std::string> labels;
        for (std::size_t i = 0; i < menuPageTable(screen).size(); ++i) labels.push_back(label(screen, i));
        EXPECT_EQ(labels, c.labels) << menuScreenName(c.page) << " " << c.saveAllowed;
    }
    // The load and save pages: 30 slots, then back; a battle's in-game page quits at item 4.
    ScreenState screen;
    screen.menu_screen = MenuScreen::save;
    ASSERT_EQ(menuPageItems(screen), 31);
    EXPECT_EQ(label(screen, 0), "empty 1");
    EXPECT_EQ(label(screen, 29), "empty 30");
    EXPECT_EQ(label(screen, 30), "back");
    // save_allowed keeps its default here, so the in-game page has five items and quit is at 4;
    // with saving allowed it would be at 5.
    screen.menu_screen = MenuScreen::ingame;
    EXPECT_EQ(menuPageTable(screen)[4].action, MenuAction::quit);
}

// Rows are 47 apart and start at 220 on the main and in-game pages, one row lower on options, load
// and save, and two rows lower on sound and graphics. On the slot pages the row counts from the
// scroll, which is held to 26 at most: slot 30 with a scroll of 40 lands on row 4. Slot 3 with a
// scroll of 10 is row -7, so the difference must be taken as signed although both numbers are
// unsigned.
TEST(MenuPages, ItemRowsFollowThePageAndTheSlotWindow) {
    struct Case {
        MenuScreen page;
        std::uint64_t scroll, index;
        float y;
    };
    const Case cases[] = {
        {MenuScreen::main, 0, 0, 220.0f},          {MenuScreen::ingame, 0, 5, 220.0f + 5 * 47.0f},
        {MenuScreen::options, 0, 0, 267.0f},       {MenuScreen::sound, 0, 3, 220.0f + 94 + 3 * 47.0f},
        {MenuScreen::graphics, 0, 0, 314.0f},      {MenuScreen::load, 10, 12, 267.0f + 2 * 47.0f},
        {MenuScreen::save, 40, 30, 267.0f + 4 * 47.0f},  // the window stops at 26
        {MenuScreen::load, 10, 3, 267.0f - 7 * 47.0f},   // above the window
    };
    for (const Case& c : cases) {
        ScreenState screen;
        screen.menu_screen = c.page;
        screen.scrolls[at(c.page)] = c.scroll;
        EXPECT_FLOAT_EQ(menuItemY(screen, c.index), c.y) << menuScreenName(c.page) << " " << c.index;
    }
    // The tuned spacing replaces the default; a float is truncated; a colour leaves it.
    ScreenState screen;
    ASSERT_TRUE(config::setTunable("MENU_H_SPACE", config::TunableValue::ofFloat(30.9f)));
    // A colour is accepted by the tunable store but cannot serve as a number, so the start stays
    // at 220 and row 2 comes out at 220 + 2 × 30 = 280.
    ASSERT_TRUE(config::setTunable("MENU_START_Y", config::TunableValue::ofColor({1, 2, 3})));
    EXPECT_FLOAT_EQ(menuHSpace(), 30.0f);
    EXPECT_FLOAT_EQ(menuItemY(screen, 2), 280.0f);
    // The tunables live outside the ScreenState. Left set, a spacing of 30 would break the tests
    // after this one that count on 47.
    config::clearTunables();
}

TEST(MenuPages, LabelsShowTheLiveValues) {
    // Stored as sfx, music, voice, while the page lists music first: row 0 reads volumes[1] and
    // row 1 reads volumes[0]. The three values differ so that a mix-up shows in the label.
    float volumes[3] = {0.8f, 0.125f, 1.0f};
    float gamma = 100.5f;
    bool shadows = true;
    struct Case {
        MenuScreen page;
        std::size_t index;
        float gammaValue;
        bool shadowsValue;
        bool bound;
        std::string label;
    };
    const Case cases[] = {
        {MenuScreen::sound, 0, 0, true, true, "music volume    13"},  // music is the second volume; 12.5 rounds up
        {MenuScreen::sound, 1, 0, true, true, "sfx volume    80"},
        {MenuScreen::sound, 2, 0, true, true, "voice volume    100"},
        {MenuScreen::sound, 1, 0, true, false, "sfx volume"},
        {MenuScreen::graphics, 1, 100.5f, true, true, "gamma    101"},  // halves away from zero
        {MenuScreen::graphics, 1, -2.5f, true, true, "gamma    -3"},
        {MenuScreen::graphics, 1, kNaN, true, true, "gamma    0"},
        {MenuScreen::graphics, 1, 0, true, false, "gamma"},
        {MenuScreen::graphics, 0, 0, true, true, "shadows: enabled"},
        {MenuScreen::graphics, 0, 0, false, true, "shadows: disabled"},
        {MenuScreen::graphics, 0, 0, false, false, "shadows: "},
    };
    for (const Case& c : cases) {
        ScreenState screen;
        screen.menu_screen = c.page;
        volumes[0] = 0.8f;
        volumes[1] = 0.125f;
        gamma = c.gammaValue;
        shadows = c.shadowsValue;
        // An unbound case leaves the pointers at their defaults, and the label must then be the
        // name alone, with neither a number nor a word after it.
        if (c.bound) {
            screen.volumes = {&volumes[0], &volumes[1], &volumes[2]};
            screen.gamma = &gamma;
            screen.shadows = &shadows;
        }
        EXPECT_EQ(label(screen, c.index), c.label) << c.label;
    }
}

// A slot's label is chosen in this order: the name being typed if this is the slot being named,
// then the saved name, then "empty" with the slot's number counted from 1. A saved name too long
// for the label buffer gives "empty" without a number, rather than a cut-off name.
TEST(MenuPages, SlotLabelsShowTheNameBeingTypedTheSavedNameOrEmpty) {
    ScreenState screen;
    screen.menu_screen = MenuScreen::save;
    screen.slot_labels[2] = "harbour";
    screen.slot_labels[3] = std::string(120, 'x');  // no room in 96 bytes
    EXPECT_EQ(label(screen, 2), "harbour");
    EXPECT_EQ(label(screen, 3), "empty");
    EXPECT_EQ(label(screen, 4), "empty 5");
    // Naming affects only the selected slot: slot 2 now shows "my" in place of "harbour", and slot
    // 4 still reads as empty.
    screen.typing = 1;
    screen.selected_slot = 2;
    screen.save_name = "my";
    EXPECT_EQ(label(screen, 2), "my");
    EXPECT_EQ(label(screen, 4), "empty 5");
}

TEST(MenuPages, TheHitBoxReaches32PixelsBeyondTheLabelAndOneRowUp) {
    // The default page is main, so row 0 is "new game" at y 220. Its box runs from 280 - 32 = 248
    // to 360 + 32 = 392 across and from 181 to 228 down, edges included. Row 3 is at 361, which
    // makes 369 the last y that still finds it.
    ScreenState screen = measured();
    // "new game": 7 glyphs of 10 and a blank of 10 → 80 wide, left at 280.
    struct Case {
        float x, y;
        bool found;
        std::uint64_t index;
    };
    const Case cases[] = {
        {248, 228, true, 0},  {247, 228, false, 0}, {392, 181, true, 0}, {393, 200, false, 0},
        {320, 229, true, 1},  // the next row's box begins below
        {320, 180, false, 0}, {320, 369, true, 3},
    };
    for (const Case& c : cases) {
        const world::MenuHit hit = menuItemAt(screen, c.x, c.y);
        EXPECT_EQ(hit.found, c.found) << c.x << "," << c.y;
        // The index means something only on a hit, so a miss is judged by the found flag alone.
        if (hit.found && c.found) {
            EXPECT_EQ(hit.index, c.index) << c.x << "," << c.y;
        }
    }
    // Capitals are measured as their lower-case glyphs: "ABC" is 30 wide like "abc".
    screen.menu_screen = MenuScreen::load;
    // Width 30 puts the label's left edge at (640 - 30) / 2 = 305, so the box starts at 273.
    // Measuring the capitals as missing glyphs would give 21 and move that edge.
    screen.slot_labels[0] = "ABC";
    EXPECT_FLOAT_EQ(menuTextWidth(screen, "ABC"), 30.0f);
    EXPECT_FLOAT_EQ(menuTextWidth(screen, "a-c"), 27.0f);  // a missing glyph advances 7
    EXPECT_TRUE(menuItemAt(screen, 305 - 32, 267).found);
    EXPECT_FALSE(menuItemAt(screen, 305 - 33, 267).found);
    // Only the window's five slots answer; a label wider than the screen still hits.
    screen.scrolls[at(MenuScreen::load)] = 10;
    // With a scroll of 10, slot 9 would stand one row above the window, at y 220. It still has a
    // label and a position, but must not be selectable there.
    EXPECT_FALSE(menuItemAt(screen, 320, 267 - 47).found);
    const world::MenuHit first = menuItemAt(screen, 320, 267);
    EXPECT_TRUE(first.found);
    EXPECT_EQ(first.index, 10u);
    // Centring gives a negative left edge, (640 - 800) / 2 = -80, and the 32 pixels of reach are
    // added beyond it on both sides, hence -112 and 752.
    screen.slot_labels[12] = std::string(80, 'w');  // 800 wide: from -80 to 720
    EXPECT_TRUE(menuItemAt(screen, -112, 267 + 2 * 47).found);
    EXPECT_TRUE(menuItemAt(screen, 752, 267 + 2 * 47).found);
}

// A step wraps around the page's item count in both directions, and the five-slot window moves
// just far enough to keep the cursor inside it. On the load page, 4 to 5 shifts the window from 0
// to 1, while 5 to 4 with the window at 5 pulls it back to 4. Pages without slots keep a scroll of
// 0.
TEST(MenuPages, TheCursorWrapsAndTheSlotWindowFollows) {
    struct Case {
        MenuScreen page;
        std::uint64_t cursor, scroll;
        std::int32_t step;
        std::uint64_t wantCursor, wantScroll;
    };
    // The last case needs a true modulo: 1 - 7 = -6 on four items must give 2, where the C++
    // remainder would give -2.
    const Case cases[] = {
        {MenuScreen::load, 0, 0, -1, 30, 26},  // Up from slot 0 to back, window 26 to 30
        {MenuScreen::save, 30, 26, 1, 0, 0},   // Down on back: slot 0, window 0
        {MenuScreen::load, 4, 0, 1, 5, 1},     {MenuScreen::load, 5, 5, -1, 4, 4},
        {MenuScreen::main, 3, 0, 1, 0, 0},     {MenuScreen::graphics, 0, 0, -1, 2, 0},
        {MenuScreen::main, 1, 0, -7, 2, 0},
    };
    for (const Case& c : cases) {
        ScreenState screen;
        screen.menu_screen = c.page;
        screen.cursors[at(c.page)] = c.cursor;
        screen.scrolls[at(c.page)] = c.scroll;
        moveMenuCursor(screen, c.step);
        EXPECT_EQ(screen.cursors[at(c.page)], c.wantCursor) << menuScreenName(c.page) << " " << c.cursor;
        EXPECT_EQ(screen.scrolls[at(c.page)], c.wantScroll) << menuScreenName(c.page) << " " << c.cursor;
        EXPECT_TRUE(screen.menu_clicked);
    }
    // The credits page has no items, so there is nothing to wrap around; the call must return
    // without touching the cursor or reporting a move.
    ScreenState credits;
    credits.menu_screen = MenuScreen::credits;
    moveMenuCursor(credits, 1);
    EXPECT_FALSE(credits.menu_clicked);
}

// Commands are returned for the caller to carry out, so quitting or resuming leaves menu_screen as
// it was, while moving between pages happens in the state and returns an empty command. Back from
// options depends on from_game, but back from sound leads to options either way. A slider ignores
// activation and plays no cue. A slot plays "keyaccept" even when empty, yet only a named one
// yields a load command, which carries its slot number.
TEST(MenuPages, ActivationReturnsCommandsAndChangesPages) {
    struct Case {
        const char* name;
        MenuScreen page;
        std::uint64_t item;
        bool fromGame;
        MenuCommand command;
        MenuScreen after;
        std::string sound;
    };
    const Case cases[] = {
        {"new game", MenuScreen::main, 0, false, {0, MenuAction::new_game}, MenuScreen::main, "click"},
        {"exit", MenuScreen::main, 3, false, {0, MenuAction::quit}, MenuScreen::main, "click"},
        {"resume", MenuScreen::ingame, 0, true, {0, MenuAction::close_menu}, MenuScreen::ingame, "click"},
        {"options", MenuScreen::main, 2, false, {}, MenuScreen::options, "click"},
        {"back to main", MenuScreen::options, 3, false, {}, MenuScreen::main, "click"},
        {"back to ingame", MenuScreen::options, 3, true, {}, MenuScreen::ingame, "click"},
        {"sound back", MenuScreen::sound, 3, true, {}, MenuScreen::options, "click"},
        {"save back", MenuScreen::save, 30, true, {}, MenuScreen::ingame, "click"},
        {"volume", MenuScreen::sound, 0, false, {}, MenuScreen::sound, ""},
        {"empty slot", MenuScreen::load, 5, false, {}, MenuScreen::load, "keyaccept"},
        {"named slot", MenuScreen::load, 2, false, {2, MenuAction::load}, MenuScreen::load, "keyaccept"},
    };
    for (const Case& c : cases) {
        ScreenState screen;
        screen.menu_screen = c.page;
        screen.from_game = c.fromGame ? 1 : 0;
        screen.save_allowed = 1;
        // Slot 2 is the only one with a name, which is what separates the "named slot" case from
        // the "empty slot" case.
        screen.slot_labels[2] = "city";
        EXPECT_EQ(activateMenuItem(screen, menuPageTable(screen)[c.item]), c.command) << c.name;
        EXPECT_EQ(screen.menu_screen, c.after) << c.name;
        EXPECT_EQ(screen.ui_cue, c.sound) << c.name;
    }
}

TEST(MenuPages, OpeningTheSlotPagesStartsAtTheLastUsedSlot) {
    // The second pair reaches the end of the list: with 31 items and five shown, the window can
    // start no later than 26, so slot 29 appears on its fourth row.
    const std::pair<std::uint64_t, std::uint64_t> cases[] = {{12, 12}, {29, 26}};
    for (const auto& [newest, scroll] : cases) {
        ScreenState screen;
        screen.menu_screen = MenuScreen::ingame;
        // Puts "save" at index 3 of the in-game page, the item activated below.
        screen.save_allowed = 1;
        screen.newest_slot = newest;
        screen.newest_found = true;
        // A naming left over from an earlier visit must be dropped on opening; otherwise the first
        // activation of the selected slot could count as the confirming one.
        screen.typing = 1;
        (void)activateMenuItem(screen, menuPageTable(screen)[3]);
        EXPECT_EQ(screen.menu_screen, MenuScreen::save);
        EXPECT_EQ(screen.previous_screen, MenuScreen::ingame);
        EXPECT_EQ(screen.cursors[at(MenuScreen::save)], newest);
        EXPECT_EQ(screen.scrolls[at(MenuScreen::save)], scroll);
        EXPECT_EQ(screen.typing, 0);
    }
}

TEST(MenuPages, TheCreditsReturnToThePageThatOpenedThem) {
    ScreenState screen;
    screen.menu_screen = MenuScreen::options;
    screen.menu_clock = 5000;
    // A stale offset that opening the page must reset, since it adds to the running time and would
    // start the credits part of the way through.
    screen.credits_offset = 99;
    (void)activateMenuItem(screen, menuPageTable(screen)[2]);
    EXPECT_EQ(screen.menu_screen, MenuScreen::credits);
    EXPECT_EQ(screen.credits_start, 5000u);
    EXPECT_EQ(screen.credits_offset, 0u);
    // Emptied so that a cue found at the end could only come from the back or escape step; leaving
    // the credits by Escape is silent.
    screen.ui_cue.clear();
    menuBackStep(screen);  // Backspace and the right button do nothing there
    EXPECT_EQ(screen.menu_screen, MenuScreen::credits);
    menuEscapeStep(screen);
    EXPECT_EQ(screen.menu_screen, MenuScreen::options);
    EXPECT_EQ(screen.ui_cue, "");
}

// The first activation of a slot starts the naming, with save_name taken from the slot's label and
// cut to 15 characters. The second activation of the same slot returns the save command, even with
// an empty name. Choosing a different slot in between counts as a first activation again and
// discards what was typed.
TEST(MenuPages, ASaveSlotIsConfirmedByASecondActivation) {
    ScreenState screen;
    screen.menu_screen = MenuScreen::save;
    screen.slot_labels[1] = "a name much longer than fifteen";
    const auto items = menuPageTable(screen);
    EXPECT_EQ(activateMenuItem(screen, items[1]), MenuCommand{});
    EXPECT_EQ(screen.typing, 1);
    EXPECT_EQ(screen.save_name, "a name much lon");
    screen.save_name = "edited";
    EXPECT_EQ(activateMenuItem(screen, items[4]), MenuCommand{});  // another slot restarts the name
    EXPECT_EQ(screen.selected_slot, 4u);
    EXPECT_EQ(screen.save_name, "");
    // Returning the command does not end the naming. The checks below rely on typing still being 1
    // here.
    EXPECT_EQ(activateMenuItem(screen, items[4]), (MenuCommand{4, MenuAction::save}));
    // Back does nothing while naming; Escape ends the naming.
    EXPECT_EQ(activateMenuItem(screen, items[30]), MenuCommand{});
    menuBackStep(screen);
    EXPECT_EQ(screen.menu_screen, MenuScreen::save);
    screen.ui_cue.clear();
    // While naming, Escape only cancels the name and stays on the page with a click; it takes
    // another Escape to leave.
    menuEscapeStep(screen);
    EXPECT_EQ(screen.typing, 0);
    EXPECT_EQ(screen.menu_screen, MenuScreen::save);
    EXPECT_EQ(screen.ui_cue, "click");
}

// Gamma moves in steps of 5 and stops at 400; volumes move by one hundredth after rounding to
// whole percents, so 0.994 counts as 99 and becomes 1.0. When a drag and a held key disagree, only
// the drag is applied: 0.5 goes to 0.49, not back to 0.5.
TEST(MenuPages, SlidersStepWithinTheirRange) {
    struct Case {
        MenuScreen page;
        std::uint64_t item;
        float start;
        std::int8_t key, drag;
        int repeats;
        float want;
    };
    const Case cases[] = {
        {MenuScreen::graphics, 1, 398.0f, 1, 0, 1, 400.0f},  // Right reaches 400
        {MenuScreen::graphics, 1, 398.0f, 1, 0, 3, 400.0f},  // and stays
        {MenuScreen::graphics, 1, 100.0f, -1, 0, 2, 90.0f},
        {MenuScreen::graphics, 1, kNaN, 1, 0, 1, 400.0f},    // not a number: the maximum
        {MenuScreen::sound, 1, 0.0f, -1, 0, 2, 0.0f},        // a volume of 0 stays 0
        {MenuScreen::sound, 1, 0.994f, 1, 0, 1, 1.0f},       // 99 + 1
        {MenuScreen::sound, 0, 0.5f, 1, -1, 1, 0.49f},       // the drag comes first
    };
    for (const Case& c : cases) {
        float volumes[3] = {0.5f, 0.5f, 0.5f};
        float gamma = 100.0f;
        ScreenState screen;
        screen.menu_screen = c.page;
        screen.cursors[at(c.page)] = c.item;
        screen.volumes = {&volumes[0], &volumes[1], &volumes[2]};
        screen.gamma = &gamma;
        // Follows the table's own value index rather than the row number, because the music row
        // stands first but changes volumes[1].
        float& value = c.page == MenuScreen::graphics ? gamma : volumes[menuPageTable(screen)[c.item].value];
        value = c.start;
        screen.key_hold = c.key;
        screen.arrow_direction = c.drag;
        for (int i = 0; i < c.repeats; ++i) adjustMenuSlider(screen);
        EXPECT_FLOAT_EQ(value, c.want) << menuScreenName(c.page) << " " << c.start;
        // The flag is raised even when the value was already at its limit, as with the volume that
        // stays at 0.
        EXPECT_EQ(screen.options_changed, 1);
    }
    // The toggle flips once per key press; without the flag nothing moves.
    bool shadows = true;
    ScreenState screen;
    screen.menu_screen = MenuScreen::graphics;
    screen.shadows = &shadows;
    screen.key_hold = 1;
    // The first call flips the toggle and clears key_hold, so the second finds no key and leaves
    // it alone. If the key stayed held, two calls would bring shadows back to true.
    adjustMenuSlider(screen);
    adjustMenuSlider(screen);
    EXPECT_FALSE(shadows);
    EXPECT_EQ(screen.key_hold, 0);
    ScreenState unbound;
    unbound.menu_screen = MenuScreen::graphics;
    unbound.cursors[at(MenuScreen::graphics)] = 1;
    unbound.key_hold = 1;
    // Gamma is not bound here, so the slider has nothing to write to and must not report a change.
    adjustMenuSlider(unbound);
    EXPECT_EQ(unbound.options_changed, 0);
}

// Both arrows are placed from the measured label, so they shift as the number gains or loses
// digits. Here x0 is 230, which puts the left arrow at 357, the right one's hit box at 417 and its
// picture 7 further on, at 424.
TEST(MenuPages, SliderArrowsStandBeforeTheValueAndAfterTheLabel) {
    ScreenState screen = measured();
    float volumes[3] = {0.5f, 0.8f, 0.5f};
    screen.volumes = {&volumes[0], &volumes[1], &volumes[2]};
    screen.menu_screen = MenuScreen::sound;
    // "music volume    80": 18 glyphs of 10, 180 wide; "music volume   " is 150.
    const SliderArrows arrows = menuSliderRect(screen);
    ASSERT_TRUE(arrows.valid);
    const float x0 = std::floor((640.0f - 180.0f) / 2.0f);
    const float y = menuItemY(screen, 0);
    EXPECT_FLOAT_EQ(arrows.leftX, x0 + 150.0f - 23.0f);
    EXPECT_FLOAT_EQ(arrows.rightX, x0 + 180.0f + 7.0f);
    EXPECT_FLOAT_EQ(arrows.rightDrawX, x0 + 180.0f + 14.0f);
    EXPECT_FLOAT_EQ(arrows.leftY, y - 32.0f);
    EXPECT_EQ(sliderArrowAt(arrows, arrows.leftX, arrows.leftY), -1);
    // The boxes are 32 wide with the far edge left out: an offset of 31 is inside, 32 is not.
    EXPECT_EQ(sliderArrowAt(arrows, arrows.leftX + 32.0f, arrows.leftY), 0);
    EXPECT_EQ(sliderArrowAt(arrows, arrows.rightX + 31.0f, arrows.rightY + 31.0f), 1);
    // Nothing on the credits, a toggle or an action.
    const std::pair<MenuScreen, int> none[] = {{MenuScreen::credits, 0}, {MenuScreen::graphics, 0}, {MenuScreen::main, 0}};
    for (const auto& [page, item] : none) {
        screen.menu_screen = page;
        screen.cursors[at(page)] = static_cast<std::uint64_t>(item);
        EXPECT_FALSE(menuSliderRect(screen).valid);
        // An invalid result must answer 0 even at the origin, a point that a box left at zero
        // could otherwise claim.
        EXPECT_EQ(sliderArrowAt(menuSliderRect(screen), 0, 0), 0);
    }
}

// Letters, digits and the blank pass without any glyph, and none is set for them here. Other bytes
// need a glyph with a width above 0, so '#' and 0xE9 pass while '!' (no glyph) and 0xEA (width 0)
// are refused. Control bytes are refused before a glyph can count.
TEST(MenuPages, ASlotNameTakesNoControlByte) {
    ScreenState screen;
    screen.menu_glyphs[0xE9] = {12.0f, true};
    screen.menu_glyphs[0xEA] = {0.0f, true};
    screen.menu_glyphs['#'] = {12.0f, true};
    screen.menu_glyphs['\n'] = {12.0f, true};  // a glyph never lets a control byte in
    struct Case {
        unsigned char byte;
        bool allowed;
    };
    const Case cases[] = {{' ', true},   {'7', true},   {'Q', true},  {'z', true},  {'#', true},  {'!', false},
                          {0xE9, true},  {0xEA, false}, {0xEB, false}, {'\n', false}, {0x01, false}, {0x7F, false}};
    // The byte is printed as a number, since several of these have no readable character.
    for (const Case& c : cases) EXPECT_EQ(slotNameByteAllowed(screen, c.byte), c.allowed) << int(c.byte);
}

// Grey is cut off, not rounded: 0.5 × 255 = 127.5 gives 127. The shadow moves away from the
// pointer by at most 20 pixels, and its shift is rounded down rather than toward zero, so a
// pointer one pixel to the right already gives -1.
TEST(MenuScreen, CaretGreyAndShadowShiftsAreClamped) {
    struct Grey {
        float level;
        int grey;
    };
    for (const Grey& c : {Grey{-1.0f, 0}, Grey{0.5f, 127}, Grey{1.0f, 255}, Grey{1.5f, 255}, Grey{kNaN, 0}})
        EXPECT_EQ(caretGrey(c.level), c.grey) << c.level;
    struct Shift {
        float pointer, at;
        int shift;
    };
    for (const Shift& c : {Shift{0, 320, 12}, Shift{637, 320, -13}, Shift{320, 320, 0}, Shift{-10000, 320, 20},
                           Shift{10000, 0, -20}, Shift{321, 320, -1}})
        EXPECT_EQ(menuShadowShift(c.pointer, c.at), c.shift) << c.pointer << " " << c.at;
}

// Steps counted by the flash phase, which each step advances by 0.15.
int stepsRun(const ScreenState& screen) { return static_cast<int>(std::lround(screen.flash_phase / 0.15f)); }

// Steps are 33 ms long and the clock advances by whole steps, so a gap of 200 runs 6 and leaves
// the clock at 1198, with 2 ms carried to the next frame. A gap above 200 runs none and sets the
// clock to the present, so a long stall is not replayed as a burst of steps.
TEST(MenuScreen, TheStepClockRunsCatchUpStepsOnlyAfterShortGaps) {
    struct Case {
        std::uint64_t gap;
        int steps;
    };
    for (const Case& c : {Case{32, 0}, Case{33, 1}, Case{200, 6}, Case{201, 0}}) {
        ScreenState screen;
        runMenuSteps(screen, 0, 0, 1000);  // the first frame starts the clock
        EXPECT_EQ(screen.step_time, 1000u);
        runMenuSteps(screen, 0, 0, 1000 + c.gap);
        EXPECT_EQ(stepsRun(screen), c.steps) << c.gap;
        EXPECT_EQ(screen.step_time, c.gap == 201 ? 1201u : 1000u + 33u * c.steps) << c.gap;
    }
}

TEST(MenuScreen, HoverMovesTheCursorAndScrollsTheSlotListEveryEighthStep) {
    ScreenState screen = measured();
    screen.menu_screen = MenuScreen::save;
    // The pointer on the window's bottom slot (4) moves the cursor there.
    const float bottom = menuItemY(screen, 4);
    runMenuSteps(screen, 320, bottom, 1000);
    EXPECT_EQ(screen.cursors[at(MenuScreen::save)], 4u);
    EXPECT_TRUE(screen.menu_clicked);
    std::vector<int> movedAt;
    for (int step = 1; step <= 16; ++step) {
        const std::uint64_t before = screen.cursors[at(MenuScreen::save)];
        // Calls 33 ms apart run exactly one step each, so the loop index is the step number.
        runMenuSteps(screen, 320, bottom, 1000 + 33u * step);
        if (screen.cursors[at(MenuScreen::save)] != before) movedAt.push_back(step);
    }
    // The timer starts at 0 (not below it): it falls under 0 first, then every eighth step.
    EXPECT_EQ(movedAt, (std::vector<int>{2, 10}));
    EXPECT_EQ(screen.scrolls[at(MenuScreen::save)], 2u);
    // The cursor is capped at the page's last item.
    ScreenState capped;
    capped.menu_screen = MenuScreen::ingame;
    capped.cursors[at(MenuScreen::ingame)] = 9;
    // A NaN pointer is inside no box, so hovering cannot move the cursor and only the cap, from 9
    // to 4, is seen.
    runMenuSteps(capped, kNaN, kNaN, 1000);
    EXPECT_EQ(capped.cursors[at(MenuScreen::ingame)], 4u);
}

// The title model's clip: found by name in any case (an empty name finds the
// first unnamed clip), 30 frames a second from the model clock's start,
// wrapped within the clip; a clock behind its start holds the first frame.
TEST(MenuScreen, TheTitleModelRunsItsClipAtThirtyFramesASecond) {
    // Clip bounds are inclusive: "Menu" has the ten frames 10 to 19. At 333 ms, 9.99 frames have
    // passed, giving 19; at 334 ms it is 10.02, which wraps to 10. A name that matches no clip
    // gives frame 0, and the match is on the whole name, so neither "men" nor "menus" finds
    // "Menu".
    data::Model model;
    model.clips = {{"idle", 0, 3, 0, {}}, {"Menu", 10, 19, 0, {}}, {"", 40, 41, 0, {}}};
    struct Case {
        std::string_view clip;
        std::int64_t ms;
        std::uint32_t frame;
    };
    const Case cases[] = {
        {"menu", 0, 10},    {"MENU", 33, 10},  {"menu", 34, 11},   {"menu", 333, 19}, {"menu", 334, 10},
        {"menu", -500, 10}, {"idle", 100, 3},  {"idle", 134, 0},   {"", 1000, 40},    {"men", 500, 0},
        {"menus", 500, 0},  {"walk", 500, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(titleModelFrame(model, c.clip, c.ms), c.frame) << c.clip << " " << c.ms;
}

}  // namespace
}  // namespace halvren::ui
