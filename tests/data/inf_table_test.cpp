/*
 * Runs a table of small texts through readInfTable and compares each whole resulting table, so an
 * extra entry fails a case just as a missing one does. Bad numbers are not errors here: ok() must
 * hold in every case, and the entry is dropped together with its text lines.
 */
#include "data/level/inf_table.h"

#include <gtest/gtest.h>

namespace halvren::data {
namespace {

struct InfCase {
    const char* what;
    const char* text;
    const char* marker;
    // Maps a number to its joined text. The out-of-range case expects an empty table: 2147483648
    // is one past the largest signed 32-bit value.
    InfTable expected;
};

TEST(InfTable, Entries) {
    const InfCase cases[] = {
        {"lines join with one space", "ITEM_EXAMINE: 12\nA red key.\nIt opens the safe.\n", "ITEM_EXAMINE:",
         {{12, "A red key. It opens the safe."}}},
        {"text lines are trimmed", "ITEM_EXAMINE: 1\n   spaced out \r\n\tand tabbed\r", "ITEM_EXAMINE:",
         {{1, "spaced out and tabbed"}}},
        {"no space after the colon", "ITEM_EXAMINE:7\nSeven", "ITEM_EXAMINE:", {{7, "Seven"}}},
        {"number that does not parse", "ITEM_EXAMINE: x\nignored\nITEM_EXAMINE: 2\nkept", "ITEM_EXAMINE:",
         {{2, "kept"}}},
        {"comment line ends the entry", "ITEM_EXAMINE: 3\nfirst\n# note\nsecond", "ITEM_EXAMINE:", {{3, "first"}}},
        {"empty line ends the entry", "ITEM_EXAMINE: 3\nfirst\n\nsecond", "ITEM_EXAMINE:", {{3, "first"}}},
        {"other marker is text", "AREA_EXAMINE: 4\nITEM_EXAMINE: 5\n", "AREA_EXAMINE:", {{4, "ITEM_EXAMINE: 5"}}},
        {"later entry wins", "ITEM_EXAMINE: 5\nold\nITEM_EXAMINE: 5\nnew", "ITEM_EXAMINE:", {{5, "new"}}},
        {"entry without text", "ITEM_EXAMINE: -8\n", "ITEM_EXAMINE:", {{-8, ""}}},
        {"text before any marker", "stray\nITEM_EXAMINE: 1\none", "ITEM_EXAMINE:", {{1, "one"}}},
        {"number out of range", "ITEM_EXAMINE: 2147483648\nbig", "ITEM_EXAMINE:", {}},
        {"Windows-1251 bytes kept", "ITEM_EXAMINE: 9\n\xCF\xF0\xE8", "ITEM_EXAMINE:", {{9, "\xCF\xF0\xE8"}}},
    };
    for (const InfCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto table = readInfTable(c.text, c.marker);
        // The next line dereferences the table, so a failed read has to stop here; that also skips
        // the cases after it.
        ASSERT_TRUE(table.ok());
        EXPECT_EQ(*table, c.expected);
    }
}

}  // namespace
}  // namespace halvren::data
