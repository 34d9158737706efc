/*
 * Checks how ai_profile blocks become rows. The parsed text first fills a profile map, and each
 * top-level block is then turned into rows against that map: a profile gives an AiScoring row with
 * the fields of its bases merged in, and a fighter, hero or game block that picks a profile gives
 * an AiProfile row. Parsing has to come before the map and the map before the rows, since bases
 * and picks are looked up by name. Some tests call the resolver directly to see the merged fields
 * and the depth limit, and captured logs fix the warnings.
 */
#include "rules/load/ai_profiles.h"

#include "base/log.h"
#include "block_rows_support.h"

namespace halvren::rules {
namespace {

using testing_blocks::Lines;

class AiProfiles : public testing_blocks::BlockRowsTest {
protected:
    // The profile map of the text, then the first rows of every top-level
    // block in order, as the block pass makes them.
    Lines convert(std::string_view text) {
        // The rows and the map are fixture members and one test converts many texts, so both are
        // emptied or a case would see the rows and profiles of the case before it.
        rows.clear();
        auto blocks = parse(text);
        map.clear();
        EXPECT_TRUE(buildAiProfileMap(arena, files, map));
        // The map is complete before the first row is made, so a profile may name a base that is
        // declared after it, as the cycle test does.
        for (const auto& top : blocks) EXPECT_TRUE(appendAiProfileRows(arena, map, top.module, *top.block, rows));
        return texts(rows);
    }
    AiProfileMap map;
};

TEST_F(AiProfiles, ScoringRows) {
    struct Case {
        const char* text;
        Lines rows;
    };
    // The occupant depends on two fields: follow_lock = false alone gives "no_lock", together with
    // a string score it gives "none", and the other cases here give "generic". Only the literal
    // false counts, so follow_lock = 0 stays generic. A wakeful that is present is written as 0 or
    // 1, so 2 becomes 1 and "yes" becomes 0, while a near of the wrong type is still written, as
    // an empty string.
    const Case cases[] = {
        {"ai_profile p0 { weapons = [w1]; near = @x; }\n"
         "ai_profile p1 : p0 { score = \"pick\"; follow_lock = false; }",
         {"AiScoring(eval = \"p0\", keep = [w1], near = \"x\", occupant = \"generic\")",
          "AiScoring(eval = \"p1\", keep = [w1], near = \"x\", occupant = \"none\", script = \"pick\")"}},
        {"ai_profile plain { }", {"AiScoring(eval = \"plain\", occupant = \"generic\")"}},
        {"ai_profile p { follow_lock = false; }", {"AiScoring(eval = \"p\", occupant = \"no_lock\")"}},
        // A later field of the same name replaces the earlier in place.
        {"ai_profile p { follow_lock = false; follow_lock = 0; }", {"AiScoring(eval = \"p\", occupant = \"generic\")"}},
        {"ai_profile p { score = \"s\"; score = 3; }", {"AiScoring(eval = \"p\", occupant = \"generic\")"}},
        {"ai_profile p { wakeful = 2; }", {"AiScoring(eval = \"p\", wakeful = 1, occupant = \"generic\")"}},
        {"ai_profile p { wakeful = \"yes\"; }", {"AiScoring(eval = \"p\", wakeful = 0, occupant = \"generic\")"}},
        {"ai_profile p { wakeful = true; near = \"n\"; }",
         {"AiScoring(eval = \"p\", wakeful = 1, near = \"n\", occupant = \"generic\")"}},
        {"ai_profile p { wakeful = 0; near = 5; mode = 3; }",
         {"AiScoring(eval = \"p\", wakeful = 0, near = \"\", occupant = \"generic\")"}},
        // A name value is a string by now; weapons goes on as written.
        {"ai_profile p { weapons = knife; }", {"AiScoring(eval = \"p\", keep = \"knife\", occupant = \"generic\")"}},
        // The profile's own module is tried for its base; the later of two
        // declarations of one name stands for both.
        {"module m { ai_profile base { near = \"b\"; } ai_profile p : base { } }",
         {"AiScoring(eval = \"m::base\", near = \"b\", occupant = \"generic\")",
          "AiScoring(eval = \"m::p\", near = \"b\", occupant = \"generic\")"}},
        {"ai_profile p { near = \"first\"; } ai_profile p { wakeful = 1; }",
         {"AiScoring(eval = \"p\", wakeful = 1, occupant = \"generic\")",
          "AiScoring(eval = \"p\", wakeful = 1, occupant = \"generic\")"}},
    };
    for (const Case& c : cases) EXPECT_EQ(convert(c.text), c.rows) << c.text;
}

TEST_F(AiProfiles, BasesOverrideInPlaceAndAppend) {
    // Worked through: a gives mode=1 lock=5, b changes mode to 2 in its place and appends threat,
    // then c changes lock to 7 in its place and appends decoys.
    convert(
        "ai_profile a { mode = 1; lock = 5; }\n"
        "ai_profile b : a { threat = true; mode = 2; }\n"
        "ai_profile c : b { lock = 7; decoys = false; }\n");
    std::vector<ResolvedField> fields;
    auto found = resolveAiProfileBlock(arena, map, "c", {}, 0, fields);
    // The result has two layers. The outer one tells whether the resolution ran and must be
    // checked before it is dereferenced; the inner bool tells whether a profile of that name was
    // found.
    ASSERT_TRUE(found);
    EXPECT_TRUE(*found);
    std::string got;
    for (const ResolvedField& f : fields) {
        got += std::string(f.name) + "=";
        EXPECT_TRUE(formatScriptSource(got, *f.value));
        got += " ";
    }
    EXPECT_EQ(got, "mode=2 lock=7 threat=true decoys=false ");

    fields.clear();
    auto missing = resolveAiProfileBlock(arena, map, "nobody", "m", 0, fields);
    ASSERT_TRUE(missing);
    EXPECT_FALSE(*missing);
    EXPECT_TRUE(fields.empty());
}

TEST_F(AiProfiles, DepthLimit) {
    // A chain of 18 profiles: q0 : q1 : ... : q17.
    std::string text;
    // Each profile has one field that no other has, so the number of resolved fields equals the
    // number of profiles merged. q17 is the only one without a base.
    for (int i = 0; i < 18; ++i) {
        text += "ai_profile q" + std::to_string(i);
        if (i < 17) text += " : q" + std::to_string(i + 1);
        text += " { f" + std::to_string(i) + " = " + std::to_string(i) + "; }\n";
    }
    LogCapture log;
    parse(text);
    ASSERT_TRUE(buildAiProfileMap(arena, files, map));
    std::vector<ResolvedField> fields;
    // From q1, q17 is 16 bases down: the whole chain.
    auto found = resolveAiProfileBlock(arena, map, "q1", {}, 0, fields);
    ASSERT_TRUE(found && *found);
    EXPECT_EQ(fields.size(), 17u);
    EXPECT_EQ(log.text(), "");
    // From q0 the seventeenth base counts as missing.
    fields.clear();
    // Counting from q0 at depth 0, q16 sits at depth 16 and is still merged, while q17 would be at
    // depth 17. That leaves q0 to q16, again 17 fields, and the deepest base comes first, hence
    // f16 at the front.
    found = resolveAiProfileBlock(arena, map, "q0", {}, 0, fields);
    ASSERT_TRUE(found && *found);
    EXPECT_EQ(fields.size(), 17u);
    EXPECT_EQ(fields[0].name, "f16");
    EXPECT_EQ(log.text(), "warning: ai_profile q16: base q17: no such ai_profile block\n");
    // Past the depth nothing is found, whatever the map holds.
    fields.clear();
    // q17 is in the map and needs no base, so only the starting depth of 17 can make this lookup
    // fail.
    found = resolveAiProfileBlock(arena, map, "q17", {}, 17, fields);
    ASSERT_TRUE(found);
    EXPECT_FALSE(*found);
}

TEST_F(AiProfiles, ACycleOfBasesEndsWithOneWarningPerResolution) {
    LogCapture log;
    // The field order shows where each chain ended. Starting from a, the deepest profile merged is
    // a again, so near comes first and the later rounds only overwrite in place; starting from b,
    // wakeful comes first.
    EXPECT_EQ(convert("ai_profile a : b { near = \"a\"; } ai_profile b : a { wakeful = 1; }"),
              (Lines{"AiScoring(eval = \"a\", near = \"a\", wakeful = 1, occupant = \"generic\")",
                     "AiScoring(eval = \"b\", wakeful = 1, near = \"a\", occupant = \"generic\")"}));
    // Each chain stops at depth 16 on the profile it started from, whose
    // base is the one that counts as missing.
    EXPECT_EQ(log.text(),
              "warning: ai_profile a: base b: no such ai_profile block\n"
              "warning: ai_profile b: base a: no such ai_profile block\n");
}

TEST_F(AiProfiles, MissingBaseIsWarnedAndLeftOut) {
    LogCapture log;
    // The profile keeps its own fields when the base is not found. The row uses the qualified name
    // m::p, but the warning uses the names as written in the block.
    EXPECT_EQ(convert("module m { ai_profile p : gone { near = \"x\"; } }"),
              (Lines{"AiScoring(eval = \"m::p\", near = \"x\", occupant = \"generic\")"}));
    EXPECT_EQ(log.text(), "warning: ai_profile p: base gone: no such ai_profile block\n");
}

TEST_F(AiProfiles, PickedProfiles) {
    // Of these fields mode and lock go on to the AiProfile row. The others don't show up in it,
    // which the expected rows below confirm.
    const std::string profiles =
        "module m { ai_profile p1 { weapons = [w]; mode = 3; near = \"n\"; score = \"s\"; wakeful = 1; "
        "follow_lock = true; lock = 50; } }\n";
    struct Case {
        const char* block;
        Lines rows;  // the rows besides p1's AiScoring row
    };
    // A pick may be a bare path or a string. When a block picks twice the first pick counts, the
    // opposite of repeated fields inside a profile. A game block's row carries no fighter key.
    const Case cases[] = {
        {"module m { fighter grunt { ai_profile = m::p1; } }",
         {"AiProfile(fighter = ~c\"m::grunt\", mode = 3, lock = 50, scoring = \"m::p1\", profile = \"m::p1\")"}},
        {"module m { hero kid { ai_profile = \"m::p1\"; ai_profile = nothing; } }",
         {"AiProfile(fighter = ~c\"m::kid\", mode = 3, lock = 50, scoring = \"m::p1\", profile = \"m::p1\")"}},
        {"game g { ai_profile = m::p1; }",
         {"AiProfile(mode = 3, lock = 50, scoring = \"m::p1\", profile = \"m::p1\")"}},
        // Other kinds do not pick profiles.
        {"weapon gun { ai_profile = m::p1; }", {}},
    };
    for (const Case& c : cases) {
        Lines got = convert(profiles + c.block);
        // rfind with position 0 can match only at the start, so this drops just the rows whose
        // kind is AiScoring.
        std::erase_if(got, [](const std::string& row) { return row.rfind("AiScoring(", 0) == 0; });
        EXPECT_EQ(got, c.rows) << c.block;
    }
}

TEST_F(AiProfiles, AReferenceMustBeTheQualifiedName) {
    LogCapture log;
    // Unlike a base, a pick is not tried in the block's own module, so "p1" fails inside m where
    // "m::p1" would be found. A number reads as an empty name, which leaves the gap in the second
    // warning. Neither block gets an AiProfile row.
    EXPECT_EQ(convert("module m { ai_profile p1 { } fighter grunt { ai_profile = \"p1\"; } "
                      "hero kid { ai_profile = 4; } }"),
              (Lines{"AiScoring(eval = \"m::p1\", occupant = \"generic\")"}));
    EXPECT_EQ(log.text(),
              "warning: fighter grunt: ai_profile p1: no such ai_profile block\n"
              "warning: hero kid: ai_profile : no such ai_profile block\n");
}

}  // namespace
}  // namespace halvren::rules
