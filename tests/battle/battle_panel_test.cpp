// The battle panel's buttons: where they lie, which may be pressed in and
// out of a battle, and what defend, the next weapon and the right click do.
#include "battle/controls/battle_panel.h"

#include <gtest/gtest.h>

#include "rules/rows/dispatch.h"
#include "rules/rows/extra_store.h"
#include "rules/rows/menu_rows.h"
#include "rules/rules.h"
#include "script/symbols.h"
#include "support/battle_rig.h"

namespace halvren::battle {
namespace {

using script::ScriptValue;
using script::VarKind;

// Each test starts in the player's phase with slot 0 selected, the wolf's, and the wolf as the
// only hero, so a test that needs a second hero must raise the flag itself.
class BattlePanel : public ::testing::Test {
protected:
    void SetUp() override {
        for (std::string_view name : {"wolf", "bear", "fox", "owl"}) rig.object(name).engine->hero = 0;
        rig.object("wolf").engine->hero = 1;
        rig.world->selected_hero = "wolf";
        rig.battle().phase = state::BattlePhase::player;
        rig.battle().selection = {0, true};
    }
    void setVar(std::string_view object, std::string_view name, ScriptValue value, VarKind kind) {
        setVarOf(rig.object(object), name, value, kind);
    }
    // Adds the variable, or overwrites the one the block declared.
    static void setVarOf(script::runtime::ScriptObject& object, std::string_view name, ScriptValue value, VarKind kind) {
        // A failed assert leaves only this helper, not the calling test. It also guards the next
        // line, which dereferences the symbol and the found variable unchecked.
        ASSERT_TRUE(script::runtime::setObjectVar(object, name, {value, kind}));
        script::runtime::findObjectVariable(object, *script::lookupSymbol(name))->value = value;
    }
    // A weapon of class 1 (it has an attack zone) the wolf owns at the place.
    script::runtime::ScriptObject& weapon(std::string_view name, std::int32_t place) {
        auto* made = *rig.rt().createObject(name, nullptr);
        // The world owns the record and the object holds a bare pointer to it. The list may grow
        // with later weapons, since growing moves the unique_ptrs and not the records they point
        // to.
        rig.world->engineRecords.push_back(std::make_unique<world::state::WorldObject>());
        made->engine = rig.world->engineRecords.back().get();
        made->engine->kind = world::state::ObjectKind::weapon;
        setVar(name, "class", ScriptValue::ofInt(1), VarKind::int_);
        setVar(name, "owner", ScriptValue::ofString("wolf"), VarKind::string);
        // The place is stored as a float, and the next-weapon test checks that a weapon moved to
        // the hand still has a float there.
        setVar(name, "place", ScriptValue::ofFloat(static_cast<float>(place)), VarKind::float_);
        setVar(name, "ammo", ScriptValue::ofInt(0), VarKind::int_);
        return *made;
    }
    test::BattleRig rig;
};

// Points are in frame coordinates, and the panel's own y starts at frame y 412: 433 is panel y 21,
// 473 is 61 and still hits, 474 is 62 and misses.
TEST(PanelButtons, TheBuiltInRowsAnswerByTheirRectanglesOnTheFrame) {
    struct Case {
        float x, y;
        bool found;
        std::uint8_t id;
    };
    const Case cases[] = {
        {40, 433, true, 1},   {40, 474, false, 0},  // panel y 62 lies below the give button
        {4, 433, true, 0},    {35, 473, true, 0},   // the inventory button's corners, included
        {120, 440, true, 2},  {165, 430, true, 3},  {200, 440, true, 4}, {230, 440, true, 5},
        {270, 417, true, 16}, {313, 464, true, 16}, {470, 420, true, 20}, {520, 440, false, 0},
        {530, 440, true, 6},  {580, 440, true, 7},  {620, 440, true, 8}, {620, 470, true, 9},
        {40, 400, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x << ", " << c.y);
        const PanelHit hit = battleButtonAt(c.x, c.y);
        EXPECT_EQ(hit.found, c.found);
        // The id is compared only on a hit. The 0 in the rows that miss is a filler, and 0 is also
        // the inventory button's real id.
        if (c.found) {
            EXPECT_EQ(hit.id, c.id);
        }
    }
    const FramePoint centre = giveButtonCentre();
    EXPECT_FLOAT_EQ(centre.x, 56.5f);
    EXPECT_FLOAT_EQ(centre.y, 453.0f);
}

// Loaded rows stand in for the built-in ones; only the first 32 count.
TEST(PanelButtons, AThirtyThirdLoadedRowIsNeverHit) {
    // Static because layout keeps the address of these defaults.
    static const rules::PanelPlaceRow defaults{};
    static const rules::RowKindSpec layout{"PanelPlace", sizeof(rules::PanelPlaceRow), alignof(rules::PanelPlaceRow),
                                           &defaults, nullptr, 0};
    // The give button is always the last row. With 32 rows it has index 31 and counts; with 33 it
    // has index 32 and is passed over.
    for (const std::size_t rows : {32u, 33u}) {
        SCOPED_TRACE(rows);
        // The rules are shared by the whole test program, so each pass starts from a reset and
        // ends with project mode off and another reset. Otherwise the loaded rows would replace
        // the built-in buttons in later tests.
        rules::resetRules();
        rules::setProjectMode(true);
        rules::ExtraRulesBuilder& builder = rules::extraRulesBuilder();
        for (std::size_t i = 0; i < rows; ++i) {
            rules::PanelPlaceRow row;
            row.button = rules::PanelButton::push;
            // The filler rows are single points at panel y 0, x 0 to 32 at the most, so none of
            // them can answer for the two points probed below.
            row.rect = {static_cast<float>(i), 0, static_cast<float>(i), 0};
            if (i + 1 == rows) {
                row.button = rules::PanelButton::give;
                row.rect = {600, 0, 630, 10};
            }
            ASSERT_TRUE(rules::appendBuilderRow(rules::rulesArena(), layout, builder.list(rules::ExtraSlot::PanelPlace), &row));
        }
        ASSERT_TRUE(rules::installRules(rules::rulesBuilder().record()));
        rules::installExtraRows(builder);
        // Frame y 415 is panel y 3, inside the last row's 0 to 10, so only the row limit decides
        // the answer.
        EXPECT_EQ(battleButtonAt(610, 415).found, rows == 32);
        EXPECT_EQ(battleButtonAt(40, 433).found, false);  // the built-in give button is gone
        // The centre follows the loaded row, (600 + 630) / 2 = 615, and is 0 when no give button
        // is among the rows that count.
        EXPECT_EQ(giveButtonCentre().x, rows == 32 ? 615.0f : 0.0f);
        rules::setProjectMode(false);
        rules::resetRules();
    }
}

TEST_F(BattlePanel, TheEnabledTableInAndOutOfABattle) {
    state::BattleState& battle = rig.battle();
    world::state::World& world = *rig.world;
    // Gives one digit per id in the order of the list, so the digits stand for ids 0 to 9, then 16
    // and 17. In "111101111111" the fifth digit is 0, which is id 4, the push button.
    const auto enabled = [&] {
        std::string out;
        for (std::uint8_t id : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 16, 17}) out += battleButtonEnabled(world, id) ? '1' : '0';
        return out;
    };
    rig.object("wolf").engine->can_push = 1;
    EXPECT_EQ(enabled(), "111111111110");  // in a battle, the player's turn, one hero in the party
    // The last digit, id 17, is the portrait of a second hero. Being a hero is not enough: the fox
    // must also be active before it turns to 1.
    rig.object("fox").engine->hero = 1;
    rig.object("fox").active = 0;  // an invisible hero's portrait
    EXPECT_EQ(enabled(), "111111111110");
    rig.object("fox").active = 1;
    EXPECT_EQ(enabled(), "111111111111");
    setVar("wolf", "gender", ScriptValue::ofInt(1), VarKind::int_);
    EXPECT_EQ(enabled(), "111101111111");  // no push for a female
    rig.fighter(0).done = true;
    EXPECT_EQ(enabled(), "000000111111");  // acted: only turn, end turn, skills, stats
    battle.action.set(state::BattleActionKind::attack);  // an attack still playing
    EXPECT_EQ(enabled(), "000000101111");
    battle.action.set(state::BattleActionKind::none);
    // The acted flag is taken back so that the playing walk alone has to switch the buttons off.
    rig.fighter(0).done = false;
    battle.action.set(state::BattleActionKind::walk);  // a walk still playing
    EXPECT_EQ(enabled(), "000000101111");
    battle.action.set(state::BattleActionKind::none);
    // Acting alone leaves end turn (id 7) on, as seen above, so its 0 here comes from the enemy
    // phase.
    rig.fighter(0).done = true;
    battle.phase = state::BattlePhase::enemy;
    EXPECT_EQ(enabled(), "000000101111");
    // The fighter is still marked as acted and the phase is still the enemy's. That ids 0 to 3
    // come back shows that neither counts outside a battle.
    world.inBattle = false;
    EXPECT_EQ(enabled(), "111100001111");  // outside a battle: inventory, give, hand, short list
    // With a selected name that no object has, even the portraits are off.
    world.selected_hero = "nobody";
    EXPECT_EQ(enabled(), "000000000000");
}

TEST_F(BattlePanel, DefendingSpendsTheTurnAndTheMoves) {
    state::FighterSlot& wolf = rig.fighter(0);
    // Rage starts at 2 so that the drop to 1 shows defending uses up one turn of it.
    wolf.rageTurns = 2;
    wolf.turn_walk_range = 6;
    // The stored range counts only together with this flag. Here the 6 is taken as the distance
    // walked, which leaves no moves; the second rig below has no stored range and falls back to
    // walk_range.
    wolf.turn_walk_range_set = true;
    rig.battle().aim_armed = true;
    // Filled with 2 so that the -1 expected afterwards can only come from the map being worked out
    // again.
    rig.battle().reachMap.assign(48, 2.0f);
    rig.object("wolf").engine->current_animation = "walk";
    defendSelected(rig.battle(), *rig.world);
    EXPECT_EQ(wolf.defend, 1);
    EXPECT_TRUE(wolf.done);
    EXPECT_EQ(wolf.rageTurns, 1);
    EXPECT_FLOAT_EQ(wolf.walked, 6.0f);
    EXPECT_FALSE(rig.battle().aim_armed);
    EXPECT_EQ(rig.object("wolf").engine->stance, 4);
    EXPECT_TRUE(rig.object("wolf").engine->current_animation.empty());
    EXPECT_EQ(rig.battle().reachMap[0], -1.0f);  // no moves and no aim candidates left
    // Without a stored answer the whole walk_range is walked.
    test::BattleRig other;
    // This rig does not go through the fixture's SetUp, so the phase and the selection that
    // defending needs are set by hand.
    other.battle().phase = state::BattlePhase::player;
    other.battle().selection = {0, true};
    setVarOf(other.object("wolf"), "walk_range", ScriptValue::ofInt(5), VarKind::int_);
    defendSelected(other.battle(), *other.world);
    EXPECT_FLOAT_EQ(other.fighter(0).walked, 5.0f);
}

// Each row breaks a single condition of a state in which defending works, so a failing row names
// the check that was lost.
TEST_F(BattlePanel, ASleepingFrozenOrActedFighterCannotDefend) {
    struct Case {
        const char* what;
        int sleep, freeze;
        bool done;
        state::BattlePhase phase;
        state::BattleActionKind action = state::BattleActionKind::none;
    };
    const Case cases[] = {
        {"asleep", 1, 0, false, state::BattlePhase::player},
        {"frozen", 0, 2, false, state::BattlePhase::player},
        {"acted", 0, 0, true, state::BattlePhase::player},
        {"a walk playing", 0, 0, false, state::BattlePhase::player, state::BattleActionKind::walk},
        {"an attack playing", 0, 0, false, state::BattlePhase::player, state::BattleActionKind::attack},
        {"the enemies' turn", 0, 0, false, state::BattlePhase::enemy},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        state::FighterSlot& wolf = rig.fighter(0);
        wolf.sleepTurns = c.sleep;
        wolf.freezeTurns = c.freeze;
        wolf.done = c.done;
        // All rows share one rig, so every field a row depends on is written again in each pass,
        // and defend goes back to 0 so that one wrong success does not fail the rows after it.
        wolf.defend = 0;
        rig.battle().phase = c.phase;
        rig.battle().action.set(c.action);
        defendSelected(rig.battle(), *rig.world);
        EXPECT_EQ(wolf.defend, 0);
    }
}

// Place 11 is the hand and place 1 the backpack. The weapons are stepped through as a, b, c
// whatever their place: from c the step wraps to a, and from a, now in the hand, it goes on to b.
TEST_F(BattlePanel, TheNextWeaponWrapsToTheFirstAndGoesToTheHand) {
    script::runtime::ScriptObject& a = weapon("a", 1);
    script::runtime::ScriptObject& b = weapon("b", 1);
    script::runtime::ScriptObject& c = weapon("c", 11);
    state::FighterSlot& wolf = rig.fighter(0);
    wolf.weapon = &c;
    nextWeaponOfSelected(rig.battle(), *rig.world);
    EXPECT_EQ(wolf.weapon, &a);
    const auto place = [](script::runtime::ScriptObject& w) { return script::runtime::placeSlot(w)->value; };
    // The move must write a float, the kind the place variable had before.
    EXPECT_EQ(place(a).kind, script::ValueKind::float_);
    EXPECT_FLOAT_EQ(place(a).payload.f, 11.0f);
    EXPECT_FLOAT_EQ(place(c).payload.f, 1.0f);  // the old hand weapon went to the backpack
    nextWeaponOfSelected(rig.battle(), *rig.world);
    EXPECT_EQ(wolf.weapon, &b);
    // A current weapon not in the list: the first.
    wolf.weapon = nullptr;
    nextWeaponOfSelected(rig.battle(), *rig.world);
    EXPECT_EQ(wolf.weapon, &a);
    // Nothing in the counter phase.
    rig.battle().phase = state::BattlePhase::counter;
    // In the player's phase this call would step from a to b, so finding a again shows that it did
    // nothing.
    nextWeaponOfSelected(rig.battle(), *rig.world);
    EXPECT_EQ(wolf.weapon, &a);
}

// One click does one thing, in a fixed order of precedence. An armed aim is dropped first and the
// mode stays 0; only then do clicks flip it to 1 and back to 0. In the counter phase the click
// hands the turn back to the enemies and leaves the mode alone.
TEST_F(BattlePanel, TheRightClickEndsTheCounterCancelsFacingOrFlipsTheAttackMode) {
    world::state::PlayView view;
    rig.battle().aim_armed = true;
    ASSERT_TRUE(toggleAttackMode(view, rig.battle(), *rig.world));
    EXPECT_FALSE(rig.battle().aim_armed);
    EXPECT_EQ(view.attack_mode, 0);
    ASSERT_TRUE(toggleAttackMode(view, rig.battle(), *rig.world));
    EXPECT_EQ(view.attack_mode, 1);
    ASSERT_TRUE(toggleAttackMode(view, rig.battle(), *rig.world));
    EXPECT_EQ(view.attack_mode, 0);
    rig.battle().phase = state::BattlePhase::counter;
    ASSERT_TRUE(toggleAttackMode(view, rig.battle(), *rig.world));
    EXPECT_EQ(rig.battle().phase, state::BattlePhase::enemy);
    EXPECT_EQ(view.attack_mode, 0);
}

// The row is stored per selected hero. The fox has stored nothing yet and gets row 0, and its own
// row 1 does not overwrite the wolf's 3.
TEST_F(BattlePanel, EachHeroKeepsItsQuickListRow) {
    world::state::GameUiState ui;
    storeListScroll(ui, *rig.world, 3);
    rig.world->selected_hero = "fox";
    rig.object("fox").engine->hero = 1;
    restoreListScroll(ui, *rig.world);
    EXPECT_EQ(ui.quick_list.first_row, 0u);
    storeListScroll(ui, *rig.world, 1);
    // The name is written in capitals on purpose: the stored row must be found whatever the case
    // of the letters.
    rig.world->selected_hero = "WOLF";
    restoreListScroll(ui, *rig.world);
    EXPECT_EQ(ui.quick_list.first_row, 3u);
}

}  // namespace
}  // namespace halvren::battle
