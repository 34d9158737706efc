/*
 * Parses rows of a kind made up for this test and prints them again, to hold the row printer and
 * the readers to one syntax. The kind is described by data alone: a struct, a default row, a table
 * of fields with their offsets, and a spec that joins them. printOf() takes a text through
 * parseRowBySpec() and writeRowText(), and the test feeds the printed text back in to see that it
 * stays the same.
 */
#include "rules/rows/row_spec.h"

#include <gtest/gtest.h>

#include <cstddef>

#include "support/row_calls.h"

namespace halvren::rules {
namespace {

// One field of every reader, to hold the printer to the readers.
struct WideRow {
    std::int32_t i = 0;
    float f = 0.25f;
    bool b = false;
    std::int32_t n = 0;
    RowVec2 v2;
    RowVec3 v3;
    RowRgb c;
    script::Span<std::int32_t> ints;
    script::Span<std::string_view> texts;
    AdjustValue a;
    std::int32_t damage = 0;
    std::string_view s;
    std::uint8_t mode = 0;
    NameOrId who;
    // f is optional, and this flag tells whether it was written. Without it the printer leaves f
    // out, which is why the default 0.25 does not show for "Wide()".
    bool hasF = false;
};
// The stored values need not be consecutive: auto is 7. Words match in exact case, so On is
// refused with code 7. The count in the table below has to follow the number of words.
constexpr RowWord kModes[] = {{"off", 0}, {"on", 1}, {"auto", 7}};
constexpr RowWordTable kModeTable{kModes, 3};
const WideRow kWideDefaults{};
// Printing follows this order, not the written one: i comes last in the second case and is printed
// first. who and who_class share one offset because both fill the same NameOrId; given alone,
// who_class = "Rat" is printed as who = "Rat".
const FieldSpec kWideFields[] = {
    {"i", FieldReader::int32, FieldUse::defaulted, false, offsetof(WideRow, i)},
    {"f", FieldReader::float32, FieldUse::optional, false, offsetof(WideRow, f), offsetof(WideRow, hasF)},
    {"b", FieldReader::boolean, FieldUse::defaulted, false, offsetof(WideRow, b)},
    {"n", FieldReader::count, FieldUse::defaulted, false, offsetof(WideRow, n)},
    {"v2", FieldReader::vec2, FieldUse::defaulted, false, offsetof(WideRow, v2)},
    {"v3", FieldReader::vec3, FieldUse::defaulted, false, offsetof(WideRow, v3)},
    {"c", FieldReader::rgb, FieldUse::defaulted, false, offsetof(WideRow, c)},
    {"ints", FieldReader::intList, FieldUse::defaulted, false, offsetof(WideRow, ints)},
    {"texts", FieldReader::stringList, FieldUse::defaulted, false, offsetof(WideRow, texts)},
    {"a", FieldReader::adjust, FieldUse::defaulted, false, offsetof(WideRow, a)},
    {"damage", FieldReader::damageKind, FieldUse::defaulted, false, offsetof(WideRow, damage)},
    {"s", FieldReader::string, FieldUse::defaulted, false, offsetof(WideRow, s)},
    {"mode", FieldReader::word, FieldUse::defaulted, false, offsetof(WideRow, mode), 0, 1, &kModeTable},
    {"who", FieldReader::nameOrId, FieldUse::defaulted, true, offsetof(WideRow, who)},
    {"who_class", FieldReader::nameOrIdClass, FieldUse::defaulted, true, offsetof(WideRow, who)},
};
// The count must match the number of entries in kWideFields.
const RowKindSpec kWide{"Wide", sizeof(WideRow), alignof(WideRow), &kWideDefaults, kWideFields, 15};

// Gives the printed row, or "#" and the code if the parse fails. The row's spans and views do not
// own their data, so it is printed while the arena is still there.
std::string printOf(script::Arena& arena, std::string_view call) {
    WideRow row;
    RowError code = RowError::notAValue;
    Status parsed = parseRowBySpec(kWide, arena, testing::parseRowCall(arena, call), nullptr, &row, code);
    if (!parsed) return "#" + std::to_string(static_cast<int>(code));
    std::string out;
    EXPECT_TRUE(writeRowText(out, kWide, &row));
    return out;
}

TEST(RowSpec, PrintsEveryReaderAndReadsItsOwnText) {
    struct Case {
        const char* written;
        const char* printed;
    };
    // Constants in an adjust sum are folded and printed after the terms: 40 - 2 becomes + 38. The
    // smallest int is printed in two steps, as - 2147483647 - 1, because 2147483648 itself is past
    // the largest 32-bit int.
    const Case cases[] = {
        {"Wide()",
         "Wide(i = 0, b = false, n = 0, v2 = [0.0, 0.0], v3 = [0.0, 0.0, 0.0], c = [0, 0, 0], ints = [], texts = [], "
         "a = 0, damage = none, s = \"\", mode = off, who = 0)"},
        {"Wide(f = 2, b = 1, n = 3, v2 = list(1, -2.5), v3 = [1, 2, 3e3], c = [255, 160, 0], ints = \"4, 5\", "
         "texts = [\"a\\nb\"], a = 40 - adjust(\"w\", 12) - adjust(\"x\", -1) - 2, damage = \"tranq\", s = ~c\"rat\", "
         "mode = auto, who = 5, who_class = \"nato\", i = -2147483647)",
         "Wide(i = -2147483647, f = 2.0, b = true, n = 3, v2 = [1.0, -2.5], v3 = [1.0, 2.0, 3000.0], c = [255, 160, 0], "
         "ints = [4, 5], texts = [\"a\\nb\"], a = -adjust(\"w\", 12) - adjust(\"x\", -1) + 38, damage = tranq, "
         "s = \"rat\", mode = auto, who = 5, who_class = \"nato\")"},
        {"Wide(a = -adjust(\"w\", 1) - 2147483647 - 1, who_class = \"Rat\")",
         "Wide(i = 0, b = false, n = 0, v2 = [0.0, 0.0], v3 = [0.0, 0.0, 0.0], c = [0, 0, 0], ints = [], texts = [], "
         "a = -adjust(\"w\", 1) - 2147483647 - 1, damage = none, s = \"\", mode = off, who = \"Rat\")"},
        {"Wide(a = 0 - 2147483647 - 1)",
         "Wide(i = 0, b = false, n = 0, v2 = [0.0, 0.0], v3 = [0.0, 0.0, 0.0], c = [0, 0, 0], ints = [], texts = [], "
         "a = -2147483647 - 1, damage = none, s = \"\", mode = off, who = 0)"},
        {"Wide(mode = On)", "#7"},
        {"Wide(who_class = 5)", "#15"},
    };
    for (const Case& c : cases) {
        script::Arena arena;
        const std::string first = printOf(arena, c.written);
        EXPECT_EQ(first, c.printed) << c.written;
        // A refused row has no text to read back.
        if (first[0] == '#') continue;
        // The first pass may change the spelling, as b = 1 becomes b = true, but a second pass
        // must change nothing.
        EXPECT_EQ(printOf(arena, first), first) << "the printed row reads back the same";
    }
}

}  // namespace
}  // namespace halvren::rules
