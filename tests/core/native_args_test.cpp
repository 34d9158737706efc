#include "core/natives/native_args.h"

#include <gtest/gtest.h>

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
    const Case cases[] = {
        {ScriptValue::ofInt(-7), -7, -7.0f, ""},
        {ScriptValue::ofFloat(-2.7f), -2, -2.7f, ""},
        {ScriptValue::ofFloat(3.9f), 3, 3.9f, ""},
        {ScriptValue::ofFloat(1e30f), 0, 1e30f, ""},
        {ScriptValue::ofString(" 12 "), 12, 12.0f, " 12 "},
        {ScriptValue::ofString("12a"), 0, 0.0f, "12a"},
        {ScriptValue::ofString(" 2.5"), 0, 2.5f, " 2.5"},
        {ScriptValue::ofString("\t3"), 0, 0.0f, "\t3"},
        {ScriptValue::ofString(""), 0, 0.0f, ""},
        {ScriptValue::ofBool(true), 1, 1.0f, ""},
        {ScriptValue::nil(), 0, 0.0f, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(argInt(&c.value, 1, 0), c.asInt) << c.asText;
        EXPECT_FLOAT_EQ(argFloat(&c.value, 1, 0), c.asFloat) << c.asText;
        EXPECT_EQ(argText(&c.value, 1, 0), c.asText);
    }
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
    const Case cases[] = {
        {ScriptValue::ofString("this"), true},  {ScriptValue::ofString("THIS"), true},
        {ScriptValue::ofString("This "), false}, {ScriptValue::ofString("thi"), false},
        {ScriptValue::ofInt(4), false},
    };
    for (const Case& c : cases) EXPECT_EQ(isThisWord(&c.value, 1), c.isThis);
    EXPECT_FALSE(isThisWord(nullptr, 0));
}

}  // namespace
}  // namespace halvren::core
