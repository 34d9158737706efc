/*
 * Checks the plain battle record without a world or script objects: its defaults, the words for
 * phases and sides, the occupancy grid, the current action and the release of its lists. The grid
 * tests build a small free grid, write footprints into it and compare it as rows of text. Cells
 * lie row by row in one flat list, so much of the checking is about coordinates that leave the
 * grid.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/state/battle_state.h"

namespace halvren::battle::state {
namespace {

// The grid's rows as ". " or the occupant, one text per row.
std::vector<std::string> rows(const BattleGrid& grid) {
    std::vector<std::string> out;
    for (std::uint32_t y = 0; y < grid.height; ++y) {
        std::string row;
        for (std::uint32_t x = 0; x < grid.width; ++x) {
            const std::uint16_t at = grid.cells[y * grid.width + x];
            // Only occupants 0 to 9 come out as a digit, so tests that use this picture should
            // keep to those.
            row += at == kFreeTile ? '.' : char('0' + at);
        }
        out.push_back(row);
    }
    return out;
}

BattleGrid freeGrid(std::uint32_t width, std::uint32_t height) {
    BattleGrid grid;
    grid.width = width;
    grid.height = height;
    grid.cells.assign(std::size_t(width) * height, kFreeTile);
    grid.flags.assign(grid.cells.size(), 0);
    return grid;
}

TEST(BattleRecord, ZeroRecordIsAnIdleAppearPhase) {
    const BattleState b;
    EXPECT_EQ(b.phase, BattlePhase::appear);
    EXPECT_EQ(b.turn, 0);
    EXPECT_TRUE(b.fighters.empty());
    EXPECT_FALSE(b.selection.set);
    EXPECT_EQ(b.action.kind, BattleActionKind::none);
    EXPECT_FALSE(b.log.has_value());
}

TEST(BattleRecord, PhaseAndSideWords) {
    std::string words;
    // One value past the last phase is included and must give "?" rather than read beyond the
    // known words; the sides below do the same with 4.
    for (int p = 0; p <= 6; ++p) words += std::string(phaseWord(BattlePhase(p))) + " ";
    EXPECT_EQ(words, "appear player enemy counter won lost ? ");
    std::string sides;
    for (int s = 0; s <= 4; ++s) sides += std::string(sideWord(std::uint8_t(s))) + " ";
    EXPECT_EQ(sides, "hero enemy neutral civilian ? ");
}

TEST(BattleRecord, FootprintsFillAndClearClippedToTheGrid) {
    // x and y are the top left tile and n is the side of the square. The square at (-1, 5) with
    // side 3 covers columns -1 to 1 and rows 5 to 7, of which only columns 0 and 1 of row 5 exist.
    struct Case {
        std::int64_t x, y;
        std::uint32_t n;
        std::vector<std::string> filled;
    };
    const Case cases[] = {
        {3, 4, 2, {".....", ".....", ".....", ".....", "...77", "...77"}},
        {4, 0, 2, {"....7", "....7", ".....", ".....", ".....", "....."}},   // the last column
        {-1, 5, 3, {".....", ".....", ".....", ".....", ".....", "77..."}},  // above and left, one row left
        {1, 1, 0, {".....", ".....", ".....", ".....", ".....", "....."}},
        {9, 9, 3, {".....", ".....", ".....", ".....", ".....", "....."}},
    };
    for (const Case& c : cases) {
        BattleGrid grid = freeGrid(5, 6);
        // Without clipping, column 5 of row 0 would be flat index 5, the first cell of row 1, so a
        // footprint at the right edge would show up on the left.
        fillGridCells(grid, c.x, c.y, c.n, 7);
        EXPECT_EQ(rows(grid), c.filled) << c.x << "," << c.y << " n " << c.n;
        EXPECT_EQ(grid.cells.size(), 30u);
        // A neighbour that no case covers; clearing the footprint must leave it standing.
        fillGridCells(grid, 0, 0, 1, 1);
        clearGridSquare(grid, c.x, c.y, c.n);
        std::vector<std::string> cleared(6, ".....");
        cleared[0][0] = '1';
        EXPECT_EQ(rows(grid), cleared);
    }
}

TEST(BattleRecord, OccupantOutsideTheGridIsFree) {
    BattleGrid grid = freeGrid(2, 2);
    fillGridCells(grid, 0, 0, 2, 3);
    EXPECT_EQ(occupantAt(grid, 1, 1), 3);
    // The whole grid is occupied, so a missing bounds check shows: (2, 0) would be flat index 2,
    // which holds 3.
    for (auto [x, y] : {std::pair{-1, 0}, {0, -1}, {2, 0}, {0, 2}}) EXPECT_EQ(occupantAt(grid, x, y), kFreeTile);
}

TEST(BattleRecord, NoneAndAftermathDropTheActionsPayload) {
    for (BattleActionKind drop : {BattleActionKind::none, BattleActionKind::aftermath}) {
        BattleAction action;
        action.set(BattleActionKind::push);
        action.push.sound = "crate";
        action.push.pushed = 3;
        // The attack part is filled too, although the kind is push, because both parts must be
        // emptied.
        action.attack.follow_anim = "swing";
        action.set(drop);
        EXPECT_EQ(action.kind, drop);
        EXPECT_TRUE(action.push.sound.empty());
        EXPECT_EQ(action.push.pushed, 0);
        EXPECT_TRUE(action.attack.follow_anim.empty());
    }
    BattleAction walk;
    // Filled in before the kind is set: starting a real action keeps what the caller has already
    // written.
    walk.walker = 4;
    walk.set(BattleActionKind::walk);
    EXPECT_EQ(walk.walker, 4);
}

TEST(BattleRecord, ReleaseFreesEveryList) {
    BattleState b;
    b.grid = freeGrid(4, 4);
    b.reachMap.assign(16, -1);
    b.fireTurns.assign(16, 0);
    b.gasTurns.assign(16, 0);
    b.runnerReach.assign(16, 0);
    b.fighters.resize(3);
    b.pending_balls.resize(1);
    b.placed_devices.resize(1);
    b.decoys.resize(1);
    b.delayed_blasts.resize(2);
    b.runner_aim_tiles.resize(5);
    b.aim_candidates.resize(5);
    b.vars.resize(1);
    releaseBattleLists(b);
    EXPECT_EQ(b.grid.width + b.grid.height, 0u);
    // Capacity is compared and not size, since a plain clear() would empty the lists but keep
    // their memory.
    EXPECT_EQ(b.grid.cells.capacity() + b.grid.flags.capacity() + b.reachMap.capacity() + b.fireTurns.capacity() +
                  b.gasTurns.capacity() + b.runnerReach.capacity() + b.fighters.capacity() + b.pending_balls.capacity() +
                  b.placed_devices.capacity() + b.decoys.capacity() + b.delayed_blasts.capacity() +
                  b.runner_aim_tiles.capacity() + b.aim_candidates.capacity() + b.vars.capacity(),
              0u);
}

}  // namespace
}  // namespace halvren::battle::state
