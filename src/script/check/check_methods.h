#pragma once

// Methods of traits and components against the foundation's engine events.

#include <cstdint>
#include <string>
#include <string_view>

#include "script/check/check_context.h"

namespace halvren::script::runtime {

// Native methods may not be defined, an event's parameter count must match,
// an event needs a host; a near miss of an event name is a warning.
Status checkEngineMethod(CheckContext& context, std::string_view owner, bool ownerIsTrait,
                         const ScriptFunction& method);
// "<owner>.<m> takes <n> parameter<s> (as <other>.<m>), not <k>" unless the
// counts agree.
Status checkOverrideArity(CheckContext& context, std::string_view owner, const ScriptFunction& method,
                          std::string_view otherTrait, std::uint32_t expected, std::uint32_t line);

// "trait <T>: <m> is an engine event: name the host (trait <T>: foundation::<F>)"
std::string engineEventTraitMessage(std::string_view trait, std::string_view method, std::string_view foundationTrait);
// "<C>: <m> is an engine event: name the host (for <H>)"
std::string engineEventHostMessage(std::string_view component, std::string_view method, std::string_view host);

// Single-byte insertions, deletions and substitutions, case counting; any
// distance above `limit` is reported as limit + 1.
std::uint32_t boundedEditDistance(std::string_view a, std::string_view b, std::uint32_t limit);

}  // namespace halvren::script::runtime
