/*
 * Plays clicks on a small battle grid and checks what they leave behind: the pending action, the
 * facing mode, the distance walked, sounds, texts and log lines. A refused click is no error: it
 * returns success and leaves the action at none. The rig's constructor computes reach and aim
 * candidates last, from the fighters as they stand then. Later changes to a fighter do not update
 * them, so the walking test rebuilds them and the counter and occupant tests write their own
 * candidates. Some tests go through the whole click, others call one step such as `tryAttack` or
 * `pushClick` directly.
 */
#include <gtest/gtest.h>

#include <string>

#include "battle/controls/battle_clicks.h"
#include "battle/controls/reach_aim.h"
#include "battle/controls/tile_placement.h"
#include "rules/rules.h"
#include "script/symbols.h"
#include "support/battle_rig.h"

namespace halvren::battle {
namespace {

using script::ScriptValue;
using script::runtime::ScriptObject;

constexpr const char* kSource =
    "weapon colt { class = pistol; owner = \"wolf\"; }\n"
    "weapon rifle { class = pistol; owner = \"wolf\"; }\n"
    "fighter mule { }\n"
    "fighter crate { }\n";

// The wolf (hero, (1, 1)) is selected in the player's phase with 3 moves
// and the colt in hand; the fox (enemy) stands at (1, 4), the bear at (4, 1)
// and the owl (neutral) at (2, 2).
struct Rig : test::BattleRig {
    Rig() : BattleRig(true, true, kSource) {
        // The objects must exist before `set` and `object` can look them up by name.
        for (const char* w : {"colt", "rifle"}) make("weapon", w);
        make("fighter", "mule");
        make("fighter", "crate");
        set("crate", "action", 1);  // a fighter block has no field of that name
        // 48 open tiles, 8 wide and 6 high, stored row by row: tile (x, y) is at index y * 8 + x.
        battle().grid.flags.assign(48, 0);
        battle().phase = state::BattlePhase::player;
        set("wolf", "walk_range", 3);
        fighter(0).weapon = &object("colt");
        battle().selection = {0, true};
        // Comes last because it works from the weapon, selection and walk range set above.
        buildReachAndAim(battle(), *world);
    }
    // Overwrites the variable if the object already has it, else creates it as an int. The second
    // path is what gives the crate its `action`.
    void set(std::string_view name, std::string_view variable, std::int64_t value) {
        ScriptObject& o = object(name);
        const auto id = script::internName(variable);
        ASSERT_TRUE(id);
        if (auto* slot = script::runtime::findObjectVariable(o, *id)) {
            slot->value = ScriptValue::ofInt(value);
            return;
        }
        ASSERT_TRUE(script::runtime::setObjectVar(o, variable, {ScriptValue::ofInt(value), script::VarKind::int_}));
    }
    void move(std::size_t index, std::int32_t x, std::int32_t y) {
        state::FighterSlot& s = fighter(index);
        // The old squares are cleared while the slot still holds the old position. The footprint
        // is read as it is now, so a test that enlarges a fighter sets the footprint first and
        // then moves it.
        state::clearGridSquare(battle().grid, s.tileX, s.tileY, s.footprint);
        s.tileX = x;
        s.tileY = y;
        state::fillGridCells(battle().grid, x, y, s.footprint, static_cast<std::uint16_t>(index));
    }
    Status click(std::int32_t x, std::int32_t y, bool attack = false) { return clickBattleTile(battle(), *world, x, y, attack); }
    state::BattleActionKind action() { return battle().action.kind; }
    // Joins the queued names in order, each with a space after it, so one comparison checks which
    // sounds were queued, how many and in what order. `texts` does the same for the text effects.
    std::string sounds() {
        std::string out;
        for (const auto& s : world->sound_queue) out += s.name + " ";
        return out;
    }
    std::string texts() {
        std::string out;
        for (const auto& t : battle().text_effects) out += std::string(t.shown()) + " ";
        return out;
    }
};

// The first click on the wolf's own tile arms the mode, and a click on a straight neighbour ends
// it. The angle is compared after the diagonal click to show that nothing turned.
TEST(BattleClicks, FacingModeArmsOnTheSelectedFighterAndTurnsToAStraightNeighbour) {
    Rig r;
    r.set("wolf", "angle", 0);
    ASSERT_TRUE(r.click(1, 1));
    EXPECT_TRUE(r.battle().aim_armed);
    ASSERT_TRUE(r.click(2, 0));  // a diagonal neighbour: nothing, still armed
    EXPECT_TRUE(r.battle().aim_armed);
    EXPECT_EQ(r.var("wolf", "angle"), "0");
    ASSERT_TRUE(r.click(1, 0));  // north
    EXPECT_FALSE(r.battle().aim_armed);
    EXPECT_NE(r.world->camera_focus, nullptr);
    // One selection sound for all three clicks together.
    EXPECT_EQ(r.sounds(), "selecthero ");
    // A sleeping fighter does not arm it.
    r.fighter(0).sleepTurns = 1;
    ASSERT_TRUE(r.click(1, 1));
    EXPECT_FALSE(r.battle().aim_armed);
}

// North, east, south, west of the selected fighter; valid inside the grid
// and not blocked, whoever stands there.
TEST(BattleClicks, TheSelectedFightersFacingTiles) {
    // `valid` holds one digit for each of north, east, south and west. At (0, 0) north and west
    // fall outside the grid, which gives 0110; at (7, 5), the last tile of the 8 x 6 grid, east
    // and south do, which gives 1001.
    struct Case {
        const char* name;
        std::int32_t x, y;
        void (*arrange)(Rig&);
        const char* valid;  // N E S W
    };
    const Case cases[] = {
        {"open ground", 1, 1, nullptr, "1111"},
        {"the top left corner", 0, 0, nullptr, "0110"},
        {"the bottom right corner", 7, 5, nullptr, "1001"},
        {"a blocked tile east", 1, 1, [](Rig& r) { r.battle().grid.flags[8 + 2] = state::kTileBlocked; }, "1011"},
        {"a fighter south still counts", 1, 1, [](Rig& r) { r.move(3, 1, 2); }, "1111"},
        {"no selection", 1, 1, [](Rig& r) { r.battle().selection = {}; }, "0000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig r;
        r.move(0, c.x, c.y);
        // Runs after the wolf is placed, so a case can block or occupy a tile next to it, or drop
        // the selection.
        if (c.arrange) c.arrange(r);
        const auto tiles = selectedFighterTile(r.battle());
        std::string valid;
        for (const FacingTile& tile : tiles) valid += tile.valid ? '1' : '0';
        EXPECT_EQ(valid, c.valid);
        // Without a selection there is no tile to measure from. With one, the coordinates are
        // filled in even for invalid tiles: in the top left corner north is (0, -1).
        if (!r.battle().selection.set) continue;
        EXPECT_EQ(tiles[0].x, c.x);
        EXPECT_EQ(tiles[0].y, c.y - 1);
        EXPECT_EQ(tiles[1].x, c.x + 1);
        EXPECT_EQ(tiles[2].y, c.y + 1);
        EXPECT_EQ(tiles[3].x, c.x - 1);
    }
}

// `walked` shows the cost of the path: 1 for a straight step, 1.51 for a diagonal one, against a
// range of 3. Tile (6, 5) is 5 columns and 4 rows away, at best 4 * 1.51 + 1 = 7.04, so it is out
// of reach. Attack mode does not stop an acted fighter from walking to a reached tile.
TEST(BattleClicks, WalksAttacksAndTheirRefusals) {
    struct Case {
        const char* what;
        bool acted;
        bool attackMode;
        std::int32_t x, y;
        state::BattleActionKind action;
        float walked;
    };
    const Case cases[] = {
        {"walk mode on an empty reached tile", false, false, 1, 2, state::BattleActionKind::walk, 1.0f},
        {"a diagonal step costs 1.51", false, false, 0, 2, state::BattleActionKind::walk, 1.51f},
        {"an acted fighter still walks", true, false, 0, 1, state::BattleActionKind::walk, 1.0f},
        {"an acted fighter in attack mode still walks", true, true, 0, 1, state::BattleActionKind::walk, 1.0f},
        {"its own tile", false, false, 1, 1, state::BattleActionKind::none, 0.0f},
        {"beyond its reach", false, false, 6, 5, state::BattleActionKind::none, 0.0f},
        {"outside the grid", false, false, -1, 1, state::BattleActionKind::none, 0.0f},
        {"walk mode on an enemy", false, false, 1, 4, state::BattleActionKind::none, 0.0f},
        {"attack mode on an empty tile that is no aim candidate", false, true, 0, 5, state::BattleActionKind::none, 0.0f},
        {"an acted fighter on an enemy in attack mode", true, true, 1, 4, state::BattleActionKind::none, 0.0f},
    };
    for (const Case& c : cases) {
        Rig r;
        r.fighter(0).done = c.acted;
        // The constructor built the lists before `done` was set, so they are built again for this
        // case.
        buildReachAndAim(r.battle(), *r.world);
        ASSERT_TRUE(r.click(c.x, c.y, c.attackMode)) << c.what;
        EXPECT_EQ(r.action(), c.action) << c.what;
        EXPECT_FLOAT_EQ(r.fighter(0).walked, c.walked) << c.what;
    }
}

// In the counter phase a click strikes back: at the first aim candidate the
// clicked fighter covers, else, in attack mode, at the candidate on the tile.
TEST(BattleClicks, TheCounterPhaseStrikesAtTheClickedFighter) {
    // `aimX` and `aimY` are compared only where `strikes` is true; the zeros elsewhere are
    // fillers.
    struct Case {
        const char* what;
        std::int32_t x, y;
        bool attackMode;
        bool selected;
        bool strikes;
        std::int32_t aimX, aimY;
    };
    const Case cases[] = {
        {"a fighter a candidate covers", 1, 4, false, true, true, 1, 4},
        {"the 2 x 2 bear clicked off its candidate's tile", 5, 2, false, true, true, 4, 1},
        {"a fighter no candidate covers", 0, 0, false, true, false, 0, 0},
        {"an empty candidate tile in attack mode", 3, 3, true, true, true, 3, 3},
        {"an empty candidate tile in walk mode", 3, 3, false, true, false, 0, 0},
        {"a covered fighter without a selection", 1, 4, false, false, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig r;
        // With footprint 2 at (4, 1) the bear covers columns 4 and 5 of rows 1 and 2. The click at
        // (5, 2) therefore hits it, yet the strike goes to the candidate's tile (4, 1).
        r.fighter(1).footprint = 2;
        r.move(1, 4, 1);
        // Puts a fighter on (0, 0) that none of the three candidates below touches.
        r.slot("crate", state::kNeutralSide, 0, 0);
        r.battle().phase = state::BattlePhase::counter;
        // Written by hand, so the outcome depends on these three tiles and not on the colt's
        // reach.
        r.battle().aim_candidates = {{3, 3, 0, 100}, {4, 1, 0, 100}, {1, 4, 0, 100}};
        if (!c.selected) r.battle().selection = {};
        ASSERT_TRUE(r.click(c.x, c.y, c.attackMode));
        EXPECT_EQ(r.action(), c.strikes ? state::BattleActionKind::attack : state::BattleActionKind::none);
        if (!c.strikes) continue;
        EXPECT_EQ(r.battle().action.attack.aim.x, c.aimX);
        EXPECT_EQ(r.battle().action.attack.aim.y, c.aimY);
        EXPECT_EQ(r.battle().action.attack.weapon, &r.object("colt"));
    }
}

// A click on the selected fighter that cannot act selects it again, as any
// hero: its focus and the selection sound, and no facing mode.
TEST(BattleClicks, TheSelectedFighterUnableToActIsSelectedAgain) {
    Rig r;
    r.fighter(0).freezeTurns = 1;
    ASSERT_TRUE(r.click(1, 1));
    EXPECT_FALSE(r.battle().aim_armed);
    EXPECT_EQ(r.sounds(), "selecthero ");
    EXPECT_EQ(r.battle().selection.fighter, 0);
}

TEST(BattleClicks, NothingWhileBusyOrInTheEnemiesTurn) {
    // Tile (1, 2) is one the wolf would walk to in the player's phase, so only the phase can be
    // the reason for no action.
    for (const auto phase : {state::BattlePhase::enemy, state::BattlePhase::appear}) {
        Rig r;
        r.battle().phase = phase;
        ASSERT_TRUE(r.click(1, 2));
        EXPECT_EQ(r.action(), state::BattleActionKind::none);
    }
    Rig r;
    // The phase is still the player's here; the action already under way is what keeps the click
    // on the wolf's own tile from arming the facing mode.
    r.battle().action.set(state::BattleActionKind::aftermath);
    ASSERT_TRUE(r.click(1, 1));
    EXPECT_FALSE(r.battle().aim_armed);
}

// The recharge is checked before the ammunition: the second case fails on both and shows only the
// recharging text.
TEST(BattleClicks, AWeaponThatCannotFireSaysWhyAndSpendsNothing) {
    struct Case {
        const char* what;
        std::int32_t recharge;
        std::int64_t ammo;
        const char* text;
    };
    const Case cases[] = {
        {"recharge 1", 1, 0, "Recharging "},
        {"recharge 1 needing ammunition too", 1, 77, "Recharging "},
        {"no shells of its ammunition", 0, 77, "No ammo "},
    };
    for (const Case& c : cases) {
        Rig r;
        ScriptObject& rifle = r.object("rifle");
        rifle.engine->recharge_counter = c.recharge;
        r.set("rifle", "ammo", c.ammo);
        // The rifle is passed in directly, while the wolf still holds the colt; the aim is the
        // fox's tile.
        ASSERT_TRUE(tryAttack(r.battle(), *r.world, 0, &rifle, {1, 4, 0, 100})) << c.what;
        EXPECT_EQ(r.texts(), c.text) << c.what;
        EXPECT_EQ(r.sounds(), "battle_noammo ") << c.what;
        EXPECT_EQ(r.action(), state::BattleActionKind::none) << c.what;
        EXPECT_FALSE(r.fighter(0).done) << c.what;
    }
}

TEST(BattleClicks, TakingFromANeutralNeighbour) {
    Rig r;
    // The rig fills slots 0 to 3, so the crate becomes fighter 4.
    r.slot("crate", state::kNeutralSide, 2, 1);
    r.set("crate", "action", 1);
    EXPECT_TRUE(isTakeableNeighbour(r.battle(), 4));
    // The owl at (2, 2) touches the wolf diagonally, so its distance is not what rules it out.
    EXPECT_FALSE(isTakeableNeighbour(r.battle(), 3));  // the owl has no action
    r.fighter(0).done = true;
    EXPECT_FALSE(isTakeableNeighbour(r.battle(), 4));
    r.fighter(0).done = false;
    // Two tiles east of the wolf is too far, while (0, 0) below is a diagonal neighbour and
    // counts.
    r.move(4, 3, 1);
    EXPECT_FALSE(isTakeableNeighbour(r.battle(), 4));
    r.move(4, 0, 0);
    EXPECT_TRUE(isTakeableNeighbour(r.battle(), 4));
}

TEST(BattleClicks, AimAtOccupantFindsTheFirstCandidateItCovers) {
    Rig r;
    // The percentages tell the entries apart. The fox, fighter 2, stands at (1, 4), which is
    // listed twice, and the earlier entry with 20 wins. The search for the bear finds no match and
    // has to pass (9, 9), which lies outside the grid.
    r.battle().aim_candidates = {{0, 0, 0, 10}, {1, 4, 1, 20}, {9, 9, 0, 30}, {1, 4, 2, 40}};
    const auto aim = aimAtOccupant(r.battle(), 2);
    ASSERT_TRUE(aim);
    EXPECT_EQ(aim->percent, 20);
    EXPECT_FALSE(aimAtOccupant(r.battle(), 1));
}

// The wolf at (1, 1) pushes east; the mule, movable, stands at (2, 1).
TEST(BattleClicks, Pushes) {
    // The first case is the one that succeeds, and each later case changes one condition of it.
    // For the edge case the wolf moves to (6, 1) and the mule to (7, 1), so the push would end in
    // column 8, outside a grid 8 wide.
    struct Case {
        const char* what;
        void (*arrange)(Rig&);
        bool pushed;
    };
    const Case cases[] = {
        {"a box one tile east", [](Rig&) {}, true},
        {"a 2 x 2 pusher", [](Rig& r) { r.fighter(0).footprint = 2; }, false},
        {"a female pusher", [](Rig& r) { r.set("wolf", "gender", 1); }, false},
        {"a pusher that has acted", [](Rig& r) { r.fighter(0).done = true; }, false},
        {"against the grid's edge", [](Rig& r) { r.move(0, 6, 1), r.move(4, 7, 1); }, false},
        {"into another fighter", [](Rig& r) { r.move(1, 3, 1); }, false},
        {"onto a blocked tile", [](Rig& r) { r.battle().grid.flags[8 + 3] = state::kTileBlocked; }, false},
        {"a fighter that is not movable", [](Rig& r) { r.fighter(4).movable = 0; }, false},
        {"a diagonal neighbour", [](Rig& r) { r.move(4, 2, 0); }, false},
    };
    for (const Case& c : cases) {
        Rig r;
        r.slot("mule", state::kNeutralSide, 2, 1);
        r.fighter(4).movable = 1;
        c.arrange(r);
        const state::FighterSlot& mule = r.fighter(4);
        // Clicks wherever the mule stands after `arrange`, so the cases that moved it still hit
        // it.
        auto pushed = pushClick(r.battle(), *r.world, mule.tileX, mule.tileY);
        ASSERT_TRUE(pushed) << c.what;
        EXPECT_EQ(*pushed, c.pushed) << c.what;
        EXPECT_EQ(r.action(), c.pushed ? state::BattleActionKind::push : state::BattleActionKind::none) << c.what;
        if (!c.pushed) continue;
        const state::PushPayload& push = r.battle().action.push;
        EXPECT_EQ(push.pusher, 0);
        EXPECT_EQ(push.pushed, 4);
        // The target lies one tile beyond the mule in the push direction: from 1 to 2 is one step
        // east, so 2 + 1 = 3.
        EXPECT_EQ(push.x, 3);
        EXPECT_EQ(push.y, 1);
        EXPECT_EQ(push.sound, "pull_wood_box");
        EXPECT_EQ(push.sound_delay, 47u);
        // The mule's old tile is free as soon as the click returns, with the push itself still
        // pending.
        EXPECT_EQ(state::occupantAt(r.battle().grid, 2, 1), state::kFreeTile);
        EXPECT_TRUE(r.fighter(0).done);
        // Equal to the walk range of 3: a push uses up the whole movement as well as the fighter's
        // act.
        EXPECT_FLOAT_EQ(r.fighter(0).walked, 3.0f);
        EXPECT_TRUE(r.battle().aim_candidates.empty());
        EXPECT_EQ(r.world->acting_hero, &r.object("wolf"));
        // The push sound is not queued yet. It travels in the payload with its delay, and only the
        // selection sound is in the queue.
        EXPECT_EQ(r.sounds(), "selecthero ");
        EXPECT_EQ(r.log(), "turn 4: wolf pushes mule\n");
    }
    // A barrel's sound.
    Rig r;
    r.slot("mule", state::kNeutralSide, 2, 1);
    r.fighter(4).movable = 1;
    // This flag alone changes the sound from the box to the barrel.
    r.fighter(4).explodable = 1;
    ASSERT_TRUE(*pushClick(r.battle(), *r.world, 2, 1));
    EXPECT_EQ(r.battle().action.push.sound, "pull_barell");
}

// The same single step east is refused on a grid of 50 x 50 = 2500 tiles and taken on one of 45 x
// 45 = 2025, so the size alone decides.
TEST(BattleClicks, ALargeGridGetsNoWalk) {
    Rig r;
    state::BattleGrid& grid = r.battle().grid;
    grid.width = 50;
    grid.height = 50;
    grid.flags.assign(2500, 0);
    grid.cells.assign(2500, state::kFreeTile);
    // Resetting the cells wiped out all the fighters, so the wolf is entered again at (1, 1).
    state::fillGridCells(grid, 1, 1, 1, 0);
    ASSERT_TRUE(walkToTile(r.battle(), *r.world, 0, 2, 1));
    EXPECT_EQ(r.action(), state::BattleActionKind::none);
    // Flags and cells keep their 2500 entries, which is more than the 2025 tiles need.
    grid.width = 45;
    grid.height = 45;
    ASSERT_TRUE(walkToTile(r.battle(), *r.world, 0, 2, 1));
    EXPECT_EQ(r.action(), state::BattleActionKind::walk);
}

}  // namespace
}  // namespace halvren::battle
