/*
 * Checks the values worked out while a fighter is set up: its class's resistances, the party size,
 * the angle it stands at and the named point it starts from. The resistance test runs one table
 * through a fixed order of calls, and each step relies on the entries left by the one before. The
 * other tests call functions that depend on their arguments alone.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "core/abilities/fighter_setup.h"

namespace halvren::core {
namespace {

TEST(ClassResist, DirectSlotsFullTableAndUpdates) {
    std::vector<world::state::ClassResist> table;
    registerClassResist(table, {"Trooper", 105}, nullptr, std::nullopt, 0, false, false);
    EXPECT_TRUE(table.empty());  // the built-in rows cover 105
    // The same call with the last flag set stores an entry even for an id the built-in rows cover.
    // The key is kept in lower case.
    registerClassResist(table, {"Trooper", 105}, nullptr, std::nullopt, 0, false, true);
    ASSERT_EQ(table.size(), 1u);
    EXPECT_EQ(table[0].key, "trooper");

    rules::ResistRow row;
    row.armor = -2;
    row.resist[3] = true;
    registerClassResist(table, {"Medic", 103}, &row, std::nullopt, 0, false, false);
    ASSERT_EQ(table.size(), 2u);
    // Armour taken from a row is stored as it stands. Armour passed as a number is converted:
    // below, 7 is stored as -3 and -4 as 0.
    EXPECT_EQ(table[1].armor, -2);
    EXPECT_TRUE(table[1].resist[3]);
    // Same id and key in another case: written over, words and armour replace the row's.
    registerClassResist(table, {"MEDIC", 103}, &row, std::string_view("gas"), 7, true, false);
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table[1].armor, -3);
    EXPECT_FALSE(table[1].resist[3]);
    EXPECT_TRUE(table[1].resist[6]);
    // The id 103 is already there under another key, so this adds a third entry: id and key must
    // both match to write over one.
    registerClassResist(table, {"", 103}, nullptr, std::nullopt, -4, true, false);
    ASSERT_EQ(table.size(), 3u);
    EXPECT_EQ(table[2].armor, 0);

    for (std::uint32_t id = 200; table.size() < world::state::kClassResistCapacity; ++id)
        registerClassResist(table, {"c" + std::to_string(id), id}, nullptr, std::nullopt, 0, false, false);
    // With the table full, a new class is dropped and the entries already there stay as they were.
    registerClassResist(table, {"late", 999}, nullptr, std::nullopt, 0, false, false);
    EXPECT_EQ(table.size(), world::state::kClassResistCapacity);
    EXPECT_NE(table.back().key, "late");
}

TEST(ClassResist, Words) {
    // Comma, semicolon and blank all part words, and letter case does not matter.
    const auto flags = resistFlagsFromWords("Fire, cold;gas");
    const std::array<bool, 8> expected{true, false, false, false, true, false, true, false};
    EXPECT_EQ(flags, expected);
    // Flags 0 and 4, set by fire and cold above, stay clear here, so neither "flame" nor "firey"
    // is taken for fire.
    const std::array<bool, 8> aliases{false, true, true, false, false, true, true, true};
    EXPECT_EQ(resistFlagsFromWords("SHOCK\tattract tranq poison flame firey"), aliases);
    EXPECT_EQ(resistFlagsFromWords(""), (std::array<bool, 8>{}));
}

TEST(FighterSetup, PartySize) {
    // The wanted row stands second, so it must be found by its key and not by its position.
    auto sized = [](std::int32_t value) {
        rules::ValueRow rows[2];
        rows[0].key = rules::ValueKey::kill_exp_pm;
        rows[0].value = 1;
        rows[1].key = rules::ValueKey::party_max;
        rows[1].value = value;
        return partySize({rows, 2});
    };
    // The size is held between 3 and 12, so 2 becomes 3 and 20 becomes 12; with no row it is 6.
    EXPECT_EQ(sized(2), 3u);
    EXPECT_EQ(sized(20), 12u);
    EXPECT_EQ(sized(5), 5u);
    EXPECT_EQ(partySize({}), 6u);
}

TEST(FighterSetup, StandAngleSnapsToQuarterTurns) {
    const float pi = std::numbers::pi_v<float>;
    // The direction is rounded to a quarter turn before the rotation is added. (1, 0.9) lies at
    // about 42 degrees and falls to 0, (1, 1.1) at about 48 and rises to a quarter. South comes
    // out as three quarters, not minus one, and a rotation of 0.3 stays unrounded.
    struct Case {
        float dx, dy, rotation, expected;
    } cases[] = {
        {-1.0f, 0.0f, 0.0f, pi},  // the opponent to the west of an enemy due east of it
        {1.0f, 0.0f, 0.0f, 0.0f},
        {1.0f, 0.9f, 0.0f, 0.0f},
        {1.0f, 1.1f, 0.0f, pi / 2},
        {1.0f, 0.5f, 0.0f, 0.0f},
        {0.0f, -1.0f, 0.0f, 3 * pi / 2},
        {1.0f, 0.0f, 0.3f, 0.3f},
    };
    for (const Case& c : cases) EXPECT_NEAR(standAngleToward(c.dx, c.dy, c.rotation), c.expected, 1e-4) << c.dx << "," << c.dy;
}

TEST(FighterSetup, NamedPoints) {
    const std::vector<NamedPoint> points{{"capt_start", 1, 2, 3, 0.5f}, {"exit", 4, 5, 6, 0}};
    const FoundPoint found = findNamedPoint(points, "CAPT_START");
    EXPECT_TRUE(found.found);
    EXPECT_EQ(found.point.y, 2);
    // The start of a name is not enough. A miss returns a zeroed point, so `found` has to be read
    // first, as 0 can also be a real coordinate.
    const FoundPoint missing = findNamedPoint(points, "capt");
    EXPECT_FALSE(missing.found);
    EXPECT_EQ(missing.point.x, 0);
}

}  // namespace
}  // namespace halvren::core
