/*
 * Tests how a class's numeric id is read from its script text. One function scans the text for an
 * assignment, another finds include directives, and a third combines them: it tries the class's
 * own text first and then follows includes through a lookup callback down to a given depth. The
 * functions work on strings alone, so the test supplies the files from a map and records which
 * names were asked for.
 */
#include "classic/classic_id.h"

#include <map>

#include <gtest/gtest.h>

#include "base/text.h"

namespace halvren::classic {
namespace {

struct IdCase {
    const char* text;
    std::optional<std::uint32_t> id;
};

// Ids are read exactly (no float rounding), quoted or not, and the last assignment wins.
TEST(ClassicId, Scan) {
    // Fractions are cut toward zero and negative values wrap into 32 bits, so -3.5 becomes -3 and
    // then 0xFFFFFFFD. Accepted values run from -2147483648 to 4294967295. A later assignment with
    // a malformed number or a quoted non-number wipes out an earlier id, but a bare word or an
    // unterminated quote leaves it: 4 then abc stays 4, while 4 then 1.2.3 gives none.
    const IdCase cases[] = {
        {"nameID = 42;", 42u},
        {"NAMEID=7", 7u},
        {"nameID\t=\t-3.5", 0xFFFFFFFDu},
        {"nameID = -2147483648;", 0x80000000u},
        {"nameID = -2147483649;", std::nullopt},
        {"nameID = 123456789;", 123456789u},
        {"nameID = 2147483647;", 2147483647u},
        {"nameID = 4294967295;", 4294967295u},
        {"nameID = 4294967296;", std::nullopt},
        {"nameID = 99999999999999999999;", std::nullopt},
        {"nameID = 16777217.9;", 16777217u},
        {"nameID = .5;", 0u},
        {"nameID = 1; nameID = 2;", 2u},
        {"nameID = \"42\";", 42u},
        {"nameID = \"-1\";", 0xFFFFFFFFu},
        {"nameID = 1; nameID = \"x\";", std::nullopt},
        {"nameID = 1; nameID = \"\";", std::nullopt},
        {"nameID = 1; nameID = \" 2\";", std::nullopt},
        {"nameID = \"x\"; nameID = 5;", 5u},
        {"nameID = 3; nameID = \"unterminated", 3u},
        {"nameID == 5", std::nullopt},
        {"xnameID = 5", std::nullopt},
        {"nameIDx = 5", std::nullopt},
        {"// nameID = 5\nnameID = 6", 6u},
        {"nameID = 6 // nameID = 5", 6u},
        {"/* nameID = 5 */", std::nullopt},
        {"s = \"nameID = 5\";", std::nullopt},
        {"nameID = 1.2.3; ", std::nullopt},
        {"nameID = 4; nameID = 1.2.3;", std::nullopt},
        {"nameID = 4; nameID = -;", std::nullopt},
        {"nameID = 4; nameID = abc;", 4u},
        {"nameID = -", std::nullopt},
        {"nameID = abc", std::nullopt},
        {"nameID", std::nullopt},
        {"", std::nullopt},
        {"/* unterminated nameID = 5", std::nullopt},
    };
    for (const IdCase& c : cases) {
        EXPECT_EQ(scanClassicId(c.text), c.id) << c.text;
    }
}

// The second argument is the offset where the search starts. The first directive stands at 2.
// Starting at 3 skips it and finds the next at 18, and from 19 on only #includes is left, which
// does not count because a letter follows the keyword.
TEST(ClassicId, FindInclude) {
    const std::string_view text = "a\n#INCLUDE base.s\n#include  x\n#includes";
    EXPECT_EQ(findIncludeDirective(text, 0), 2u);
    EXPECT_EQ(findIncludeDirective(text, 3), 18u);
    EXPECT_FALSE(findIncludeDirective(text, 19).has_value());
}

TEST(ClassicId, FollowsIncludes) {
    std::map<std::string, std::string> entries = {
        {"classes\\l1.s", "#include l2.s\n"},
        {"classes\\l2.s", "#include l3.s\n"},
        {"classes\\l3.s", "#include l4.s\n"},
        {"classes\\l4.s", "nameID = 44;"},
        {"classes\\own.s", "nameID = 9;"},
        {"classes\\none.s", "// nothing"},
    };
    std::vector<std::string> asked;
    // Stands in for the archive. It notes each requested name before searching, so misses are
    // recorded too, and it compares without regard to case, as the L1.S check needs. It captures
    // the map by reference, so entries added later are visible.
    ClassTextLookup lookup = [&](std::string_view name) -> std::optional<std::string> {
        asked.emplace_back(name);
        for (const auto& [key, value] : entries)
            if (text::equalsNoCase(key, name)) return value;
        return std::nullopt;
    };
    // Four levels of includes are followed, not five.
    EXPECT_EQ(classicIdOfClass(lookup, "#include l1.s", 4), 44u);
    EXPECT_EQ(classicIdOfClass(lookup, "#include L1.S", 4), 44u);
    // With depth 3 the walk ends at l3.s, which holds just another include, so l4.s and its id are
    // never reached.
    EXPECT_FALSE(classicIdOfClass(lookup, "#include l1.s", 3).has_value());
    // The class's own id wins; depth 0 stops at once.
    asked.clear();
    EXPECT_EQ(classicIdOfClass(lookup, "nameID = 1;\n#include own.s", 4), 1u);
    // The lookup was not called at all: includes are read only when the text itself gives no id.
    EXPECT_TRUE(asked.empty());
    EXPECT_FALSE(classicIdOfClass(lookup, "#include own.s", 0).has_value());
    // The first include that gives an id wins; names end at blanks, tabs and line breaks.
    asked.clear();
    // Depth 1 limits nesting, not the number of includes tried. none.s has no id and missing.s is
    // not found, yet the search goes on to own.s and its 9.
    EXPECT_EQ(classicIdOfClass(lookup, "#include none.s\r\n#include missing.s\t\n#include own.s\n", 1), 9u);
    EXPECT_EQ(asked, (std::vector<std::string>{"classes\\none.s", "classes\\missing.s", "classes\\own.s"}));
    // A class that includes itself ends at the depth limit.
    entries["classes\\loop.s"] = "#include loop.s";
    EXPECT_FALSE(classicIdOfClass(lookup, entries["classes\\loop.s"], 4).has_value());
}

}  // namespace
}  // namespace halvren::classic
