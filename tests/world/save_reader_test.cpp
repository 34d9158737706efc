/*
 * Feeds save texts to the reader and compares the snapshot, or the error, that comes back. Lines
 * build on those before them: an object belongs to the open level, a component to the last object,
 * and a variable to the last component or, before one, to the object itself. Malformed fields fail
 * the whole read, while unknown lines are skipped and objects outside a level are dropped. Most
 * tests wrap a few lines in a small valid save, so that a failure can come from those lines alone.
 * Variable values are compared as text that also shows their kind.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/error.h"
#include "script/arena.h"
#include "support/sparse_file.h"
#include "support/temp_dir.h"
#include "world/saves/save_reader.h"

namespace halvren {
namespace {

using world::readSaveText;
using world::state::LevelSnapshot;
using world::state::ObjectKind;

// A save of one level "Dock1", the current one, holding `body`.
std::string dockSave(std::string_view body) {
    // The body must end in a line break, or the closing "end" would run into its last line and the
    // level would stay open.
    return "HVSAVE 2\ncurrent Dock1\nhero Ria\nname \nworld Dock1\n" + std::string(body) + "end\n";
}

// Values as the tests name them: kinds spelt out, so that an int 1 and a float 1 differ.
std::string describe(const script::ScriptValue& v) {
    switch (v.kind) {
    case script::ValueKind::int_: return "i" + std::to_string(v.payload.i);
    case script::ValueKind::float_: {
        std::string out = "f";
        // The text is rounded, so it can differ from the stored number: 2^31 = 2147483648 comes
        // out as 2147483600.
        script::writeFloatValue(out, v.payload.f);
        return out;
    }
    case script::ValueKind::string: return "s'" + std::string(v.payload.s) + "'";
    case script::ValueKind::nil: return "nil";
    case script::ValueKind::bool_: return v.payload.b ? "true" : "false";
    case script::ValueKind::object:
        // The q marks an object with a qualifier. A reference read as "Dock1::key" is expected
        // without it, since the whole text stays in the name.
        return "@'" + std::string(v.payload.object->name) + "'" + (v.payload.object->qualifier.empty() ? "" : "q");
    case script::ValueKind::list: {
        std::string out = "[";
        for (std::uint32_t i = 0; i < v.payload.list.count; ++i) out += (i ? "," : "") + describe(v.payload.list.items[i]);
        return out + "]";
    }
    case script::ValueKind::map: {
        std::string out = "{";
        for (std::uint32_t i = 0; i < v.payload.map->keyCount; ++i)
            out += (i ? "," : "") + describe(v.payload.map->keys[i]) + ":" + describe(v.payload.map->values[i]);
        return out + "}";
    }
    }
    return "?";
}

// The reference points into the snapshot, so the caller has to keep the read result alive while
// using it.
const world::state::SavedObject& onlyObject(const LevelSnapshot& s) {
    EXPECT_EQ(s.levels.size(), 1u);
    EXPECT_EQ(s.levels[0].objects.size(), 1u);
    return s.levels[0].objects[0];
}

// The letter before the colon picks the conversion: i int, f float, s escaped text, b bool, v a
// nested literal. An unknown letter such as z gives a string. For b the text 0 is false, while yes
// and even an empty text are true. In s, a lone backslash at the end stays as it is. A number past
// the int range becomes a float under v, whereas under i it is an Overflow error.
TEST(SaveReader, VariableValuesByTypeLetter) {
    struct Case {
        const char* line;
        const char* value;  // empty: the line is skipped
    };
    const Case cases[] = {
        {"var n i:12", "i12"},
        {"var n i:-2147483648", "i-2147483648"},
        {"var n f:2.5", "f2.5"},
        {"var n f:1e3", "f1000"},
        {"var n f:-inf", "f-inf"},
        {"var n f:+1.5", "f1.5"},
        {"var n f:nan", "fnan"},
        {"var n s:a\\nb", "s'a\nb'"},
        {"var n s:back\\\\slash\\r", "s'back\\slash\r'"},
        {"var n s:end\\", "s'end\\'"},
        {"var n z:abc", "s'abc'"},
        {"var n b:yes", "true"},
        {"var n b:0", "false"},
        {"var n b:", "true"},
        {"var n v:[1, 2.5, \"t\", nil]", "[i1,f2.5,s't',nil]"},
        {"var n v:[]", "[]"},
        {"var n v:{1: \"x\"}", "{i1:s'x'}"},
        {"var n v:{}", "{}"},
        {"var n v:  [ [true,false] , {\"k\" : [ ]} ]", "[[true,false],{s'k':[]}]"},
        {"var n v:@\"Dock1::key\"", "@'Dock1::key'"},
        {"var n v:\"q\\\"uote\\n\"", "s'q\"uote\n'"},
        {"var n v:2147483648", "f2147483600"},  // past the ints: the float 2^31
        {"var n v:nil", "nil"},
        {"var n", ""},
        {"var n i", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // The tested line follows an object line because a variable needs an owner.
        auto read = readSaveText(dockSave(std::string("obj box crate item\n") + c.line + "\n"), "");
        ASSERT_TRUE(read) << errorName(read.error());
        const auto& vars = onlyObject(*read).vars;
        // A var line without a type letter and colon is passed over: the read still succeeds, and
        // the object just has no variable.
        if (*c.value == '\0') {
            EXPECT_TRUE(vars.empty());
            continue;
        }
        ASSERT_EQ(vars.size(), 1u);
        EXPECT_EQ(vars[0].name, "n");
        EXPECT_EQ(describe(vars[0].value), c.value);
    }
}

// Numbers that cannot be read give InvalidCharacter, those too large for their field give
// Overflow, and broken structure gives BadSave. The flags fit a byte, so 256 overflows; points are
// a signed 32-bit number, so 2147483648 does. A stance of 10 is BadSave although it is a readable
// number, and 9 is still accepted. A nested value must reach exactly to the end of its line: "v:1
// " fails on the trailing space, while spaces before a value are allowed.
TEST(SaveReader, MalformedLinesFailWithTheirError) {
    struct Case {
        const char* body;
        Error error;
    };
    const Case cases[] = {
        {"obj box\n", Error::BadSave},
        {"obj box crate item 0 0 10\n", Error::BadSave},
        {"obj box crate item x\n", Error::InvalidCharacter},
        {"obj box crate item 256\n", Error::Overflow},
        {"obj box crate item 0 0 0 2147483648\n", Error::Overflow},
        {"obj box crate\nvar n i:x\n", Error::InvalidCharacter},
        {"obj box crate\nvar n i:99999999999\n", Error::Overflow},
        {"obj box crate\nvar n f:1.5.2\n", Error::InvalidCharacter},
        {"obj box crate\nvar n f:+-1\n", Error::InvalidCharacter},
        {"obj box crate\nvar n f:\n", Error::InvalidCharacter},
        {"obj box crate\nvar n v:[1 2]\n", Error::BadSave},
        {"obj box crate\nvar n v:1 \n", Error::BadSave},
        {"obj box crate\nvar n v:[1,]\n", Error::BadSave},
        {"obj box crate\nvar n v:{1 \"x\"}\n", Error::BadSave},
        {"obj box crate\nvar n v:[1, 2\n", Error::BadSave},
        {"obj box crate\nvar n v:\"open\n", Error::BadSave},
        {"obj box crate\nvar n v:@key\n", Error::BadSave},
        {"obj box crate\nvar n v:\n", Error::BadSave},
        {"obj box crate\nvar n v:word\n", Error::BadSave},
        {"obj box crate\nskill 1 x\n", Error::InvalidCharacter},
        {"comp Lock\n", Error::BadSave},
        {"sub nolistener\n", Error::BadSave},
        {"world Other\n", Error::BadSave},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        auto read = readSaveText(dockSave(c.body), "");
        ASSERT_FALSE(read);
        EXPECT_EQ(read.error(), c.error) << errorName(read.error());
    }
}

// The first line has to match exactly, so another case or a trailing space is refused. Names are
// checked for every level, not just the current one: the world x/y fails the read although level a
// is complete.
TEST(SaveReader, WholeFilesThatAreRefused) {
    const char* const cases[] = {
        "",
        "HVSAVE 3\ncurrent a\nworld a\nend\n",
        "hvsave 1\ncurrent a\nworld a\nend\n",
        "HVSAVE 1 \ncurrent a\nworld a\nend\n",
        "HVSAVE 1\ncurrent a\n",                          // no level
        "HVSAVE 1\ncurrent a\nworld b\nend\n",            // none named as the current one
        "HVSAVE 1\ncurrent a\nworld a\nobj x y\n",        // the current level without end is dropped
        "HVSAVE 1\nworld a\nend\n",                       // an empty current name matches no named level
        "HVSAVE 1\ncurrent a\nend\n",                     // end without a level
        "HVSAVE 1\ncurrent ../a\nworld ../a\nend\n",      // names that would leave the level folder
        "HVSAVE 1\ncurrent a\nworld a\nend\nworld x/y\nend\n",
        "HVSAVE 1\ncurrent \nworld \nend\n",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        auto read = readSaveText(text, "");
        ASSERT_FALSE(read);
        EXPECT_EQ(read.error(), Error::BadSave);
    }
}

// After name, class and kind come flags, floor, stance and points; missing ones are 0 and words
// after them are ignored. The flag bits are 1 live, 2 disabled, 4 placed, 8 in party and 16
// reserved, so 25 = 1 + 8 + 16 sets live, in party and reserved. Higher bits have no effect, as
// 255 shows. Floor keeps just its lowest bit: 3 gives 1 and 254 gives 0. An unknown kind word,
// such as Item with a capital, gives other.
TEST(SaveReader, ObjectLineFields) {
    struct Case {
        const char* line;
        ObjectKind kind;
        int live, disabled, placed, inParty, reserved, floor, stance, points;
    };
    const Case cases[] = {
        {"obj box crate", ObjectKind::other, 0, 0, 0, 0, 0, 0, 0, 0},
        {"obj box crate area", ObjectKind::area, 0, 0, 0, 0, 0, 0, 0, 0},
        {"obj box crate ambient 31 1 9 -5", ObjectKind::ambient, 1, 1, 1, 1, 1, 1, 9, -5},
        {"obj box crate actor 25 3 2 7 extra words", ObjectKind::actor, 1, 0, 0, 1, 1, 1, 2, 7},
        {"obj box  crate   weapon  2", ObjectKind::weapon, 0, 1, 0, 0, 0, 0, 0, 0},
        {"obj box crate Item 255 254", ObjectKind::other, 1, 1, 1, 1, 1, 0, 0, 0},
        {"obj box crate active_animation 4", ObjectKind::active_anim, 0, 0, 1, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        auto read = readSaveText(dockSave(std::string(c.line) + "\n"), "");
        ASSERT_TRUE(read) << errorName(read.error());
        const auto& o = onlyObject(*read);
        EXPECT_EQ(o.name, "box");
        EXPECT_EQ(o.class_name, "crate");
        EXPECT_EQ(o.kind, c.kind);
        // Both lists name the fields in the order of the Case struct, so a new field has to be
        // added at the same place in each.
        EXPECT_EQ(std::vector<int>({o.live, o.disabled, o.placed, o.in_party, o.reserved, o.floor, o.stance, o.points}),
                  std::vector<int>({c.live, c.disabled, c.placed, c.inParty, c.reserved, c.floor, c.stance, c.points}));
        EXPECT_TRUE(o.idle.empty());
        EXPECT_TRUE(o.anim.empty());
        EXPECT_EQ(o.anim_flag, 0);
    }
}

// Every line kind of a level in one file, read with CRLF and with LF ends alike.
TEST(SaveReader, AWholeLevelWithItsParts) {
    const std::string lf =
        "HVSAVE 2\ncurrent Level01\nhero Ria\nname My save\nimm 125 7\nimm 103 5\nimm 99 5\nimm 127 9\nimm 125 x\n"
        "imm 105 65535\nfuture 1 2\n\nworld LEVEL01\nobj door gate other 1\nvar open b:1\ncomp Lock\nvar code i:42\n"
        "var owner s:door\ncomp Bell\ncomp Hinge\nvar squeak f:0.5\nskill 1 -2 3\nskill 4\nanim 1 open wide\n"
        "idle stand  still\nobj ria hero.ftr actor 9\nvar hp i:5\nwalk 1 1 North gate\nwalk 0 x\nwalk yes 2\n"
        "sub door#Lock Open OnOpen\\nnow\nsub ria Hear\nend\nworld Dock1\nend\n";
    std::string crlf;
    // The expectations below serve both texts, so a carriage return left on any checked text, such
    // as the name or an area, would show up as a difference.
    for (char c : lf) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    for (const std::string& text : {lf, crlf}) {
        // The preset hero must lose to the file's own hero line.
        auto read = readSaveText(text, "Leader");
        ASSERT_TRUE(read) << errorName(read.error());
        const LevelSnapshot& s = *read;
        EXPECT_EQ(s.current, "Level01");
        EXPECT_EQ(s.hero, "Ria");
        EXPECT_EQ(s.name, "My save");
        std::array<std::uint16_t, 35> masks{};
        masks[0] = 0;       // 125: the later line counts, and x is 0
        masks[34] = 9;      // 127
        masks[1] = 65535;   // 105
        // The lines for 103 and 99 leave no trace: no mask is set for them and the read does not
        // fail. 65535 is the largest value a 16-bit mask can hold.
        EXPECT_EQ(s.immunities, masks);
        ASSERT_EQ(s.levels.size(), 2u);
        EXPECT_EQ(s.levels[1].name, "Dock1");
        const auto& level = s.levels[0];
        // Level names match the current one regardless of case, and each keeps the spelling of its
        // own line.
        EXPECT_EQ(level.name, "LEVEL01");
        ASSERT_EQ(level.objects.size(), 2u);
        const auto& door = level.objects[0];
        // "open" stands before the first comp line and so belongs to the door itself; the
        // variables after "comp Lock" go to Lock.
        ASSERT_EQ(door.vars.size(), 1u);
        EXPECT_EQ(door.vars[0].name, "open");
        ASSERT_EQ(door.components.size(), 3u);
        EXPECT_EQ(door.components[0].name, "Lock");
        ASSERT_EQ(door.components[0].vars.size(), 2u);
        EXPECT_EQ(describe(door.components[0].vars[1].value), "s'door'");
        EXPECT_EQ(door.components[1].name, "Bell");
        EXPECT_TRUE(door.components[1].vars.empty());
        ASSERT_EQ(door.components[2].vars.size(), 1u);
        EXPECT_EQ(door.components[2].vars[0].name, "squeak");
        ASSERT_EQ(door.skills.size(), 2u);
        // "skill 4" has one number, and the two left out are 0.
        EXPECT_EQ(std::vector<int>({door.skills[0].a, door.skills[0].b, door.skills[0].c, door.skills[1].a,
                                    door.skills[1].b, door.skills[1].c}),
                  std::vector<int>({1, -2, 3, 4, 0, 0}));
        EXPECT_EQ(door.anim_flag, 1);
        EXPECT_EQ(door.anim, "open wide");
        // The rest of the line is taken as it stands, so the double space survives, unlike on an
        // obj line, where repeated spaces merely separate fields.
        EXPECT_EQ(door.idle, "stand  still");
        const auto& ria = level.objects[1];
        EXPECT_EQ(ria.kind, ObjectKind::actor);
        // A new obj line ends the previous object's components: hp goes to ria, not to Hinge.
        ASSERT_EQ(ria.vars.size(), 1u);
        EXPECT_TRUE(ria.components.empty());
        // A walk line holds allowed, layer and then the area, which may contain spaces. Unreadable
        // numbers count as 0 here instead of failing: "0 x" gives layer 0, and "yes 2" gives
        // allowed 0 on layer 2.
        ASSERT_EQ(level.walk_rules.size(), 3u);
        EXPECT_EQ(level.walk_rules[0].area, "North gate");
        EXPECT_EQ(level.walk_rules[0].layer, 1);
        EXPECT_EQ(level.walk_rules[0].allowed, 1);
        EXPECT_EQ(level.walk_rules[1].layer, 0);
        EXPECT_EQ(level.walk_rules[1].area, "");
        EXPECT_EQ(level.walk_rules[2].allowed, 0);
        EXPECT_EQ(level.walk_rules[2].layer, 2);
        ASSERT_EQ(level.subscriptions.size(), 2u);
        EXPECT_EQ(level.subscriptions[0].listener, "door#Lock");
        EXPECT_EQ(level.subscriptions[0].handler, "Open");
        // The event is unescaped like string values, turning the backslash and n into a line
        // break. Without a third word it is empty.
        EXPECT_EQ(level.subscriptions[0].event, "OnOpen\nnow");
        EXPECT_EQ(level.subscriptions[1].handler, "Hear");
        EXPECT_EQ(level.subscriptions[1].event, "");
    }
}

TEST(SaveReader, WhatLiesOutsideALevelIsDiscarded) {
    // Objects before the first level, with their parts; a level left open
    // that is not the current one.
    auto read = readSaveText(
        "HVSAVE 2\ncurrent a\nobj stray thing\nvar v i:1\ncomp Ghost\nvar g i:2\nskill 1 2 3\nidle x\n"
        "world a\nobj kept thing\nend\nobj between thing\nvar w i:3\nworld b\nobj open thing\n",
        "");
    // Dropping is no error: the parts of "stray" have an object to belong to, unlike the lone comp
    // line that fails a read. Level b may stay open because the current level a is complete.
    ASSERT_TRUE(read) << errorName(read.error());
    ASSERT_EQ(read->levels.size(), 1u);
    const auto& kept = onlyObject(*read);
    EXPECT_EQ(kept.name, "kept");
    EXPECT_TRUE(kept.vars.empty());
    EXPECT_TRUE(kept.components.empty());
    EXPECT_TRUE(kept.skills.empty());
    EXPECT_EQ(read->hero, "");
}

TEST(SaveReader, ThePresetHeroStandsWithoutAHeroLine) {
    auto read = readSaveText("HVSAVE 1\ncurrent a\nworld a\nend\n", "Leader");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->hero, "Leader");
}

// parseSaveValue answers the position just after the value. Depth 2 would be "[[1]]", ending at 5,
// which is the 2 * depth + 1 expected below. The long refused texts would exhaust the stack of a
// parser that called itself for each bracket.
TEST(SaveReader, NestingIsBoundedWithoutRecursion) {
    script::Arena arena;
    auto nested = [](std::size_t depth) { return std::string(depth, '[') + "1" + std::string(depth, ']'); };
    auto deepest = world::parseSaveValue(arena, nested(world::kSaveValueDepthLimit), 0);
    ASSERT_TRUE(deepest);
    EXPECT_EQ(deepest->end, world::kSaveValueDepthLimit * 2 + 1);
    const struct {
        std::string text;
    } refused[] = {{nested(world::kSaveValueDepthLimit + 1)}, {std::string(1'000'000, '[')},
                   {std::string(500'000, '{') + "1:"}};
    for (const auto& c : refused) {
        auto read = world::parseSaveValue(arena, c.text, 0);
        ASSERT_FALSE(read);
        EXPECT_EQ(read.error(), Error::BadSave);
    }
}

// The words are case-sensitive and differ from the enum names in places: "animation" means anim,
// while "anim" itself is unknown. The function reports an unknown word as nullopt, and it is the
// object line that turns this into other.
TEST(SaveReader, KindWords) {
    const std::pair<const char*, std::optional<ObjectKind>> cases[] = {
        {"level", ObjectKind::level},   {"animation", ObjectKind::anim},  {"active_animation", ObjectKind::active_anim},
        {"area", ObjectKind::area},     {"item", ObjectKind::item},       {"actor", ObjectKind::actor},
        {"weapon", ObjectKind::weapon}, {"ambient", ObjectKind::ambient}, {"other", ObjectKind::other},
        {"Area", std::nullopt},         {"", std::nullopt},               {"anim", std::nullopt},
    };
    for (const auto& [word, kind] : cases) EXPECT_EQ(world::parseObjectKindName(word), kind) << word;
}

TEST(SaveReader, FilesAreReadUpToTheirLimit) {
    testing::TempDir dir;
    auto missing = world::readSaveFile(dir.file("none.hvsave"), "");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), Error::FileNotFound);
    const std::string head = "HVSAVE 1\ncurrent a\nworld a\nend\n";
    // One byte past the limit is enough for FileTooBig, even though the text at the start is a
    // valid save.
    testing::writeSparseFile(dir.file("big.hvsave"), head, world::kSaveFileLimit + 1);
    auto big = world::readSaveFile(dir.file("big.hvsave"), "");
    ASSERT_FALSE(big);
    EXPECT_EQ(big.error(), Error::FileTooBig);
    // Exactly the limit is read (the rest of it is zero bytes on one line).
    testing::writeSparseFile(dir.file("full.hvsave"), head, world::kSaveFileLimit);
    EXPECT_TRUE(world::readSaveFile(dir.file("full.hvsave"), ""));
}

}  // namespace
}  // namespace halvren
