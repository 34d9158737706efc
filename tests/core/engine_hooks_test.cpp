/*
 * Checks the answers the engine gives to scripts: which fields a block kind has, which id an
 * action word stands for, how loosely typed parameters are read, and which tile lies at an offset
 * from a turned figure. Most checks are tables of cases run through one loop, with the input
 * printed on failure where it helps. The rows for the action test are built on the spot and passed
 * in as a view.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "core/hooks/engine_hooks.h"

namespace halvren::core {
namespace {

using script::ScriptValue;

TEST(EngineHooks, HostKindSchemaAnswers) {
    // The four answers differ: a known field, a known kind without that field, a kind that accepts
    // any field, and an unknown kind. Kinds match by exact case, so "Fighter" is as unknown as
    // "dragon".
    struct Case {
        std::string_view kind, field;
        FieldAnswer answer;
        script::VarKind varKind;
    } cases[] = {
        {"fighter", "hp", FieldAnswer::field, script::VarKind::int_},
        {"hero", "battle_class", FieldAnswer::field, script::VarKind::any},
        {"fighter", "actRot", FieldAnswer::noSuchField, {}},
        {"Fighter", "hp", FieldAnswer::none, {}},
        {"scene", "anything", FieldAnswer::any, {}},
        {"ai_profile", "hp", FieldAnswer::any, {}},
        {"battle", "fov", FieldAnswer::field, script::VarKind::float_},
        {"obstacle", "tile", FieldAnswer::field, script::VarKind::any},
        {"look", "walk", FieldAnswer::field, script::VarKind::any},
        {"weapon", "kind", FieldAnswer::noSuchField, {}},
        {"dragon", "hp", FieldAnswer::none, {}},
    };
    for (const Case& c : cases) {
        const FieldDescription d = hostKindSchema(c.kind, c.field);
        EXPECT_EQ(d.answer, c.answer) << c.kind << " " << c.field;
        // The field pointer is set for the answer `field` and null for the other three, so a
        // caller must look at the answer before following it.
        if (c.answer == FieldAnswer::field) {
            ASSERT_NE(d.field, nullptr);
            EXPECT_EQ(d.field->kind, c.varKind) << c.kind << " " << c.field;
        } else {
            EXPECT_EQ(d.field, nullptr);
        }
    }
    EXPECT_EQ(hostKindSchema("battle", "transform").field->rowLink, true);
    EXPECT_EQ(hostKindSchema("level", "dialog").field->names, script::SigilKind::dialog);
}

TEST(EngineHooks, ActionIds) {
    // The words "none" and "walk" have fixed answers, 0 and -1, that come before the rows. The
    // WALK row with id 9 is there to show that just the exact lower-case word is special.
    rules::ActionRow rows[3];
    rows[0].name = "Take";
    rows[0].classicId = 4;
    rows[1].name = "WALK";
    rows[1].classicId = 9;
    rows[2].name = "";
    rows[2].classicId = 11;
    const rules::RowView<rules::ActionRow> view{rows, 3};
    EXPECT_EQ(actionIdOf("none", view), 0);
    EXPECT_EQ(actionIdOf("walk", view), -1);
    EXPECT_EQ(actionIdOf("WALK", view), 9);  // not the exact word: a row
    EXPECT_EQ(actionIdOf("take", view), 4);
    // An empty word is looked up like any other and finds the row with the empty name.
    EXPECT_EQ(actionIdOf("", view), 11);
    EXPECT_FALSE(actionIdOf("Talk", view));
    // Only action and action<digit> names are asked, in any case.
    EXPECT_EQ(actionIdHook(nullptr, "Action2", "walk"), -1);
    EXPECT_EQ(actionIdHook(nullptr, "ACTION", "none"), 0);
    EXPECT_FALSE(actionIdHook(nullptr, "action10", "walk"));
    EXPECT_FALSE(actionIdHook(nullptr, "actionx", "walk"));
    EXPECT_FALSE(actionIdHook(nullptr, "verb", "walk"));
}

TEST(EngineHooks, AbilityTableInIndexOrder) {
    EXPECT_EQ(kAbilityRows.size(), 17u);
    EXPECT_EQ(kAbilityRows[0].name, "DoubleTurn");
    EXPECT_EQ(kAbilityRows[5].foundationNames[1], "OnDodge");
    EXPECT_EQ(kAbilityRows[6].foundationNames[0], "CanUse");
    EXPECT_EQ(kAbilityRows[16].name, "BattleOnly");
    // Adds one for each row with a second foundation name; the row at index 5 is one of the two.
    int two = 0;
    for (const AbilityRow& row : kAbilityRows) two += !row.foundationNames[1].empty();
    EXPECT_EQ(two, 2);
}

TEST(EngineHooks, ParameterReading) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Integers and floats are read by separate rules. Text must be a whole number once the blanks
    // around it are gone, so "1.5" gives a float but no int and "4x" gives neither. A float is cut
    // toward zero, -2.9 to -2, and NaN or 1e19 gives no int.
    struct Case {
        ScriptValue value;
        std::optional<std::int32_t> asInt;
        float asFloat;
    } cases[] = {
        {ScriptValue::ofInt(-7), -7, -7.0f},
        {ScriptValue::ofFloat(-2.9f), -2, -2.9f},
        {ScriptValue::ofFloat(nan), std::nullopt, nan},
        {ScriptValue::ofFloat(1e19f), std::nullopt, 1e19f},
        {ScriptValue::ofString(" 42 "), 42, 42.0f},
        {ScriptValue::ofString("4x"), std::nullopt, 0.0f},
        {ScriptValue::ofString("1.5"), std::nullopt, 1.5f},
        {ScriptValue::ofBool(true), 1, 1.0f},
        {ScriptValue::nil(), std::nullopt, 0.0f},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(paramAsInt(&c.value), c.asInt);
        const float f = paramAsFloat(&c.value);
        // NaN is unequal to itself, so an equality check could not confirm it.
        if (std::isnan(c.asFloat)) EXPECT_TRUE(std::isnan(f));
        else EXPECT_FLOAT_EQ(f, c.asFloat);
    }
    EXPECT_FALSE(paramAsInt(nullptr));
    EXPECT_EQ(paramAsFloat(nullptr), 0.0f);
    const ScriptValue text = ScriptValue::ofString("roll");
    const ScriptValue number = ScriptValue::ofInt(3);
    EXPECT_EQ(paramAsText(&text), "roll");
    // A number is not turned into text; it reads as empty, just as a null parameter does.
    EXPECT_EQ(paramAsText(&number), "");
    EXPECT_EQ(paramAsText(nullptr), "");
}

TEST(EngineHooks, RelativeTileTurnsWithFacingAndGrid) {
    const float pi = 3.14159265f;
    // The grid's rotation is taken off the facing and the rest is rounded to quarter turns. At 0,
    // ahead is +x and right is +y, so (10, 20) gives (10+2, 20+1). After one quarter turn ahead is
    // +y and right is -x, giving (10-1, 20+2). A facing that is not finite, or is huge, counts as
    // no turn.
    struct Case {
        float facing, rotation;
        Tile expected;  // one right, two ahead of (10, 20)
    } cases[] = {
        {0.0f, 0.0f, {12, 21}},
        {pi / 2, 0.0f, {9, 22}},
        {pi, 0.0f, {8, 19}},
        {-pi / 2, 0.0f, {11, 18}},
        {pi / 2, pi / 2, {12, 21}},
        {pi / 4, 0.0f, {9, 22}},  // a half rounds away from zero
        {std::numeric_limits<float>::quiet_NaN(), 0.0f, {12, 21}},
        {std::numeric_limits<float>::infinity(), 0.0f, {12, 21}},
        {3e38f, 0.0f, {12, 21}},
    };
    for (const Case& c : cases) EXPECT_EQ(relativeTile({10, 20}, c.facing, c.rotation, 1, 2), c.expected) << c.facing;
}

TEST(EngineHooks, TargetLine) {
    std::string log;
    // Each call appends one indented line, so the second must leave the first in place.
    logTargetLine(log, "a", "b");
    logTargetLine(log, "guard", "-");
    EXPECT_EQ(log, "  a: target b\n  guard: target -\n");
}

}  // namespace
}  // namespace halvren::core
