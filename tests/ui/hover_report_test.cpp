// The battle hover box's fighter and layout (its place by the pointer, the
// digits, the bar and the icon row) and the battle report's fighters and
// opening.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/controls/tile_placement.h"
#include "battle/state/battle_state.h"
#include "classic/classic_texts.h"
#include "support/battle_rig.h"
#include "world/state/view/camera_projection.h"
#include "ui/hud/hover_info.h"
#include "ui/screens/battle_report.h"

namespace halvren::ui {
namespace {

// The rig's fox marked StartsUnseen, at an alpha (0 until it is revealed).
void unseenFox(test::BattleRig& rig, std::uint8_t alpha) {
    // The mark stays set in both cases that use this, so alpha alone decides: 0 hides the fox and
    // 128 shows it.
    rig.object("fox").engine->starts_unseen = 1;
    rig.object("fox").engine->alpha = alpha;
}

// The rig's wolf (hero, 1,1), bear (enemy, 4,1), fox (enemy, 1,4) and owl
// (neutral, 2,2), the pointer on a tile's middle.
TEST(HoverInfo, OnlyASeenFighterOfEitherSideThatIsStillInTheBattleHasABox) {
    // The change, if there is one, is applied to the case's own rig before the lookup.
    struct Case {
        const char* name;
        std::int32_t column, row;
        const char* shown;  // null: no box
        void (*change)(test::BattleRig&) = nullptr;
    };
    const Case cases[] = {
        {"a hero", 1, 1, "wolf"},
        {"an enemy", 4, 1, "bear"},
        {"a neutral barrel", 2, 2, nullptr},
        {"an empty tile", 3, 3, nullptr},
        {"a tile outside the grid", 9, 1, nullptr},
        {"a tile left of the grid", -1, 1, nullptr},
        {"a fighter that left the battle", 1, 4, nullptr,
         [](test::BattleRig& rig) { rig.battle().fighters[2].gone = true; }},
        {"a fighter not revealed yet", 1, 4, nullptr, [](test::BattleRig& rig) { unseenFox(rig, 0); }},
        {"a fighter revealed", 1, 4, "fox", [](test::BattleRig& rig) { unseenFox(rig, 128); }},
        {"outside battle", 4, 1, nullptr, [](test::BattleRig& rig) { rig.world->inBattle = false; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The changes edit the battle, so every case starts from a new rig.
        test::BattleRig rig;
        if (c.change != nullptr) c.change(rig);
        world::state::World& world = *rig.world;
        const auto centre =
            battle::tilePoint(world, static_cast<float>(c.column) + 0.5f, static_cast<float>(c.row) + 0.5f);
        // Tiles outside the grid must give a point too; their missing box then comes from
        // hoverFighter and not from a failed setup.
        ASSERT_TRUE(centre);
        // This goes from tile to world point to background pixel, the reverse of what hoverFighter
        // has to work out from the pointer.
        const world::state::Vec2 point =
            world::state::projectToBackground(world.projection, {centre->x, centre->y, world.geometry.grid.centerZ});
        const battle::state::FighterSlot* slot = hoverFighter(world, point);
        if (c.shown == nullptr) {
            EXPECT_EQ(slot, nullptr);
        } else {
            ASSERT_NE(slot, nullptr);
            EXPECT_EQ(slot->object->name, c.shown);
        }
    }
}

// The left edge is 40 right of the pointer unless the box would then pass 638. At 620 a box 70
// wide is moved back to 638 - 70 = 568 and one 150 wide to 488, while at 528 the narrow box just
// fits.
TEST(HoverInfo, TheBoxKeepsSeventyPixelsAndEndsBy638) {
    struct Case {
        float pointerX, width, left;
    };
    for (const Case c : {Case{100.0f, kHoverBoxMinWidth, 140.0f}, Case{528.0f, kHoverBoxMinWidth, 568.0f},
                         Case{620.0f, kHoverBoxMinWidth, 568.0f}, Case{620.0f, 150.0f, 488.0f},
                         Case{400.0f, 150.0f, 440.0f}}) {
        SCOPED_TRACE(c.pointerX);
        EXPECT_EQ(hoverBoxLeft(c.pointerX, c.width), c.left);
    }
}

TEST(HoverInfo, DigitsAndBarReadTheHealth) {
    struct Case {
        std::int32_t hp, maxHp;
        std::string digits;
        std::uint32_t bar;
    };
    // A full bar is 60 wide in a frame of 64, so 30 of 40 gives 45 and 1 of 3 gives 20. Negative
    // health counts as 0 and a maximum of 0 as 1, which avoids a division by zero. Health above
    // the maximum keeps its digits, but the bar stops at 60.
    const Case cases[] = {
        {30, 40, "30/40", 45}, {40, 40, "40/40", 60}, {-3, 10, "0/10", 0}, {5, 0, "5/1", 60},
        {1, 1, "1/1", 60},     {1, 3, "1/3", 20},     {90, 40, "90/40", 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.digits);
        EXPECT_EQ(hoverHealthDigits(c.hp, c.maxHp), c.digits);
        EXPECT_EQ(hoverBarWidth(c.hp, c.maxHp, 64), c.bar);
    }
    EXPECT_EQ(hoverBarWidth(40, 40, 48), 48u);  // never wider than the bar's frame
}

TEST(HoverInfo, TheIconRowPutsTheArmourFirstAndThreeIconsToARow) {
    struct Icon {
        std::size_t frame;
        float x, y;
        // The coordinates are small whole numbers, which floats hold exactly, so exact equality is
        // sound here.
        bool operator==(const Icon&) const = default;
    };
    struct Case {
        const char* name;
        std::int32_t armour;
        std::uint32_t shown;
        std::vector<Icon> icons;
    };
    const float L = 200.0f, y = 100.0f;
    // Armour -1 means none; otherwise its frame is 9 + armour, so heavy armour, 2, gives 11. Bit n
    // of the mask gives frame n + 1. Places are 17 pixels apart, and the first is kept for the
    // armour even when there is none: four resistances alone take places 1 to 4, so the third,
    // frame 6, opens the second row at L.
    const std::vector<Case> cases = {
        {"nothing discovered", -1, 0, {}},
        {"heavy armour only", 2, 0, {{11, L, y}}},
        {"four resistances", -1, (1u << 1) | (1u << 3) | (1u << 5) | (1u << 7),
         {{2, L + 17, y}, {4, L + 34, y}, {6, L, y + 17}, {8, L + 17, y + 17}}},
        {"light armour and gas", 0, 1u << 7, {{9, L, y}, {8, L + 17, y}}},
        {"bits outside kinds 1 to 7 show nothing", -1, 1u | (1u << 8), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HoverIcons row = hoverIconRow(L, y, c.armour, c.shown);
        std::vector<Icon> icons;
        // Only the first count entries belong to the row, so the rest of the array is not
        // compared.
        for (std::size_t i = 0; i < row.count; ++i) icons.push_back({row.icons[i].frame, row.icons[i].x, row.icons[i].y});
        EXPECT_EQ(icons, c.icons);
    }
}

class BattleReport : public ::testing::Test {
protected:
    // The script defines the extra fighters by name, so that a test can create them with rig.make.
    test::BattleRig rig{true, true,
                        "fighter ann { hp = 5; }\nfighter bob { hp = 5; }\nfighter cid { hp = 5; }\n"
                        "fighter dee { hp = 5; }\nfighter eve { hp = 5; }\n"};
};

TEST_F(BattleReport, ListsThePartysFightersInSlotOrder) {
    // wolf is the rig's hero; four more heroes, one outside the party, and an enemy between them.
    for (std::string_view name : {"ann", "bob", "cid", "dee", "eve"}) rig.make("fighter", name);
    rig.slot("ann", battle::state::kHeroSide, 0, 0);
    rig.slot("bob", battle::state::kHeroSide, 0, 1);
    rig.slot("cid", battle::state::kEnemySide, 0, 2);
    rig.slot("dee", battle::state::kHeroSide, 0, 3);
    rig.slot("eve", battle::state::kHeroSide, 0, 5);
    // bob stands on the hero side, so this variable alone keeps him out of the list.
    rig.setVar("bob", "outside_party", script::ScriptValue::ofInt(1));
    const ReportFighters found = reportFighters(rig.battle());
    std::vector<std::string> names;
    for (std::size_t i = 0; i < found.count; ++i) names.emplace_back(found.slots[i]->object->name);
    // The wolf has its slot from the rig and comes first. Leaving out bob and cid closes the gaps
    // without changing the order of the others.
    EXPECT_EQ(names, (std::vector<std::string>{"wolf", "ann", "dee", "eve"}));
}

TEST_F(BattleReport, OpensOnceAt241TicksOfVictoryUntilDismissedOrTheBattleEnds) {
    world::state::World& world = *rig.world;
    world::state::HeroCard card;
    rig.battle().phase = battle::state::BattlePhase::won;
    // 240 is the last tick without a report, so the two values pin the threshold from both sides.
    rig.battle().outcome_ticks = 240;
    EXPECT_FALSE(openBattleReport(card, world, true));
    rig.battle().outcome_ticks = 241;
    EXPECT_FALSE(openBattleReport(card, world, false));  // no report pictures: never
    // A scroll position left from earlier must be reset when the report opens.
    card.first_row = 5;
    EXPECT_TRUE(openBattleReport(card, world, true));
    EXPECT_EQ(card.first_row, 0u);
    // A repeated call finds the report open and answers true again, but must not queue the music a
    // second time.
    EXPECT_TRUE(openBattleReport(card, world, true));
    ASSERT_EQ(world.music_queue.size(), 1u);  // queued once
    EXPECT_EQ(world.music_queue[0].name, "statistics");
    EXPECT_EQ(world.music_queue[0].play_once, 0);
    card.open = 0;
    // The victory and its tick count still hold, so only this mark keeps the report from opening
    // again.
    card.closed = 1;  // the Close caption
    EXPECT_FALSE(openBattleReport(card, world, true));
    EXPECT_EQ(world.music_queue.size(), 1u);
    world.inBattle = false;
    EXPECT_FALSE(openBattleReport(card, world, true));
    // Leaving the battle clears the mark, so a dismissal does not carry over to the next victory.
    EXPECT_EQ(card.closed, 0);
}

TEST(BattleReportTexts, TheExperienceLineAndTheKillLabels) {
    classic::ClassicTextTable table;
    table.texts = {{350, "Erfahrung"}, {7, "Rat"}};
    struct Case {
        const char* name;
        const classic::ClassicTextTable* texts;
        std::int32_t experience;
        battle::state::KillTallyEntry kill;
        std::string line, label;
    };
    // The label looks up the entry's number, not its name: 7 finds Rat, while 999 or a missing
    // table gives a question mark. The count is printed as it is, even -1. The experience line
    // takes its word from text 350, or Experience without a table, and is empty for 0 and for -4.
    const std::vector<Case> cases = {
        {"one kill of a class without text", &table, 35, {"ghoul", 999, 1}, "Erfahrung +35", "? x1"},
        {"no experience earned", &table, 0, {"rat", 7, 3}, "", "Rat x3"},
        {"no text table", nullptr, 12, {"rat", 7, 2}, "Experience +12", "? x2"},
        {"a negative tally and experience", &table, -4, {"rat", 7, -1}, "", "Rat x-1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(reportExperienceLine(c.texts, c.experience), c.line);
        EXPECT_EQ(reportKillLabel(c.texts, c.kill), c.label);
    }
}

}  // namespace
}  // namespace halvren::ui
