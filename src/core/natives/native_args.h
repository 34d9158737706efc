#pragma once

// How natives read their arguments.

#include <cstdint>
#include <string_view>

#include "script/value.h"

namespace halvren::core {

// A missing argument (index at or past the count) reads as the empty text,
// which gives 0, 0.0 and "".
std::int32_t argInt(const script::ScriptValue* args, std::uint32_t count, std::uint32_t index);
float argFloat(const script::ScriptValue* args, std::uint32_t count, std::uint32_t index);
std::string_view argText(const script::ScriptValue* args, std::uint32_t count, std::uint32_t index);

// Whether a first argument is the word "this" (any case), standing for self.
bool isThisWord(const script::ScriptValue* args, std::uint32_t count);

}  // namespace halvren::core
