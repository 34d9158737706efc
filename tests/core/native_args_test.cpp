/*
 * Checks the helpers through which natives read their raw arguments, given as a pointer, a count
 * and, for the value readers, an index. Each test drives a helper with a table of values and
 * compares what comes back, including the fallback for a wrong kind or a missing argument. The
 * object lookups also write to their World: a name that finds nothing is tallied in
 * unknown_name_counts. The tests compare that whole map, so adding a row that misses means
 * changing the expected counts as well.
 */
#include "core/natives/native_args.h"

#include <gtest/gtest.h>

#include "script/runtime/object.h"
#include "script/runtime/runtime.h"
#include "support/script_rig.h"
#include "world/state/world.h"

namespace halvren::core {
namespace {

using script::ScriptValue;

TEST(NativeArgs, ReadersConvertEveryKind) {
    struct Case {
        ScriptValue value;
        std::int32_t asInt;
        float asFloat;
        const char* asText;
    };
    // The int and float readers judge a text separately: " 2.5" is 2.5 as a float but 0 as an int,
    // because the dot spoils the int. Floats are cut toward zero (-2.7 gives -2), and 1e30, far
    // beyond 32 bits, gives 0. Spaces around a number are skipped but a tab is not. A value that
    // is not a string reads as the empty text.
    const Case cases[] = {
        {ScriptValue::ofInt(-7), -7, -7.0f, ""},
        {ScriptValue::ofFloat(-2.7f), -2, -2.7f, ""},
        {ScriptValue::ofFloat(3.9f), 3, 3.9f, ""},
        {ScriptValue::ofFloat(1e30f), 0, 1e30f, ""},
        {ScriptValue::ofString(" 12 "), 12, 12.0f, " 12 "},
        {ScriptValue::ofString("12a"), 0, 0.0f, "12a"},
        {ScriptValue::ofString(" 2.5"), 0, 2.5f, " 2.5"},
        {ScriptValue::ofString("\t3"), 0, 0.0f, "\t3"},
        // Only a sign, digits, one dot and an exponent make a number.
        {ScriptValue::ofString("+1.5e2"), 0, 150.0f, "+1.5e2"},
        {ScriptValue::ofString("-.5"), 0, -0.5f, "-.5"},
        {ScriptValue::ofString("nan"), 0, 0.0f, "nan"},
        {ScriptValue::ofString("inf"), 0, 0.0f, "inf"},
        {ScriptValue::ofString("-infinity"), 0, 0.0f, "-infinity"},
        {ScriptValue::ofString("1e"), 0, 0.0f, "1e"},
        {ScriptValue::ofString("1.2.3"), 0, 0.0f, "1.2.3"},
        {ScriptValue::ofString(""), 0, 0.0f, ""},
        {ScriptValue::ofBool(true), 1, 1.0f, ""},
        {ScriptValue::nil(), 0, 0.0f, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(argInt(&c.value, 1, 0), c.asInt) << c.asText;
        EXPECT_FLOAT_EQ(argFloat(&c.value, 1, 0), c.asFloat) << c.asText;
        EXPECT_EQ(argText(&c.value, 1, 0), c.asText);
    }
    // The count is 1, so indexes 1 and 3 lie past the end and must give zero without touching
    // memory behind the value. With a count of 0 even a null pointer is allowed.
    const ScriptValue one = ScriptValue::ofInt(5);
    EXPECT_EQ(argInt(&one, 1, 1), 0);
    EXPECT_EQ(argFloat(&one, 1, 3), 0.0f);
    EXPECT_EQ(argText(nullptr, 0, 0), "");
}

TEST(NativeArgs, TheWordThis) {
    struct Case {
        ScriptValue value;
        bool isThis;
    };
    // The whole text must match, in either case: a trailing space or a missing letter already
    // makes it an ordinary name.
    const Case cases[] = {
        {ScriptValue::ofString("this"), true},  {ScriptValue::ofString("THIS"), true},
        {ScriptValue::ofString("This "), false}, {ScriptValue::ofString("thi"), false},
        {ScriptValue::ofInt(4), false},
    };
    for (const Case& c : cases) EXPECT_EQ(isThisWord(&c.value, 1), c.isThis);
    EXPECT_FALSE(isThisWord(nullptr, 0));
}

TEST(NativeArgs, ArgToObjectCountsEachMissedName) {
    world::state::World world;
    script::runtime::ScriptRuntime& runtime = *world.runtime;
    auto door = runtime.createObject("Door1", nullptr);
    ASSERT_TRUE(door);
    const ScriptValue ref = script::runtime::referenceTo(**door);
    struct Case {
        ScriptValue arg;
        // When false, the pointer still refers to a value but the count passed is 0, so the helper
        // has to go by the count.
        bool hasArg;
        bool found;
    };
    const Case cases[] = {
        {ScriptValue::ofString("Door1"), true, true},
        {ScriptValue::ofString("DOOR1"), true, true},
        {ScriptValue::ofString("Window"), true, false},
        {ScriptValue::ofString("window"), true, false},
        {ScriptValue::ofString("Window"), true, false},
        {ref, true, false},  // a reference is not a name
        {ScriptValue::ofInt(3), true, false},
        {{}, false, false},
    };
    for (const Case& c : cases) {
        script::runtime::ScriptObject* got = argToObject(&world, runtime, &c.arg, c.hasArg ? 1 : 0);
        EXPECT_EQ(got, c.found ? *door : nullptr) << test::valueString(c.arg);
    }
    // Names are counted as written; a reference, an int and no argument all
    // name the empty text.
    const std::unordered_map<std::string, std::uint32_t> expected{{"Window", 2}, {"window", 1}, {"", 3}};
    // The two spellings of Door1 were both found, so they leave no entry; the map holds misses
    // alone.
    EXPECT_EQ(world.unknown_name_counts, expected);

    // The copy of a name outlives the text it came from.
    std::string transient = "Ghost";
    const ScriptValue ghost = ScriptValue::ofString(transient);
    EXPECT_EQ(argToObject(&world, runtime, &ghost, 1), nullptr);
    transient.assign("XXXXX");
    EXPECT_EQ(world.unknown_name_counts.at("Ghost"), 1u);

    // Without a world nothing is counted.
    world.unknown_name_counts.clear();
    // The map was cleared just before, so it stays empty only if this miss, which still gives
    // nullptr, adds nothing.
    EXPECT_EQ(argToObject(nullptr, runtime, &ghost, 1), nullptr);
    EXPECT_TRUE(world.unknown_name_counts.empty());
}

TEST(NativeArgs, ThisStandsForSelfElseTheNamedObject) {
    world::state::World world;
    script::runtime::ScriptRuntime& runtime = *world.runtime;
    auto self = runtime.createObject("Sword", nullptr);
    auto other = runtime.createObject("Shield", nullptr);
    // The trailing space is part of this object's name. It proves that a near miss of the word
    // goes on to the lookup by name instead of standing for self.
    auto named = runtime.createObject("this ", nullptr);
    ASSERT_TRUE(self && other && named);
    struct Case {
        const char* arg;
        script::runtime::ScriptObject* expected;
    };
    const Case cases[] = {
        {"this", *self}, {"THIS", *self}, {"tHiS", *self}, {"Shield", *other},
        {"this ", *named}, {"thi", nullptr}, {"", nullptr},
    };
    for (const Case& c : cases) {
        const ScriptValue arg = ScriptValue::ofString(c.arg);
        EXPECT_EQ(thisOrArgObject(&world, runtime, *self, &arg, 1), c.expected) << '"' << c.arg << '"';
    }
    // Each of the two failing rows is tallied once. The rows answered by self, Shield or the
    // object with the space add nothing.
    const std::unordered_map<std::string, std::uint32_t> expected{{"thi", 1}, {"", 1}};
    EXPECT_EQ(world.unknown_name_counts, expected);
}

}  // namespace
}  // namespace halvren::core
