#pragma once

// What the actor natives share: finding their actor, telling argument kinds
// apart and keeping a text past the call in the World.

#include <cstdint>
#include <string_view>

#include "base/result.h"
#include "script/runtime/object.h"
#include "script/value.h"
#include "world/state/object_tests.h"
#include "world/state/world.h"

namespace halvren::world {

using state::isActor;

inline bool argIs(const script::ScriptValue* args, std::uint32_t count, std::uint32_t index, script::ValueKind kind) {
    return index < count && args[index].kind == kind;
}
inline bool isIntArg(const script::ScriptValue* args, std::uint32_t count, std::uint32_t index) {
    return argIs(args, count, index, script::ValueKind::int_);
}
inline bool isTextArg(const script::ScriptValue* args, std::uint32_t count, std::uint32_t index) {
    return argIs(args, count, index, script::ValueKind::string);
}
// The argument is the int 1.
inline bool isIntOne(const script::ScriptValue* args, std::uint32_t count, std::uint32_t index) {
    return isIntArg(args, count, index) && args[index].payload.i == 1;
}

// The actor a text first argument names; a miss is not counted. None for a
// first argument of another kind or an object that is not an actor.
script::runtime::ScriptObject* namedActor(script::runtime::ScriptRuntime& runtime, const script::ScriptValue* args,
                                          std::uint32_t count);
// The actor of argToObject: a miss counts in the World's unknown names.
script::runtime::ScriptObject* argActor(state::World& world, script::runtime::ScriptRuntime& runtime,
                                        const script::ScriptValue* args, std::uint32_t count);

// A copy in the World's arena, which lives as long as the World: a script
// text, a joined text or a recompiled constant may go before the actor does.
Result<std::string_view> keepText(state::World& world, std::string_view text);

inline Result<script::ScriptValue> answerZero() { return script::ScriptValue::ofInt(0); }

}  // namespace halvren::world
