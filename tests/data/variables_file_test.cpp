/*
 * Checks how key=value text is split into ordered pairs and how the entry name for a variables
 * file is built and limited in length.
 */
#include "data/level/variables_file.h"

#include <gtest/gtest.h>

#include "support/level_fixtures.h"

namespace halvren::data {
namespace {

TEST(VariablesFile, PairsAndSkippedLines) {
    // A line splits at its first '=', so "a=b=c" gives the value "b=c". A line without '=' is
    // dropped.
    auto pairs = parseVariables("hp   =   10\r\n\r\nword\na=b=c");
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_EQ(pairs[0].key, "hp");
    EXPECT_EQ(pairs[0].value, "10");
    EXPECT_EQ(pairs[1].key, "a");
    EXPECT_EQ(pairs[1].value, "b=c");
}

TEST(VariablesFile, EmptyPartsAndDuplicates) {
    // Empty keys and values still make pairs, and a repeated key is kept twice in file order.
    auto pairs = parseVariables("=\n k =\n= v\nk=1\nk=2\n");
    ASSERT_EQ(pairs.size(), 5u);
    EXPECT_EQ(pairs[0].key, "");
    EXPECT_EQ(pairs[0].value, "");
    EXPECT_EQ(pairs[1].key, "k");
    EXPECT_EQ(pairs[2].value, "v");
    EXPECT_EQ(pairs[4].value, "2");
}

TEST(VariablesFile, FixtureRoundTripAndNameLimit) {
    auto pairs = parseVariables(testing::variablesText({{"strength", "12"}, {"name", "Old Tom"}}));
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_EQ(pairs[1].value, "Old Tom");
    EXPECT_EQ(*variablesEntryName("guard"), "variables\\guard.var");
    // The folder takes 10 characters and the extension 4, so 98 gives 112, which fits, and 99
    // gives 113, which does not.
    EXPECT_TRUE(variablesEntryName(std::string(98, 'a')).ok());
    EXPECT_EQ(variablesEntryName(std::string(99, 'a')).error(), Error::NoSpaceLeft);
}

}  // namespace
}  // namespace halvren::data
