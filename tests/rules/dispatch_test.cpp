/*
 * Checks how a parsed row enters the list of its kind: a row whose key is already there amends
 * that row, another is appended, and a failed one changes nothing. Two small kinds made here,
 * Probe with keys and Solo without, pin the rules down step by step. Random rows of these and of
 * real kinds then go through both dispatchRow and dispatchRowNaive, whose lists and error codes
 * must agree after each row. Lists are compared as text from writeRowText, so the last test checks
 * that printer by itself.
 */
#include "rules/rows/dispatch.h"
#include "rules/rows/row_kind.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <random>
#include <string>

#include "rules/rows/value_row.h"
#include "support/row_calls.h"

namespace halvren::rules {
namespace {

// A kind with the key shapes real kinds have: a NameOrId with its _class
// companion and an exact text, beside required, defaulted and optional
// fields and a note.
struct ProbeRow {
    // Readable as a field but left out of printed rows, so a difference in notes would not show in
    // the comparisons by text.
    std::string_view note;
    // Filled by two fields, fighter and fighter_class, which lets one row hold an id and a name
    // together.
    NameOrId fighter;
    std::string_view tag;
    std::int32_t hp = 0;
    float speed = 1.5f;
    std::int32_t extra = 0;
    // Tells an extra that was given from one left at 0; the printer writes extra only when this is
    // set.
    bool hasExtra = false;
};
// Supplies the values of fields that a new row leaves out. The spec keeps a pointer to it, so it
// has to live as long as the spec does.
const ProbeRow kProbeDefaults{};
// The order here is the order of printing. The flag before the offset marks the parts of the key:
// fighter, fighter_class and tag. An optional field carries a second offset, that of its has-flag.
// Two entries share the offset of fighter because both write the same member.
const FieldSpec kProbeFields[] = {
    {"note", FieldReader::string, FieldUse::note, false, offsetof(ProbeRow, note)},
    {"fighter", FieldReader::nameOrId, FieldUse::defaulted, true, offsetof(ProbeRow, fighter)},
    {"fighter_class", FieldReader::nameOrIdClass, FieldUse::defaulted, true, offsetof(ProbeRow, fighter)},
    {"tag", FieldReader::exactString, FieldUse::defaulted, true, offsetof(ProbeRow, tag)},
    {"hp", FieldReader::int32, FieldUse::required, false, offsetof(ProbeRow, hp)},
    {"speed", FieldReader::float32, FieldUse::defaulted, false, offsetof(ProbeRow, speed)},
    {"extra", FieldReader::count, FieldUse::optional, false, offsetof(ProbeRow, extra), offsetof(ProbeRow, hasExtra)},
};
// The closing number is the length of the field table and has to change with it.
const RowKindSpec kProbe{"Probe", sizeof(ProbeRow), alignof(ProbeRow), &kProbeDefaults, kProbeFields, 7};

// A keyless kind: every row amends the first.
struct SoloRow {
    // Differs from the 0 of height so that a printed row shows whether the default was used.
    std::int32_t width = 640;
    std::int32_t height = 0;
};
const SoloRow kSoloDefaults{};
// No field is marked as a key, so once the list holds a row, later rows have nothing to tell them
// apart from it and amend it.
const FieldSpec kSoloFields[] = {
    {"width", FieldReader::int32, FieldUse::defaulted, false, offsetof(SoloRow, width)},
    {"height", FieldReader::int32, FieldUse::required, false, offsetof(SoloRow, height)},
};
const RowKindSpec kSolo{"Solo", sizeof(SoloRow), alignof(SoloRow), &kSoloDefaults, kSoloFields, 2};

// Rows lie as raw bytes, one every rowSize bytes, so the spec must be that of the list. Comparing
// the text rather than the bytes keeps padding and the addresses of strings out of the result.
std::string listText(const RowKindSpec& spec, const BuilderList& list) {
    std::string out;
    for (std::uint32_t i = 0; i < list.count; ++i) {
        EXPECT_TRUE(writeRowText(out, spec, list.data + i * spec.rowSize));
        out += "\n";
    }
    return out;
}

// Kinds fall into two sets with a parser each. Canvas is a real kind but an extra one, so the rule
// side refuses it, and Value2 shows that a known name with something added does not match.
TEST(Dispatch, KindNames) {
    EXPECT_TRUE(isRuleRowKind("MonsterAttack"));
    EXPECT_TRUE(isRuleRowKind("monsterattack"));
    EXPECT_TRUE(isRuleRowKind("MONSTERATTACK"));
    EXPECT_TRUE(isRuleRowKind("Setting"));
    EXPECT_FALSE(isRuleRowKind("Canvas"));
    EXPECT_FALSE(isRuleRowKind("Value2"));
    EXPECT_EQ(ruleKindName(RuleSlot::HiddenWeapons), "HiddenWeapons");
    EXPECT_EQ(extraKindName(ExtraSlot::Canvas), "Canvas");
    EXPECT_EQ(extraKindName(ExtraSlot::DistrictMusic), "DistrictMusic");

    script::Arena arena;
    RulesBuilder rules;
    ExtraRulesBuilder extra;
    // Each row is sent to a parser that does not own its kind: one of the other set, or a kind
    // found in neither.
    struct Case {
        bool ruleSide;
        const char* row;
    };
    for (const Case c : {Case{true, "Canvas(width = 800)"}, Case{false, "Resist(fighter = 1)"},
                         Case{false, "Value(name = crit_pm, value = 1)"}, Case{true, "Nothing(a = 1)"},
                         Case{false, "Nothing(a = 1)"}}) {
        // Starts at a code other than the expected one, so the check below proves that the parser
        // set it.
        RowError code = RowError::notAValue;
        const ExprNode& call = testing::parseRowCall(arena, c.row);
        Status done = c.ruleSide ? parseRuleRow(arena, rules, call, code) : parseExtraRow(arena, extra, call, code);
        ASSERT_FALSE(done) << c.row;
        EXPECT_EQ(done.error(), Error::BadRow);
        EXPECT_EQ(code, RowError::unknownTable) << c.row;
    }
    // The parser ignores the letter case of the kind name, as the name lookup above does.
    RowError code = RowError::notAValue;
    EXPECT_TRUE(parseRuleRow(arena, rules, testing::parseRowCall(arena, "VALUE(name = crit_pm, value = 1)"), code));
}

// The steps share one list, so each depends on the rows left by those before it. A required field
// is needed only when a row is appended; an amending row may leave it out.
TEST(Dispatch, AmendsTheRowOfItsKey) {
    script::Arena arena;
    BuilderList list;
    struct Step {
        const char* row;
        // The numeric RowError expected, or -1 when the row must be accepted.
        int code;
    };
    // The second step finds the first row despite the letter case and changes only hp. The third
    // has a new key because of its tag, so the missing hp fails it and nothing is added; the
    // fourth repeats it with hp and is appended. An id is part of the key too: fighter 5 with the
    // name nato is a row apart from nato alone.
    const Step steps[] = {
        {"Probe(fighter = \"Nato\", hp = 10, speed = 2.0, extra = 1)", -1},
        {"Probe(fighter = \"nato\", hp = 11)", -1},             // amends: names ASCII case-insensitively
        {"Probe(fighter = \"NATO\", tag = \"a\")", 2},           // another key, and hp is missing
        {"Probe(fighter = \"NATO\", tag = \"a\", hp = 1)", -1},  // appended
        {"Probe(fighter = \"nato\", tag = \"A\", hp = 2)", -1},  // exact tag: a third key
        {"Probe(fighter = 5, fighter_class = \"nato\", hp = 3)", -1},
        {"Probe(fighter = 5, fighter_class = \"Nato\", speed = 4)", -1},
        {"Probe(fighter_class = \"Nato\")", -1},  // name only, id 0: the first row's key
        {"Probe(fighter = \"nato\", hp = x)", 13},
        {"Probe(1, hp = 2)", 0},
        {"Probe(hp = 1, bogus = 2)", 1},
    };
    for (const Step& s : steps) {
        RowError code = RowError::notAValue;
        Status done = dispatchRow(arena, kProbe, list, testing::parseRowCall(arena, s.row), code);
        EXPECT_EQ(done ? -1 : static_cast<int>(code), s.code) << s.row;
    }
    // The first row shows the merge: hp 11 comes from the second step, while speed 2.0 and extra 1
    // remain from the first. In the last row the name reads Nato, the spelling of the amending
    // step, not the nato it was appended with.
    EXPECT_EQ(listText(kProbe, list),
              "Probe(fighter = \"Nato\", tag = \"\", hp = 11, speed = 2.0, extra = 1)\n"
              "Probe(fighter = \"NATO\", tag = \"a\", hp = 1, speed = 1.5)\n"
              "Probe(fighter = \"nato\", tag = \"A\", hp = 2, speed = 1.5)\n"
              "Probe(fighter = 5, fighter_class = \"Nato\", tag = \"\", hp = 3, speed = 4.0)\n");

    // The first row fails because height is required and there is nothing yet to amend. The second
    // is appended with the default width 640, the third amends it to 900, and the fourth fails
    // without touching it.
    BuilderList solo;
    for (const char* row : {"Solo(width = 800)", "Solo(height = 2)", "Solo(width = 900)", "Solo(height = x)"}) {
        RowError code = RowError::notAValue;
        (void)dispatchRow(arena, kSolo, solo, testing::parseRowCall(arena, row), code);
    }
    EXPECT_EQ(listText(kSolo, solo), "Solo(width = 900, height = 2)\n");
}

// Random rows through the indexed dispatcher and the plain rule must leave
// the same lists and report the same codes.
std::string randomProbeRow(std::mt19937& rng) {
    // Repeating the empty string makes leaving a field out more likely: with two empties and one
    // value, the field appears one time in three.
    auto pick = [&](std::initializer_list<const char*> options) {
        std::uniform_int_distribution<std::size_t> d(0, options.size() - 1);
        return std::string(options.begin()[d(rng)]);
    };
    std::string args;
    auto add = [&](const std::string& arg) {
        if (arg.empty()) return;
        args += (args.empty() ? "" : ", ") + arg;
    };
    // An argument without a name fails the row, as the steps above show, so this tests failures
    // between successful rows.
    add(pick({"", "", "1"}));
    add(pick({"", "fighter = \"nato\"", "fighter = \"NATO\"", "fighter = \"Rat\"", "fighter = 5", "fighter = -5",
              "fighter = 1.5"}));
    add(pick({"", "", "fighter_class = \"nato\"", "fighter_class = \"RAT\"", "fighter_class = 3"}));
    add(pick({"", "tag = \"a\"", "tag = \"A\"", "tag = b"}));
    add(pick({"", "hp = 1", "hp = 2", "hp = -7", "hp = \"x\""}));
    add(pick({"", "", "speed = 3", "speed = [1]"}));
    add(pick({"", "", "extra = 4", "extra = -1"}));
    // Kept to one in seven, since an unknown field fails the row and frequent failures would leave
    // few rows to amend.
    add(pick({"", "", "", "", "", "", "bogus = 1"}));
    return "Probe(" + args + ")";
}

std::string randomValueRow(std::mt19937& rng) {
    auto pick = [&](std::initializer_list<const char*> options) {
        std::uniform_int_distribution<std::size_t> d(0, options.size() - 1);
        return std::string(options.begin()[d(rng)]);
    };
    std::string args;
    auto add = [&](const std::string& arg) {
        if (arg.empty()) return;
        args += (args.empty() ? "" : ", ") + arg;
    };
    // Spellings of one key in different letter case, quoted or bare, stand beside a number. The
    // test does not say which are accepted, only that both dispatchers must treat them alike.
    add(pick({"", "name = crit_pm", "name = CRIT_PM", "name = \"rage_pm\"", "name = Rage_pm", "name = 3",
              "NAME = side_bonus"}));
    add(pick({"", "value = 1", "VALUE = -2", "value = 3.5", "value = --4"}));
    add(pick({"", "", "", "", "what = 1"}));
    return "value(" + args + ")";
}

// Feeds the same random rows to both dispatchers, with up to 60 rows for each of 40 seeds.
// Checking after each row, not at the end, means a failure names the seed and the first row where
// the two part. An ASSERT leaves only this helper, so the calling test goes on to its next kind.
void compareWithPlainRule(const RowKindSpec& spec, std::string (*makeRow)(std::mt19937&)) {
    for (unsigned seed = 1; seed <= 40; ++seed) {
        // The engine's numbers are fixed by the standard but those of the distributions are not,
        // so a seed repeats a failure only with the same standard library.
        std::mt19937 rng(seed);
        script::Arena arena;
        BuilderList indexed;
        BuilderList plain;
        std::uniform_int_distribution<int> lengths(1, 60);
        const int count = lengths(rng);
        for (int i = 0; i < count; ++i) {
            const std::string text = makeRow(rng);
            // Parsed once and given to both, so that a difference can only come from the
            // dispatching.
            const ExprNode& call = testing::parseRowCall(arena, text);
            RowError a = RowError::notAValue;
            RowError b = RowError::notAValue;
            Status da = dispatchRow(arena, spec, indexed, call, a);
            Status db = dispatchRowNaive(arena, spec, plain, call, b);
            ASSERT_EQ(da.ok(), db.ok()) << "seed " << seed << ": " << text;
            // The codes are compared for failed rows only.
            if (!da) {
                EXPECT_EQ(a, b) << "seed " << seed << ": " << text;
            }
            // Runs after failed rows as well, which shows that a refused row left both lists the
            // same.
            ASSERT_EQ(listText(spec, indexed), listText(spec, plain)) << "seed " << seed << " after " << text;
        }
    }
}

// Covers three shapes of key: several fields, none at all, and the single name of a real kind.
// Solo() and Solo(7) add the empty row and the unnamed argument.
TEST(Dispatch, IndexedAmendMatchesThePlainRule) {
    compareWithPlainRule(kProbe, randomProbeRow);
    compareWithPlainRule(kSolo, [](std::mt19937& rng) {
        std::uniform_int_distribution<int> d(0, 5);
        static const char* rows[] = {"Solo(width = 1)", "Solo(height = 2)", "Solo(width = 3, height = 4)",
                                     "Solo(height = x)", "Solo(7)", "Solo()"};
        return std::string(rows[d(rng)]);
    });
    compareWithPlainRule(rowKindSpec<ValueRow>(), randomValueRow);
}

// A row of the kind with one pick (or nothing) from each option group.
std::string randomRow(std::mt19937& rng, const char* kind,
                      std::initializer_list<std::initializer_list<const char*>> groups) {
    std::string args;
    for (auto group : groups) {
        // The upper bound is the group's size and not one less: that extra index means no field. A
        // group of three options is thus left out one time in four, and a group of one every other
        // time.
        std::uniform_int_distribution<std::size_t> d(0, group.size());
        std::size_t at = d(rng);
        if (at == group.size()) continue;
        args += (args.empty() ? "" : ", ") + std::string(group.begin()[at]);
    }
    return std::string(kind) + "(" + args + ")";
}

// Repeats the comparison on real kinds, whose keys mix ids, names and names in other letter case.
// The options are few on purpose, so that rows often meet a key that is already in the list.
TEST(Dispatch, IndexedAmendMatchesThePlainRuleForGameKinds) {
    struct Kind {
        RuleSlot slot;
        std::string (*make)(std::mt19937&);
    };
    const Kind kinds[] = {
        {RuleSlot::MonsterAttack,
         [](std::mt19937& rng) {
             // Besides the keys, the delays include a computed expression and a fraction, so the
             // comparison covers more value forms than plain integers.
             return randomRow(rng, "MonsterAttack",
                              {{"fighter = 100", "fighter = \"elmer\"", "fighter = \"ELMER\"", "fighter = -1"},
                               {"fighter_class = \"elmer\"", "fighter_class = \"x\""},
                               {"weapon = 57", "weapon = \"rocket\"", "weapon = 0"},
                               {"weapon_class = \"rocket\"", "weapon_class = 5"},
                               {"anim = \"a\"", "anim = \"b\"", "anim = c"},
                               {"hit_delay = 1", "hit_delay = adjust(\"d\", 2) + 3", "hit_delay = 1.5"},
                               {"flash_delay = 4", "react_delay = -1", "effects_from_class = \"z\""}});
         }},
        {RuleSlot::AiProfile,
         [](std::mt19937& rng) {
             return randomRow(rng, "AiProfile",
                              {{"fighter = 110", "fighter = \"rat\"", "fighter = \"RAT\""},
                               {"fighter_class = \"rat\""},
                               {"class = 9", "class = 14"},
                               {"class_name = \"a\"", "class_name = \"A\""},
                               {"mode = 3", "lock = 5", "decoys = true", "mode = guard"}});
         }},
        {RuleSlot::Setting,
         [](std::mt19937& rng) {
             return randomRow(rng, "Setting",
                              {{"name = \"t\"", "name = \"T\"", "name = t"},
                               {"weapon = 5", "weapon = \"gun\"", "weapon = \"GUN\""},
                               {"weapon_class = \"gun\""},
                               {"int = 1", "float = 2.5", "rgba = [1, 2, 3]", "rgba = [1, 2]"}});
         }},
        {RuleSlot::Campaign,
         [](std::mt19937& rng) {
             static const std::string full =
                 "Campaign(level = \"1\", leader = \"k\", party = \"\", panel_first = \"k\", area = \"\", "
                 "scene = \"\", intro = \"\", startup = \"\", menu_logo = \"\", menu_music = \"m\", "
                 "credits_music = \"\", credits = \"\", credits_video = \"\", point = 0)";
             // One row in four is the full one, which gives the list a complete row. The others
             // carry a single field or none, too little to stand for a complete campaign.
             std::uniform_int_distribution<int> d(0, 3);
             int pick = d(rng);
             if (pick == 0) return full;
             return randomRow(rng, "Campaign", {{"menu_music = \"n\"", "point = 4", "level = x"}});
         }},
        {RuleSlot::HiddenWeapons,
         [](std::mt19937& rng) {
             return randomRow(rng, "HiddenWeapons",
                              {{"hero = 29", "hero = \"dorvek\""},
                               {"weapons = [34, \"rifle\"]", "weapons = \"34, 98\"", "weapons = [1.5]"},
                               {"weapons_class = [\"a\", \"b\", \"c\"]", "weapons_class = [1]"}});
         }},
        {RuleSlot::Pattern,
         [](std::mt19937& rng) {
             return randomRow(rng, "Pattern",
                              {{"name = \"grenade\"", "name = \"Grenade\""},
                               {"rays = \"1,0,s,0,100\"", "rays = \"1,0,q,0,1\""},
                               {"effects = \"0,0|1,0\"", "wide = true"}});
         }},
    };
    for (const Kind& kind : kinds) compareWithPlainRule(*ruleKindSpec(kind.slot), kind.make);
}

// The same comparison for kinds of the other set, whose specs come from extraKindSpec. Their
// values include nested lists and calls, such as pairs and pressed.
TEST(Dispatch, ExtraKindsAmendAsThePlainRule) {
    auto spec = [](ExtraSlot slot) -> const RowKindSpec& { return *extraKindSpec(slot); };
    compareWithPlainRule(spec(ExtraSlot::AiScoring), [](std::mt19937& rng) {
        return randomRow(rng, "AiScoring",
                         {{"eval = \"a\"", "eval = \"A\"", "eval = \"b\"", "eval = a"},
                          {"occupant = foes", "occupant = Foes"},
                          {"keep = first", "wakeful = 1"}});
    });
    compareWithPlainRule(spec(ExtraSlot::Abilities), [](std::mt19937& rng) {
        return randomRow(rng, "Abilities",
                         {{"fighter = \"inc\"", "fighter = \"INC\"", "fighter = 5", "fighter_class = \"inc\""},
                          {"class = 13", "class_name = \"x\""},
                          {"leaves = 1", "pairs = [[1, \"a\"]]", "pairs_class = [\"p\"]", "guard = G(div = 1)"}});
    });
    compareWithPlainRule(spec(ExtraSlot::PanelPlace), [](std::mt19937& rng) {
        return randomRow(rng, "PanelPlace",
                         {{"button = give", "button = \"give\"", "button = portrait1", "button = PORTRAIT1",
                           "button = portrait99"},
                          {"rect = [1, 2, 3, 4]", "rect = [1]"},
                          {"hint = \"h\"", "pressed = P(frame = 1, dx = 2)", "shutter = [1, 2]"}});
    });
    compareWithPlainRule(spec(ExtraSlot::DistrictMusic), [](std::mt19937& rng) {
        return randomRow(rng, "DistrictMusic",
                         {{"prefix = \"p\"", "prefix = \"P\""},
                          {"level = \"l\""},
                          {"track = \"t\"", "track = \"u\"", "track = t"}});
    });
    compareWithPlainRule(spec(ExtraSlot::Canvas), [](std::mt19937& rng) {
        // Few options are enough here: rows with one side, both or neither follow each other in
        // many orders within 60 steps.
        return randomRow(rng, "Canvas", {{"width = 800", "width = 0"}, {"height = 600", "height = x"}});
    });
    compareWithPlainRule(spec(ExtraSlot::Device), [](std::mt19937& rng) {
        return randomRow(rng, "Device",
                         {{"kind = decoy", "kind = \"decoy\"", "kind = blast", "kind = Decoy"},
                          {"archetype = \"a\""},
                          {"prefix = \"p\"", "timer = 2"}});
    });
}

// The failing row has the key of the stored one, so it fails while amending. That is the case
// where a value written too early would damage an existing row.
TEST(Dispatch, FailedRowLeavesTheBuilderAsItWas) {
    script::Arena arena;
    RulesBuilder builder;
    RowError code = RowError::notAValue;
    ASSERT_TRUE(parseRuleRow(arena, builder, testing::parseRowCall(arena, "Value(name = crit_pm, value = 1)"), code));
    const Rules before = builder.record();
    ASSERT_FALSE(parseRuleRow(arena, builder, testing::parseRowCall(arena, "Value(name = crit_pm, value = [1])"), code));
    EXPECT_EQ(code, RowError::expectedNumber);
    RowView<ValueRow> rows = builder.record().view<ValueRow>();
    ASSERT_EQ(rows.size(), 1u);
    // Compares addresses, not contents: the failed row must not have moved the list to new storage
    // either.
    EXPECT_EQ(rows.rows, before.view<ValueRow>().rows);
    EXPECT_EQ(rows[0].value, 1);
}

// The arguments are given out of order, yet print in the order of the field table. A fighter set
// by name alone prints as fighter, not fighter_class, with its quote escaped. The defaults of tag
// and speed are written out as well.
TEST(RowPrinter, FieldsInRecordOrder) {
    script::Arena arena;
    ProbeRow row;
    RowError code = RowError::notAValue;
    // With no base row to amend, the null pointer, the required hp has to be in the text.
    ASSERT_TRUE(parseRowBySpec(kProbe, arena,
                               testing::parseRowCall(arena, "Probe(extra = 2, hp = -1, fighter_class = \"a\\\"b\")"),
                               nullptr, &row, code));
    std::string out;
    ASSERT_TRUE(writeRowText(out, kProbe, &row));
    EXPECT_EQ(out, "Probe(fighter = \"a\\\"b\", tag = \"\", hp = -1, speed = 1.5, extra = 2)");

    ValueRow value{"a note", 1500, ValueKey::crit_pm};
    // The printer appends to its string, so the Probe text has to be removed first.
    out.clear();
    ASSERT_TRUE(writeRowText(out, rowKindSpec<ValueRow>(), &value));
    // The note is absent, and value precedes name because that is the order of the fields in this
    // kind.
    EXPECT_EQ(out, "Value(value = 1500, name = crit_pm)");
}

}  // namespace
}  // namespace halvren::rules
