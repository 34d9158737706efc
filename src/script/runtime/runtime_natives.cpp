/*
 * Supplies the bodies of a handful of built-in script functions: printing, turning values into
 * text, comparing strings and asking about objects. Each body has the same NativeFunction shape
 * and reads its arguments leniently, so a missing or wrongly typed argument becomes empty text or
 * a plain 0 instead of a fault. At the end, registerRuntimeNatives pairs these bodies, and the
 * battle variable and event ones, with their script names.
 */
#include <string>

#include "base/log.h"
#include "base/text.h"
#include "script/runtime/native_bodies.h"
#include "script/runtime/object.h"
#include "script/runtime/trait_calls.h"

namespace halvren::script::runtime {

namespace {

// The view points at the argument's own text, without a copy. A missing argument and one of
// another kind both read as empty, so a caller cannot tell them apart.
std::string_view argText(const ScriptValue* args, std::uint32_t count, std::uint32_t i) {
    return i < count && args[i].kind == ValueKind::string ? args[i].payload.s : std::string_view();
}

Result<ScriptValue> nativePrint(void*, ScriptRuntime&, ScriptObject* self, const ScriptValue* args, std::uint32_t count) {
    // Leaves before any text is built when info lines are off; the result is 0 either way.
    if (logLevel() < LogLevel::info) return ScriptValue::ofInt(0);
    std::string_view name = self != nullptr ? self->name : std::string_view();
    // Each argument gets a log line of its own: print(1, 2) writes two, and print() none.
    for (std::uint32_t i = 0; i < count; ++i) {
        std::string line = text::cat(name, ": print ");
        script::writeValue(line, args[i]);
        logInfo(line);
    }
    return ScriptValue::ofInt(0);
}

Result<ScriptValue> nativeStr(void*, ScriptRuntime& runtime, ScriptObject*, const ScriptValue* args, std::uint32_t count) {
    if (count == 0 || args[0].kind == ValueKind::nil) return ScriptValue::ofString("nil");
    if (args[0].kind != ValueKind::list && args[0].kind != ValueKind::map) return valueToText(args[0], runtime.scratch);
    // A list's text can be far larger than the list: it counts as it is made.
    std::string out;
    script::writeValue(out, args[0]);
    // The budget is asked before the copy goes into the arena. The copy is needed because `out`
    // ends with this function while the returned value still refers to the text.
    HV_TRY(reserveScriptBytes(runtime, nullptr, out.size()));
    return ScriptValue::ofString(runtime.scratch.copyText(out));
}

Result<ScriptValue> nativeEqualsIgnoreCase(void*, ScriptRuntime&, ScriptObject*, const ScriptValue* args, std::uint32_t count) {
    return ScriptValue::ofInt(text::equalsNoCase(argText(args, count, 0), argText(args, count, 1)) ? 1 : 0);
}

Result<ScriptValue> nativeStricmp(void*, ScriptRuntime&, ScriptObject*, const ScriptValue* args, std::uint32_t count) {
    std::string_view a = argText(args, count, 0);
    std::string_view b = argText(args, count, 1);
    const std::size_t shared = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < shared; ++i) {
        // Bytes compare as unsigned, so those above 127 sort after ASCII. "abc" against "ABD"
        // differs at the third byte: 99 - 100 gives -1.
        auto x = static_cast<unsigned char>(text::lowerAscii(a[i]));
        auto y = static_cast<unsigned char>(text::lowerAscii(b[i]));
        if (x != y) return ScriptValue::ofInt(static_cast<int>(x) - static_cast<int>(y));
    }
    // With the shared part equal, the shorter text sorts first: "ab" against "abcd" gives 2 - 4 =
    // -2.
    return ScriptValue::ofInt(static_cast<std::int32_t>(static_cast<std::int64_t>(a.size()) - static_cast<std::int64_t>(b.size())));
}

Result<ScriptValue> nativeGetName(void*, ScriptRuntime&, ScriptObject* self, const ScriptValue*, std::uint32_t) {
    return ScriptValue::ofString(self != nullptr ? self->name : std::string_view());
}

// A miss is not counted: the question is whether the object exists.
Result<ScriptValue> nativeIsObject(void*, ScriptRuntime& runtime, ScriptObject*, const ScriptValue* args,
                                   std::uint32_t count) {
    return ScriptValue::ofInt(objectByName(runtime, argText(args, count, 0)) != nullptr ? 1 : 0);
}

// Only a reference to an object of this level counts, never a name.
Result<ScriptValue> nativeIsHere(void*, ScriptRuntime&, ScriptObject*, const ScriptValue* args, std::uint32_t count) {
    // An empty qualifier marks an object of this level; the null test must come before it is read.
    const bool here = count > 0 && args[0].kind == ValueKind::object && args[0].payload.object != nullptr &&
                      args[0].payload.object->qualifier.empty();
    return ScriptValue::ofInt(here ? 1 : 0);
}

}  // namespace

void registerRuntimeNatives() {
    addNativeBodies({
        {"s_stricmp", nativeStricmp},
        {"EqualsIgnoreCase", nativeEqualsIgnoreCase},
        {"print", nativePrint},
        {"GetName", nativeGetName},
        {"IsObject", nativeIsObject},
        {"IsHere", nativeIsHere},
        {"str", nativeStr},
        {"BattleGetVar", nativeBattleGetVar},
        {"BattleSetVar", nativeBattleSetVar},
        {"BattleAddVar", nativeBattleAddVar},
        {"Subscribe", nativeSubscribe},
        {"Unsubscribe", nativeUnsubscribe},
        {"Emit", nativeEmit},
    });
}

}  // namespace halvren::script::runtime
