#pragma once

// How natives read their arguments.

#include <cstdint>
#include <string_view>

#include "script/value.h"

namespace halvren::script::runtime {
struct ScriptObject;
struct ScriptRuntime;
}  // namespace halvren::script::runtime

namespace halvren::world::state {
struct World;
}

namespace halvren::core {

// A missing argument (index at or past the count) reads as the empty text,
// which gives 0, 0.0 and "".
std::int32_t argInt(const script::ScriptValue* args, std::uint32_t count, std::uint32_t index);
float argFloat(const script::ScriptValue* args, std::uint32_t count, std::uint32_t index);
std::string_view argText(const script::ScriptValue* args, std::uint32_t count, std::uint32_t index);

// Whether a first argument is the word "this" (any case), standing for self.
bool isThisWord(const script::ScriptValue* args, std::uint32_t count);

// The object named by the text of the first argument (the empty text when
// there is none; an object reference names nothing). A miss counts the name
// in the world's unknown name counts; a null world counts nothing.
script::runtime::ScriptObject* argToObject(world::state::World* world, script::runtime::ScriptRuntime& runtime, const script::ScriptValue* args,
                                  std::uint32_t count);

// For natives that take "this": self for the word, else argToObject.
script::runtime::ScriptObject* thisOrArgObject(world::state::World* world, script::runtime::ScriptRuntime& runtime, script::runtime::ScriptObject* self,
                                      const script::ScriptValue* args, std::uint32_t count);

}  // namespace halvren::core
