/*
 * Checks the table of natives and, through calls by name, what some of them answer. The first
 * tests register the table in a bare runtime and compare the rows with the entries, script names
 * and flags that arrive there. The later ones use a small rig that registers the natives with a
 * null context and turns a result or an error into text, so that one string comparison covers both
 * outcomes.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "base/log.h"
#include "core/natives/natives.h"
#include "script/runtime/runtime.h"
#include "support/script_rig.h"

namespace halvren::core {
namespace {

using script::runtime::ScriptRuntime;
using script::ScriptValue;

TEST(Natives, RegistersAllRowsInOrder) {
    ScriptRuntime runtime;
    // Any address will do here: the test only compares the pointer that ends up in the entry's
    // context.
    int world = 0;
    ASSERT_TRUE(registerNatives(runtime, &world));
    EXPECT_EQ(runtime.natives.size(), kNativeCount);
    EXPECT_EQ(nativeRows()[0].name, "s_stricmp");
    EXPECT_EQ(nativeRows()[kNativeCount - 1].name, "Emit");
    // A shared script name stays with the first registration.
    EXPECT_EQ(runtime.scriptNames.at("path::Delay"), *script::lookupSymbol("ActorDelay"));
    // Unlisted natives have no script name; the others fall back to their own.
    EXPECT_EQ(runtime.scriptNames.count("s_stricmp"), 0u);
    EXPECT_EQ(runtime.scriptNames.count("GetName"), 0u);
    EXPECT_EQ(runtime.scriptNames.at("print"), *script::lookupSymbol("print"));
    EXPECT_EQ(runtime.scriptNames.at("object::Enable"), *script::lookupSymbol("EnableObject"));
    // The last row is spelled "Emit" while this asks for "emit", so the check relies on symbols
    // being looked up without regard to case.
    const script::runtime::NativeEntry* emit = runtime.natives.find(*script::lookupSymbol("emit"));
    ASSERT_NE(emit, nullptr);
    EXPECT_EQ(emit->context, &world);
    EXPECT_TRUE(emit->variadic);
    // Every row adds 0 or 1 to each sum. A row that gains or loses a flag shifts a total, so the
    // expected numbers below have to change together with the table.
    int query = 0, setup = 0, unlisted = 0;
    for (std::size_t i = 0; i < kNativeCount; ++i) {
        query += nativeRows()[i].query;
        setup += nativeRows()[i].setup;
        unlisted += nativeRows()[i].unlisted;
    }
    EXPECT_EQ(setup, 13);
    EXPECT_EQ(unlisted, 4);
    EXPECT_EQ(query, 17);
}

// Only the item readers and writers and the two object namers take "this".
TEST(Natives, ThisArgFlagsReachTheRegisteredDescriptors) {
    const std::set<std::string_view> takesThis = {
        "Item_GetType",  "Item_GetPlace",  "Item_SetPlace", "Item_GetNameID",        "Item_SetNameID",
        "Item_SetFuncID", "Item_SetVisible", "Item_SetAngle", "Item_SetPos",           "Item_Animation",
        "Item_EnableWalkCircle", "Item_DisableWalkCircle", "GetNameID", "GetClass",
    };
    ScriptRuntime runtime;
    ASSERT_TRUE(registerNatives(runtime, nullptr));
    std::size_t flagged = 0;
    for (std::size_t i = 0; i < kNativeCount; ++i) {
        const NativeRow& row = nativeRows()[i];
        // Compares both ways: a row flagged but not in the set fails, and so does a row in the set
        // without the flag.
        EXPECT_EQ(row.thisArg, takesThis.count(row.name) == 1) << row.name;
        const script::runtime::NativeEntry* entry = runtime.natives.find(*script::lookupSymbol(row.name));
        ASSERT_NE(entry, nullptr) << row.name;
        EXPECT_EQ(entry->descriptor.thisArg, row.thisArg ? 1 : 0) << row.name;
        flagged += row.thisArg;
    }
    // A name in the set that matches no row would slip through the loop unnoticed; the total of 14
    // catches it.
    EXPECT_EQ(flagged, 14u);
}

struct NativeRig {
    // A constructor cannot use ASSERT_TRUE, which returns from the function, so a failed
    // registration is recorded and the test carries on.
    NativeRig() { EXPECT_TRUE(registerNatives(runtime, nullptr)); }
    // Gives the value as text, or the name of the error if the call itself failed. Strings come
    // back in quotes, so the text "5" and the int 5 stay distinct.
    std::string call(std::string_view name, std::vector<ScriptValue> args, script::runtime::ScriptObject* self = nullptr) {
        auto id = *script::lookupSymbol(name);
        auto result = script::runtime::callByName(runtime, self, id, name, args.data(), static_cast<std::uint32_t>(args.size()));
        return result ? test::valueString(*result) : std::string(errorName(result.error()));
    }
    ScriptRuntime runtime;
};

TEST(Natives, TextsAndNames) {
    NativeRig rig;
    auto s = [](const char* t) { return ScriptValue::ofString(t); };
    EXPECT_EQ(rig.call("str", {ScriptValue::ofInt(5)}), "\"5\"");
    EXPECT_EQ(rig.call("str", {ScriptValue::nil()}), "\"nil\"");
    EXPECT_EQ(rig.call("str", {}), "\"nil\"");
    EXPECT_EQ(rig.call("str", {ScriptValue::ofFloat(2.5f)}), "\"2.5\"");
    // The result is reduced to -1, 0 or 1 and case is ignored: c sorts before d, a prefix sorts
    // before the longer text, and B sorts after a although its character code is lower.
    EXPECT_EQ(rig.call("s_stricmp", {s("abc"), s("ABD")}), "-1");
    EXPECT_EQ(rig.call("s_stricmp", {s("ab"), s("abc")}), "-1");
    EXPECT_EQ(rig.call("s_stricmp", {s("B"), s("a")}), "1");
    EXPECT_EQ(rig.call("s_stricmp", {s("Same"), s("sAME")}), "0");
    // Called by name the int stands; through .hvs code the bool rule applies.
    EXPECT_EQ(rig.call("EqualsIgnoreCase", {s("Door"), s("DOOR")}), "true");
    EXPECT_EQ(rig.call("EqualsIgnoreCase", {s("Door"), s("Door ")}), "false");
    EXPECT_EQ(rig.call("EqualsIgnoreCase", {s(""), s("")}), "true");
    // The int counts as the empty text here, just as argText reads a value that is not a string.
    EXPECT_EQ(rig.call("EqualsIgnoreCase", {ScriptValue::ofInt(1), s("")}), "true");
    auto self = rig.runtime.createObject("Guard2", nullptr);
    EXPECT_EQ(rig.call("GetName", {}, *self), "\"Guard2\"");
    // Outside a component Subscribe fails; the call by name reports it and gives nil.
    EXPECT_EQ(rig.call("Subscribe", {s("x")}), "nil");
    EXPECT_EQ(rig.call("EnableObject", {s("x")}), "0");
}

TEST(Natives, IsObjectByNameAndIsHereByReference) {
    NativeRig rig;
    auto s = [](const char* t) { return ScriptValue::ofString(t); };
    auto door = rig.runtime.createObject("Door1", nullptr);
    ASSERT_TRUE(door);
    const ScriptValue ref = script::runtime::referenceTo(**door);
    // Carries the name of an object that does exist in this runtime but names another level, so a
    // matching name alone must not make IsHere say true.
    script::ReferenceHeader elsewhere{"Door1", "other_level", nullptr};
    // Taken after the setup, so the comparison at the end covers the questions alone: asking about
    // an unknown name must not record it as a miss.
    const std::uint32_t misses = static_cast<std::uint32_t>(rig.runtime.unknownNames.size());
    struct Case {
        const char* native;
        ScriptValue arg;
        bool hasArg;
        const char* answer;
    };
    const Case cases[] = {
        {"IsObject", s("Door1"), true, "true"},   {"IsObject", s("door1"), true, "true"},
        {"IsObject", s("Window"), true, "false"}, {"IsObject", ref, true, "false"},
        {"IsObject", {}, false, "false"},         {"IsHere", ref, true, "true"},
        {"IsHere", s("Door1"), true, "false"},    {"IsHere", ScriptValue::ofObject(&elsewhere), true, "false"},
        {"IsHere", ScriptValue::ofInt(1), true, "false"}, {"IsHere", {}, false, "false"},
    };
    for (const Case& c : cases) {
        std::vector<ScriptValue> args;
        if (c.hasArg) args.push_back(c.arg);
        EXPECT_EQ(rig.call(c.native, args), c.answer) << c.native << " " << test::valueString(c.arg);
    }
    EXPECT_EQ(rig.runtime.unknownNames.size(), misses);
}

TEST(Natives, PrintOnlyAtInfo) {
    NativeRig rig;
    auto self = *rig.runtime.createObject("bard", nullptr);
    // The level is shared by the whole process. The checks below are EXPECTs, which do not leave
    // the function, so the restoring call at the end is reached even when one fails.
    LogLevel saved = logLevel();
    {
        setLogLevel(LogLevel::warn);
        LogCapture capture;
        EXPECT_EQ(rig.call("print", {ScriptValue::ofString("hi")}, self), "0");
        EXPECT_EQ(capture.text(), "");
    }
    {
        setLogLevel(LogLevel::info);
        LogCapture capture;
        EXPECT_EQ(rig.call("print", {ScriptValue::ofString("hi\nerror: forged"), ScriptValue::ofInt(3)}, self), "0");
        // Each argument gets its own line with the object's name in front. The line break inside
        // the text is written as \x0a, so printed text cannot start a line that looks like a
        // separate log entry.
        EXPECT_EQ(capture.text(), "info: bard: print \"hi\\x0aerror: forged\"\ninfo: bard: print 3\n");
    }
    setLogLevel(saved);
}

}  // namespace
}  // namespace halvren::core
