/*
 * Checks how script values convert to a declared kind, how an object's variables are added and
 * found, and how the accessors for particular variable names read and write them. Most results are
 * compared as text through valueString, with the kind checked apart where text would hide it.
 * Interned names and the project mode are not tied to an object, so they carry over from one
 * object, and one test, to the next.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "rules/rules.h"
#include "script/runtime/object.h"
#include "script/runtime/runtime.h"
#include "support/script_rig.h"

namespace halvren::script::runtime {
namespace {

using test::valueString;

// The suffix " s" marks a result of string kind, which the printed text alone would not prove. The
// arena ends with this call, so the result is turned into a std::string before returning.
std::string coerced(const ScriptValue& value, VarKind kind) {
    Arena arena;
    auto result = coerceValue(value, kind, arena);
    return result ? valueString(*result) + (result->kind == ValueKind::string ? " s" : "") : "error";
}

// Text does not convert to int: "42" gives 0 there but 42 as a float. Floats lose their fraction
// toward zero, so -3.9 gives -3, and NaN or a value beyond the int range gives 0. C++ leaves a
// direct cast of those undefined, so the range test has to come before the cast.
TEST(ScriptObjects, CoerceByKind) {
    ScriptObject door;
    door.name = "Door";
    struct Case {
        ScriptValue value;
        VarKind kind;
        const char* out;
    } cases[] = {
        {ScriptValue::ofString("42"), VarKind::int_, "0"},
        {ScriptValue::ofString("42"), VarKind::float_, "42"},
        {ScriptValue::ofString(" 4.5 "), VarKind::float_, "4.5"},
        {ScriptValue::ofString("x"), VarKind::float_, "0"},
        {ScriptValue::ofString("42"), VarKind::bool_, "true"},
        {ScriptValue::nil(), VarKind::string, "\"\" s"},
        {referenceTo(door), VarKind::object, "\"Door\" s"},
        {ScriptValue::ofFloat(-3.9f), VarKind::int_, "-3"},
        {ScriptValue::ofFloat(NAN), VarKind::int_, "0"},
        {ScriptValue::ofFloat(1e20f), VarKind::int_, "0"},
        {ScriptValue::ofFloat(4294967297.0f), VarKind::int_, "0"},
        {ScriptValue::ofBool(true), VarKind::int_, "1"},
        {ScriptValue::ofBool(true), VarKind::string, "\"true\" s"},
        {ScriptValue::ofFloat(2.5f), VarKind::string, "\"2.5\" s"},
        {ScriptValue::ofInt(7), static_cast<VarKind>(6), "\"7\" s"},
        {ScriptValue::ofInt(7), static_cast<VarKind>(12), "true"},  // low three bits: bool
        {ScriptValue::ofString("k"), VarKind::any, "\"k\" s"},
    };
    for (const auto& c : cases) EXPECT_EQ(coerced(c.value, c.kind), c.out) << valueString(c.value) << " " << int(c.kind);
}

TEST(ScriptObjects, VariablesAreAddOnlyAndOrdered) {
    ScriptObject object;
    ASSERT_TRUE(setObjectVar(object, "hp", {ScriptValue::ofInt(3), VarKind::int_}));
    // Setting an existing name succeeds but changes neither value nor kind, so a true result does
    // not mean the value was stored.
    ASSERT_TRUE(setObjectVar(object, "hp", {ScriptValue::ofString("x"), VarKind::string}));
    for (int i = 0; i < 40; ++i) ASSERT_TRUE(setObjectVar(object, "v" + std::to_string(i), {ScriptValue::ofInt(i), VarKind::int_}));
    // Dereferencing the lookup is allowed because setting the variable has interned its name.
    VarSlot* hp = findObjectVariable(object, *lookupSymbol("hp"));
    ASSERT_NE(hp, nullptr);
    EXPECT_EQ(valueString(hp->value), "3");
    EXPECT_EQ(hp->kind, VarKind::int_);
    EXPECT_EQ(object.vars.count(), 41u);
    EXPECT_EQ(symbolName(object.vars.keyAt(0)), "hp");
    // hp plus forty more makes 41, so v39 sits at index 40: insertion order survives growth, and
    // the refused second hp took no place.
    EXPECT_EQ(symbolName(object.vars.keyAt(40)), "v39");
    for (int i = 0; i < 40; ++i) {
        VarSlot* slot = findObjectVariable(object, *lookupSymbol("v" + std::to_string(i)));
        ASSERT_NE(slot, nullptr);
        EXPECT_EQ(slot->value.payload.i, i);
    }
}

TEST(ScriptObjects, SetPositionByDeclaredKind) {
    ScriptObject object;
    ASSERT_TRUE(setObjectVar(object, "x", {ScriptValue::ofInt(0), VarKind::int_}));
    ASSERT_TRUE(setObjectVar(object, "y", {ScriptValue::ofFloat(0), VarKind::float_}));
    ASSERT_TRUE(setObjectVar(object, "z", {ScriptValue::ofString(""), VarKind::string}));
    setPosition(object, {3.9f, 3.9f, 3.9f});
    EXPECT_EQ(valueString(xSlot(object)->value), "3");
    EXPECT_EQ(xSlot(object)->value.kind, ValueKind::int_);
    EXPECT_FLOAT_EQ(ySlot(object)->value.payload.f, 3.9f);
    // z was declared a string, yet it now holds a raw float. Only the int variable converts the
    // coordinate, from 3.9 to 3.
    EXPECT_EQ(zSlot(object)->value.kind, ValueKind::float_);
    Point3 p = positionOf(object);
    EXPECT_FLOAT_EQ(p.x, 3.0f);
    EXPECT_FLOAT_EQ(p.z, 3.9f);
    ScriptObject bare;
    setPosition(bare, {1, 2, 3});  // missing variables are skipped
    EXPECT_EQ(bare.vars.count(), 0u);
    // A missing coordinate reads as 0.
    EXPECT_FLOAT_EQ(positionOf(bare).y, 0.0f);
}

TEST(ScriptObjects, CountAndPlaceSetters) {
    ScriptObject object;
    ASSERT_TRUE(setObjectVar(object, "count", {ScriptValue::ofString("few"), VarKind::string}));
    ASSERT_TRUE(setObjectVar(object, "place", {ScriptValue::ofFloat(0), VarKind::float_}));
    VarSlot* count = setCountValue(object, 5);
    ASSERT_NE(count, nullptr);
    // The string variable keeps its text, but its slot is still returned. A non-null result means
    // the variable exists, not that the number was written; only a missing variable gives null.
    EXPECT_EQ(valueString(count->value), "\"few\"");
    EXPECT_EQ(valueString(setPlaceValue(object, 11)->value), "11");
    EXPECT_EQ(setPlaceValue(object, 11)->value.kind, ValueKind::float_);
    ScriptObject bare;
    EXPECT_EQ(setCountValue(bare, 1), nullptr);
}

TEST(ScriptObjects, AccessorsBeforeTheNameIsInterned) {
    // A name no script has interned yet: none, and nothing cached.
    ScriptObject object;
    // This needs a process in which nothing has interned the name yet. A test that sets this
    // variable earlier would make the assertion on lookupSymbol below fail.
    EXPECT_EQ(framesPerSecondSlot(object), nullptr);
    EXPECT_EQ(framesPerSecondValue(object), 0);
    // The two reads above must not intern the name themselves.
    ASSERT_FALSE(lookupSymbol("frames_per_second").has_value());
    ASSERT_TRUE(setObjectVar(object, "frames_per_second", {ScriptValue::ofInt(24), VarKind::int_}));
    // The accessor failed a moment ago and must now succeed, so a miss may not be remembered.
    ASSERT_NE(framesPerSecondSlot(object), nullptr);
    EXPECT_EQ(framesPerSecondValue(object), 24);
    // The cached index goes stale on another object; the map search finds it.
    ScriptObject other;
    // This puts the wanted variable at index 1, while the first object has it at index 0.
    ASSERT_TRUE(setObjectVar(other, "a", {ScriptValue::ofInt(1), VarKind::int_}));
    ASSERT_TRUE(setObjectVar(other, "frames_per_second", {ScriptValue::ofString(" 12 "), VarKind::string}));
    // Unlike coercion to int, this accessor reads a number out of text, spaces included.
    EXPECT_EQ(framesPerSecondValue(other), 12);
    // Going back matters too: index 1 would lie past this object's only variable.
    EXPECT_EQ(framesPerSecondValue(object), 24);
}

TEST(ScriptObjects, ExplodableOnlyInProjectMode) {
    ScriptObject object;
    ASSERT_TRUE(setObjectVar(object, "explodable", {ScriptValue::ofString(" 7 "), VarKind::string}));
    // The mode is global, so it is switched on after the last assertion that could leave the test
    // early, and the switch back below is always reached.
    rules::setProjectMode(true);
    EXPECT_EQ(isExplodable(object), std::optional<bool>(true));
    ScriptObject bare;
    // A missing variable gives no answer, which differs from false, even in project mode.
    EXPECT_EQ(isExplodable(bare), std::nullopt);
    rules::setProjectMode(false);
    EXPECT_EQ(isExplodable(object), std::nullopt);
}

TEST(ScriptObjects, MeshmorphNameOnlyOfAString) {
    ScriptObject object;
    EXPECT_EQ(meshmorphName(object), "");
    ASSERT_TRUE(setObjectVar(object, "meshmorph", {ScriptValue::ofInt(3), VarKind::any}));
    EXPECT_EQ(meshmorphName(object), "");
    // A new object is needed, since setting meshmorph again on the first would leave the 3 in
    // place.
    ScriptObject named;
    ASSERT_TRUE(setObjectVar(named, "meshmorph", {ScriptValue::ofString("wolf"), VarKind::string}));
    EXPECT_EQ(meshmorphName(named), "wolf");
}

TEST(ScriptObjects, ValueToText) {
    Arena arena;
    EXPECT_EQ(valueToText(ScriptValue::nil(), arena)->payload.s, "");
    EXPECT_EQ(valueToText(ScriptValue::ofBool(false), arena)->payload.s, "false");
    EXPECT_EQ(valueToText(ScriptValue::ofInt(-12), arena)->payload.s, "-12");
    ScriptValue items[] = {ScriptValue::ofInt(1), ScriptValue::ofString("a")};
    // Strings inside a list keep their quotes in the text.
    EXPECT_EQ(valueToText(ScriptValue::ofList(items, 2), arena)->payload.s, "[1, \"a\"]");
}

}  // namespace
}  // namespace halvren::script::runtime
