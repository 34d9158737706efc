/*
 * Pins the small rules behind texts shown over the world: looking up a numbered text with a
 * fallback, starting panel and popup records, formatting a heal and telling whether two fighters
 * stand side by side. The start functions write into a record that may hold an earlier text, so
 * the tests fill it with old values first and then check what is cleared and what survives.
 */
#include <gtest/gtest.h>

#include <limits>

#include "battle/state/battle_state.h"
#include "classic/classic_texts.h"
#include "script/runtime/object.h"
#include "world/state/effects/popup_texts.h"

namespace halvren::world::state {
namespace {

TEST(PopupTexts, TextByIdFallsBackUntilTheTableHoldsTheId) {
    classic::installClassicTexts({});
    EXPECT_EQ(classic::textById(514, "Out of range"), "Out of range");
    auto bytes = std::make_unique<const std::string>("514=Zu weit\n");
    classic::ClassicTextTable table;
    table.texts = *classic::readNumberedTexts(*bytes);
    // The bytes travel with the table that was read from them. Being on the heap, they keep their
    // address when the table is moved into place.
    table.bytes = std::move(bytes);
    classic::installClassicTexts(std::move(table));
    EXPECT_EQ(classic::textById(514, "Out of range"), "Zu weit");
    EXPECT_EQ(classic::textById(515, "none"), "none");
    // The installed table is shared by the whole process, so an empty one is put back for later
    // tests.
    classic::installClassicTexts({});
}

TEST(PopupTexts, PanelTextKeepsTheTimerOfAnActiveRecord) {
    PanelText panel;
    panel.spare = 9;
    startPanelText(panel, 5.0f, 40.0f, "Nato");
    EXPECT_EQ(panel.timer, -150.0f);
    EXPECT_EQ(panel.shown, 1);
    EXPECT_EQ(panel.active, 1);
    EXPECT_EQ(panel.text, "Nato");
    EXPECT_EQ(panel.spare, 0);
    // A start sets the timer to -150 when the record is inactive. While it is active the timer
    // runs on from 12 and just the text and position change, so repeated calls do not restart the
    // display.
    panel.timer = 12.0f;
    startPanelText(panel, 6.0f, 41.0f, "Sara");
    EXPECT_EQ(panel.timer, 12.0f);
    EXPECT_EQ(panel.x, 6.0f);
    EXPECT_EQ(panel.y, 41.0f);
    panel.active = 0;
    startPanelText(panel, 6.0f, 41.0f, "Sara");
    EXPECT_EQ(panel.timer, -150.0f);
}

TEST(PopupTexts, PopupTimingAndCount) {
    struct Case {
        bool timed;
        std::int32_t count;
        float a, b;
        std::uint8_t flags;
        std::int32_t countTimer;
    };
    // A timed popup ignores the given (30, 60) and starts at (700, 50); an untimed one starts
    // where it is told. A count above zero sets both flags, the 150 timer and the first word,
    // while zero or a negative count clears them.
    const Case cases[] = {
        {true, 0, 700.0f, 50.0f, 0, 0},
        {false, 0, 30.0f, 60.0f, 0, 0},
        {true, 3, 700.0f, 50.0f, 1, 150},
        {false, -2, 30.0f, 60.0f, 0, 0},
    };
    for (const Case& c : cases) {
        PopupText popup;
        popup.words.fill(5);
        popup.count_timer = 99;
        popup.count_flags = {1, 1};
        startPopupText(popup, 30.0f, 60.0f, "Turn 2", c.timed, c.count);
        EXPECT_EQ(popup.a, c.a) << c.timed << " " << c.count;
        EXPECT_EQ(popup.b, c.b);
        EXPECT_EQ(popup.speed, -7.0f);
        EXPECT_EQ(popup.count_flags[0], c.flags);
        EXPECT_EQ(popup.count_flags[1], c.flags);
        EXPECT_EQ(popup.count_timer, c.countTimer);
        EXPECT_EQ(popup.words[0], c.count > 0 ? c.count : 0);
        EXPECT_EQ(popup.words[7], 0);
        EXPECT_EQ(popup.timed, c.timed ? 1 : 0);
        EXPECT_EQ(popup.text, "Turn 2");
    }
}

TEST(PopupTexts, HealTextAndSaturation) {
    // The second number is appended when it is above zero and dropped otherwise. The two are
    // printed side by side and never added, so even the extreme values cannot overflow.
    EXPECT_EQ(formatHealText(25, 5), "25+5");
    EXPECT_EQ(formatHealText(25, 0), "25");
    EXPECT_EQ(formatHealText(30, -8), "30");
    EXPECT_EQ(formatHealText(-4, 2), "-4+2");
    EXPECT_EQ(formatHealText(std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()),
              "-2147483648+2147483647");
    EXPECT_EQ(saturateInt32(std::int64_t{1} << 40), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(saturateInt32(-(std::int64_t{1} << 40)), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(saturateInt32(-750), -750);
}

TEST(PopupTexts, FightersAdjacentOnSideNeighboursOnly) {
    script::runtime::ScriptObject a, b, c;
    struct Case {
        std::int32_t bx, by;
        bool adjacent;
    };
    // The first fighter stands at (3, 4). Sharing its tile counts as adjacent, as does one step
    // along a single axis; a diagonal or two steps do not. With the smallest int, the distance of
    // 2147483651 no longer fits 32 bits.
    const Case cases[] = {
        {3, 4, true}, {4, 4, true}, {3, 5, true}, {2, 4, true}, {4, 5, false}, {5, 4, false},
        {std::numeric_limits<std::int32_t>::min(), 4, false},
    };
    for (const Case& t : cases) {
        std::vector<battle::state::FighterSlot> slots(2);
        slots[0].object = &a;
        slots[0].tileX = 3;
        slots[0].tileY = 4;
        slots[1].object = &b;
        slots[1].tileX = t.bx;
        slots[1].tileY = t.by;
        EXPECT_EQ(battle::state::fightersAdjacent(slots.data(), slots.size(), &a, &b), t.adjacent) << t.bx << " " << t.by;
        // A fighter without a slot is adjacent to nobody, whichever side of the question it is on.
        EXPECT_FALSE(battle::state::fightersAdjacent(slots.data(), slots.size(), &a, &c));
        EXPECT_FALSE(battle::state::fightersAdjacent(slots.data(), slots.size(), &c, &b));
    }
}

}  // namespace
}  // namespace halvren::world::state
