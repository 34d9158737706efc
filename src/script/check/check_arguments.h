#pragma once

// Whether a call's arguments fit what it reaches: every parameter of a
// script function gets one value; a native's named arguments can be placed
// and its arguments name what their parameter types say.

#include <cstdint>
#include <optional>
#include <string_view>

#include "script/check/check_context.h"
#include "script/syntax.h"

namespace halvren::script::runtime {

Status bindFunctionArguments(CheckContext& context, std::uint32_t line, const ExprNode& call,
                             const ScriptFunction& function);
// Per named argument, in written order, the position of the parameter it
// binds to; empty without named arguments. Allocated from the context's
// allocator.
Result<Span<std::uint8_t>> bindNativeArguments(CheckContext& context, std::uint32_t line, const ExprNode& call,
                                               std::string_view signature);
Status checkNativeArgument(CheckContext& context, std::uint32_t line, std::string_view name,
                           std::string_view signature, std::uint32_t position, const ExprNode& argument);

// The name of parameter `position` of a native signature; none for a piece
// without a blank or past the last parameter.
std::optional<std::string_view> nativeParameterName(std::string_view signature, std::uint32_t position);
// Whether the signature has a parameter at that position.
bool parameterPresent(std::string_view signature, std::uint32_t position);

// The kind a native parameter's type word names (none when it names none),
// and the printed name of a kind.
SigilKind sigilKindOfWord(std::string_view word);
std::string_view sigilKindName(SigilKind kind);

}  // namespace halvren::script::runtime
